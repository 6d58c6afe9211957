// Under one seed every clock-seeded generator draws its own fixed stream, so a
// generator made before the game's leaves the game's draws as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/CPUParticles3D.h"
#include "game/BoosterPad.h"
#include "game/CameraController.h"
#include "game/GameManager.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "game/TrackSegment.h"
#include "support/HeadlessScene.h"

namespace {

// What the ring holds after a few seconds of a run: the obstacles waiting or shown,
// the items and the pads, segment by segment.
std::string ring_contents(bool extra_generators_first) {
    HeadlessScene scene;
    if (extra_generators_first) {
        scene.root().create_child<CPUParticles3D>();
        scene.root().create_child<CameraController>("OtherCamera");
    }
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    scene.run_ticks(300);
    std::string contents;
    for (const TrackSegment* segment : game.track_generator.segments()) {
        contents += "obstacles=" + std::to_string(segment->pending_count);
        for (int i = 0; i < segment->pending_count; ++i)
            contents += "," + std::to_string(static_cast<int>(segment->pending[i].type));
        if (segment->powerup->visible())
            contents += " item=" + std::to_string(PowerUp::index(segment->powerup->type()));
        if (segment->booster->visible()) contents += " pad";
        contents += "\n";
    }
    return contents;
}

TEST(SeededStreams, AGeneratorMadeEarlierLeavesTheTrackAsItWas) {
    const std::string plain = ring_contents(false);
    ASSERT_NE(plain.find("obstacles=1"), std::string::npos) << plain;
    EXPECT_EQ(ring_contents(true), plain);
}

}  // namespace
