/*
 * Checks how the track looks once it is laid: edge strips and joints at the seams, the planet in
 * the distance, the crystal decorations and the shared floor material. The fixture gives a test
 * its own asset root, scene and ball; model files are written first and the track is built after,
 * so that they are there when it looks for them. Many tests steer the track by writing its event
 * fields and calling _place_segment, then compare meshes and transforms in world coordinates.
 * Parameterised suites supply the headings, planet distances and crystal files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/core/BasisParts.h"
#include "engine/physics/StaticBody3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "game/EdgeStrip.h"
#include "game/Obstacle.h"
#include "game/Planet.h"
#include "game/TrackGenerator.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/ModelFixtures.h"

namespace {

constexpr double PI = std::numbers::pi;

// A track on an asset root of its own, made once the test has put its files there.
struct TrackLookFixture : ::testing::Test {
    // Members are destroyed in reverse order: the scene goes before the asset root setting, and
    // the directory goes last. The root is made from assets.path(), so assets must stay declared
    // above it.
    const TempDir assets;
    const ScopedAssetRoot root{assets.path()};
    HeadlessScene scene;
    Node3D& ball = scene.root().create_child<Node3D>("Ball");

    // The caches belong to the Obstacle class and not to a fixture, so without this a model cached
    // from one test's directory could carry over into the next test.
    void TearDown() override { Obstacle::clear_class_caches(); }

    // The seed is set before build_world, so the random layout is the same on each run. With build
    // false the track has its target but no segments.
    TrackGenerator& make_track(bool build = true) {
        TrackGenerator& track = scene.root().create_child<TrackGenerator>();
        track.rng().seed(7);
        track.target = &ball;
        if (build) track.build_world();
        return track;
    }
    void write_crystal(const std::vector<std::uint8_t>& bytes) const {
        GlbWriter::save_bytes(assets.path() / Obstacle::MODEL_PATHS[Obstacle::CRYSTAL], bytes);
    }
};

// The first mesh under `node`, itself included.
const MeshInstance3D* first_mesh(const Node& node) {
    // A MeshInstance3D without a mesh does not count, but its children are still searched, depth
    // first. Visibility plays no part, so meshes on hidden nodes are found too.
    if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(&node); mesh && mesh->mesh)
        return mesh;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        if (const MeshInstance3D* found = first_mesh(*node.child(i))) return found;
    }
    return nullptr;
}

// --- Edge strips.

// The four corners of a strip's end face, in world coordinates.
std::vector<glm::vec3> end_corners(const EdgeStrip& strip, EdgeStrip::End end) {
    const float facing = end == EdgeStrip::End::START ? 1.0f : -1.0f;
    const Transform3D to_world = strip.global_transform();
    std::vector<glm::vec3> corners;
    for (const Vertex& vertex : strip.mesh->surfaces.front().vertices) {
        // The normal tells which end a vertex belongs to: in the strip's own axes START faces +z
        // and FINISH -z. The limit of 0.5 leaves out the sides and still accepts an end face
        // slanted by less than 60 degrees.
        if (vertex.normal.z * facing > 0.5f) corners.push_back(to_world.xform(vertex.position));
    }
    return corners;
}

// Takes the distance from each corner in `from` to its closest corner in `to` and returns the
// largest. An empty `from` gives 0, which would pass any upper bound, so the caller checks the
// corner counts first.
float farthest_from_nearest(const std::vector<glm::vec3>& from, const std::vector<glm::vec3>& to) {
    float worst = 0.0f;
    for (const glm::vec3& a : from) {
        float nearest = 1e9f;
        for (const glm::vec3& b : to)
            nearest = std::min(nearest, glm::distance(a, b));
        worst = std::max(worst, nearest);
    }
    return worst;
}

struct SeamCase : NamedCase<SeamCase> {
    // Run before each of four segments is laid, with its step 0 to 3.
    std::function<void(TrackGenerator&, int)> heading;
    // How far a cross-section may slip across the cut (a turn and a tilt together
    // twist one strip's section against the other's), on top of the overlaps.
    float slip = 0.0f;
};

class StripSeams : public TrackLookFixture, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(StripSeams, NeighbouringStripsMeetCornerToCornerWithoutCrossing) {
    TrackGenerator& track = make_track();
    // Four more segments laid on from the back of the ring, as recycling does; the
    // first may meet the back at any angle the case sets up.
    std::vector<TrackSegment*> laid;
    for (int i = 0; i < 4; ++i) {
        // Must come before _place_segment, which works from the event state that the callback sets
        // up.
        GetParam().heading(track, i);
        TrackSegment& seg = *track.segments()[i];
        // The ring's ten segments are numbered 0 to 9, so the ones laid on are 10 to 13. They
        // reuse the nodes at the front of the ring: segment 0 becomes number 10, and so on.
        track._place_segment(seg, 10 + i);
        laid.push_back(&seg);
    }
    for (std::size_t i = 1; i < laid.size(); ++i) {
        const TrackSegment& before = *laid[i - 1];
        const TrackSegment& after = *laid[i];
        for (int side = 0; side < 2; ++side) {
            // World coordinates are needed because the two strips belong to segments with
            // different headings. Index 0 is the left strip and 1 the right, so a strip is matched
            // with the one that carries on the same edge.
            const auto finish = end_corners(*before.edges[side], EdgeStrip::End::FINISH);
            const auto start = end_corners(*after.edges[side], EdgeStrip::End::START);
            ASSERT_EQ(finish.size(), 4u);
            ASSERT_EQ(start.size(), 4u);
            // Each end reaches OVERLAP past the shared cut: corners lie 2 × OVERLAP apart
            // along the strips, never crossed over on the inside nor open on the outside.
            EXPECT_LT(farthest_from_nearest(finish, start),
                      2.0f * EdgeStrip::OVERLAP + GetParam().slip + 1e-3f)
                << "seam " << i << ", side " << side << ", yaw " << before.yaw << " -> "
                << after.yaw << ", pitch " << before.pitch << " -> " << after.pitch;
        }
    }
    // The newest segment's far end has no neighbour yet: square, 0.03 past its end.
    for (const EdgeStrip* strip : laid.back()->edges) {
        for (const glm::vec3& corner : end_corners(*strip, EdgeStrip::End::FINISH)) {
            // In its own axes the segment ends at z = -6 whatever its yaw and pitch. An end cut
            // for a turn would put its inner and outer corners at different z.
            const glm::vec3 local = laid.back()->global_transform().xform_inv(corner);
            EXPECT_NEAR(local.z, -6.0f - EdgeStrip::OVERLAP, 1e-4f);
        }
    }
}

// Puts the track into a turn by writing its state, past the random choice of events. A segment
// adds one step to the yaw: from 0 with 0.35, the first three get 0.35, 0.70 and 1.05. Pitch is
// set level, so a turn begun after a climb also changes pitch at that seam.
void turn(TrackGenerator& track, double start_yaw, double step) {
    track._yaw = start_yaw;
    track._pitch = 0.0;
    track._event = CurveEvent::TURN;
    track._event_left = 4;
    track._event_yaw_step = step;
}

// Leaves yaw and pitch as they are, so the pitch starts from its current value. A case that needs
// a certain starting pitch sets _pitch itself.
void tilt(TrackGenerator& track, CurveEvent event, double target) {
    track._event = event;
    track._event_left = 4;
    track._event_pitch_target = target;
}

// Sets up the event once, before the first segment.
std::function<void(TrackGenerator&, int)> at_first(std::function<void(TrackGenerator&)> setup) {
    // The setup is captured by value because the returned function outlives this call. On steps 1
    // to 3 nothing is touched, and the track carries the event on by itself.
    return [setup](TrackGenerator& track, int step) {
        if (step == 0) setup(track);
    };
}

// Positive steps turn left, negative ones right. TurnThroughPi starts at π - 0.2 and adds 0.3, so
// its first segment is already past π, at π + 0.1.
INSTANTIATE_TEST_SUITE_P(
    Headings, StripSeams,
    ::testing::Values(
        SeamCase{"Straight", at_first([](TrackGenerator& t) { tilt(t, CurveEvent::STRAIGHT, 0); })},
        SeamCase{"SharpestLeftTurn", at_first([](TrackGenerator& t) { turn(t, 0.0, 0.35); })},
        SeamCase{"SharpestRightTurn", at_first([](TrackGenerator& t) { turn(t, 0.0, -0.35); })},
        SeamCase{"TurnThroughPi", at_first([](TrackGenerator& t) { turn(t, PI - 0.2, 0.3); })},
        SeamCase{"SteepestDrop",
                 at_first([](TrackGenerator& t) { tilt(t, CurveEvent::DROP, -0.55); })},
        SeamCase{"SteepestClimb",
                 at_first([](TrackGenerator& t) { tilt(t, CurveEvent::CLIMB, 0.26); })},
        // A turn may begin on a segment still climbing just under the turning limit.
        SeamCase{"TurnOutOfASlightClimb",
                 [](TrackGenerator& t, int step) {
                     if (step == 0) {
                         t._pitch = 0.059;
                         tilt(t, CurveEvent::CLIMB, 0.059);
                     }
                     // Starting from the current yaw bends this seam by a single step of 0.35,
                     // while turn() takes the pitch from 0.059 to 0. Both at once twist the
                     // cross-sections, hence the slip of 0.01 for this case.
                     if (step == 2) turn(t, t._yaw, 0.35);
                 },
                 0.01f}),
    CaseName());

TEST_F(TrackLookFixture, StripsStandFlushWithTheEdgesAndStayWholeOnAStraight) {
    TrackGenerator& track = make_track();
    const TrackSegment& seg = *track.segments()[1];  // straight neighbours on both ends
    for (int side = 0; side < 2; ++side) {
        const EdgeStrip& strip = *seg.edges[side];
        EXPECT_LT(glm::distance(strip.position(), {side == 0 ? -3.45f : 3.45f, 0.06f, 0.0f}),
                  1e-6f);
        const AABB box = strip.mesh->aabb();
        // With straight neighbours neither end is slanted, so the box has the nominal size.
        EXPECT_LT(glm::distance(box.size, EdgeStrip::SIZE), 1e-5f);
        EXPECT_EQ(strip.mesh->surfaces.front().material, track.look().strip_mat);
    }
    EXPECT_NE(seg.edges[0]->mesh, seg.edges[1]->mesh) << "each strip cuts its own ends";
}

TEST_F(TrackLookFixture, TheJointFillsTheSharpestTurnsWedgeWithoutShowingPastTheEdges) {
    TrackGenerator& track = make_track();
    // The two segments get yaws of 0.35 and 0.70, so the seam between them bends by 0.35. They
    // must be placed in this order, as the second is laid on from the end of the first.
    turn(track, 0.0, 0.35);
    TrackSegment& before = *track.segments()[0];
    TrackSegment& after = *track.segments()[1];
    track._place_segment(before, 10);
    track._place_segment(after, 11);
    // The joint belongs to the segment after the seam.
    ASSERT_TRUE(after.joint->visible());
    const MeshInstance3D& joint = *first_mesh(*after.joint);
    const AABB drawn = joint.mesh->aabb();
    EXPECT_LT(drawn.end().x, 3.6f) << "inside the floor's edge, under the strip";
    const Transform3D to_joint = joint.global_transform().affine_inverse();
    // The corners of the two floors' tops at the seam, on both edges.
    for (const float x : {-3.6f, 3.6f}) {
        // For floors that meet at their centre line, a corner seen from halfway between the two
        // headings lies 3.6 × cos 0.175 = 3.545 aside and 3.6 × sin 0.175 = 0.627 along. So a
        // joint narrower than 3.6 can still cover it.
        for (const glm::vec3& corner : {before.global_transform().xform({x, 0.0f, -6.0f}),
                                        after.global_transform().xform({x, 0.0f, 6.0f})}) {
            const glm::vec3 in_joint = to_joint.xform(corner);
            EXPECT_LT(std::abs(in_joint.x), drawn.end().x) << "x " << x;
            EXPECT_LT(std::abs(in_joint.z), drawn.end().z) << "x " << x;
        }
    }
}

// --- The planet.

struct PlanetPlacement {
    glm::vec3 offset;  // from the base, in the frame's axes: (aside, up, ahead)
    float size;
};

// Aside and ahead follow the frame's axes, but up is the plain difference in world y. Size is read
// from the x axis, so it stands for the whole planet under uniform scale, which the reset test
// checks.
PlanetPlacement placement(const Planet& planet, const glm::vec3& base, const TrackFrame& frame) {
    const glm::vec3 d = planet.position() - base;
    return {{glm::dot(d, frame.basis[0]), d.y, glm::dot(d, -frame.basis[2])},
            basis::get_scale(planet.basis()).x};
}

// Lower bounds are inclusive and upper ones exclusive. The absolute value lets the planet hang on
// either side, at least 70 away from the line of the track.
void expect_placed_ahead(const PlanetPlacement& placed) {
    EXPECT_GE(std::abs(placed.offset.x), 70.0f);
    EXPECT_LT(std::abs(placed.offset.x), 130.0f);
    EXPECT_GE(placed.offset.y, 55.0f);
    EXPECT_LT(placed.offset.y, 110.0f);
    EXPECT_GE(placed.offset.z, 200.0f);
    EXPECT_LT(placed.offset.z, 320.0f);
    EXPECT_GE(placed.size, 7.0f);
    EXPECT_LT(placed.size, 13.0f);
}

TEST_F(TrackLookFixture, AfterAResetThePlanetHangsFarAheadToEitherSideAndAbove) {
    TrackGenerator& track = make_track();
    const glm::vec3 spawn{0.0f, 0.6f, 0.0f};
    ball.set_position(spawn);
    std::set<bool> sides;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Reseeding before each reset makes a placement depend on its own seed and not on the
        // draws before it.
        track.rng().seed(seed);
        track.reset();
        const PlanetPlacement placed = placement(track.planet(), spawn, track.current_frame);
        expect_placed_ahead(placed);
        sides.insert(placed.offset.x > 0.0f);
        EXPECT_LT(glm::distance(basis::get_scale(track.planet().basis()), glm::vec3(placed.size)),
                  1e-4f)
            << "the same size on every axis";
    }
    EXPECT_EQ(sides.size(), 2u) << "both sides occur";
}

struct PassCase : NamedCase<PassCase> {
    bool turned;   // the ball on a segment 1.05 rad to the left
    float behind;  // how far the planet lies behind the ball along the track
    bool moves;
};

class PlanetCheck : public TrackLookFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PlanetCheck, MovesOnAheadOnlyOnceTheBallIsThirtyPast) {
    const PassCase c = GetParam();
    TrackGenerator& track = make_track();
    const TrackSegment* on = track.segments()[1];
    if (c.turned) {
        turn(track, 0.0, 0.35);
        for (int i = 0; i < 3; ++i)
            track._place_segment(*track.segments()[i], 10 + i);
        // Three steps of 0.35 bring this third segment to a yaw of 1.05.
        on = track.segments()[2];
    }
    const TrackFrame frame = on->transform();
    const glm::vec3 at = frame.xform({0.0f, 0.6f, 0.0f});
    ball.set_position(at);
    Planet& planet = track.planet();
    // basis[2] points back along the track. At yaw 1.05, 31 behind and 80 aside put the planet at
    // 31 × 0.498 - 80 × 0.867 = -54 in world z from the ball: ahead by world z, yet behind along
    // the track. A check by world z would fail the turned case.
    const glm::vec3 parked =
        at + frame.basis[2] * c.behind + frame.basis[0] * 80.0f + glm::vec3(0.0f, 60.0f, 0.0f);
    planet.set_position(parked);
    scene.run_ticks(1);
    // The tick must have picked the segment under the ball, or the distance would be measured in
    // another frame.
    ASSERT_EQ(track.current_frame, frame);
    if (!c.moves) {
        EXPECT_EQ(planet.position(), parked);
        return;
    }
    expect_placed_ahead(placement(planet, at, frame));
}

INSTANTIATE_TEST_SUITE_P(Distances, PlanetCheck,
                         ::testing::Values(PassCase{"TwentyNineBehindStays", false, 29.0f, false},
                                           PassCase{"ThirtyOneBehindMoves", false, 31.0f, true},
                                           PassCase{"AfterATurnStays", true, 29.0f, false},
                                           PassCase{"AfterATurnMovesAlongTheTurn", true, 31.0f,
                                                    true}),
                         CaseName());

TEST_F(TrackLookFixture, ThePlanetTurnsAboutTheVerticalEvenWithoutSegmentsAndKeepsItsTilt) {
    TrackGenerator& track = make_track(false);
    Planet& planet = track.planet();
    EXPECT_EQ(planet.name(), "Planet");
    EXPECT_EQ(planet.position(), glm::vec3(0.0f)) << "where it was built until a reset";
    EXPECT_EQ(planet.basis(), glm::mat3(1.0f));
    // Sixty ticks are one second, worth 0.05 rad; the 120 ticks further down give 0.1.
    scene.run_ticks(60);
    const glm::mat3 one_second = basis::rotation_y(0.05f);
    for (int column = 0; column < 3; ++column)
        EXPECT_LT(glm::distance(planet.basis()[column], one_second[column]), 1e-5f);

    planet.set_rotation_scale({0.3f, 0.0f, 0.2f}, glm::vec3(10.0f));
    const glm::mat3 tilted = planet.basis();
    const glm::vec3 axis_before = tilted[1];
    scene.run_ticks(120);
    // Multiplying from the left turns the planet about the world's vertical. With the factors
    // swapped it would spin about its own tilted axis, and column 1 would stay fixed. The columns
    // are 10 long here, hence the looser tolerance.
    const glm::mat3 expected = basis::rotation_y(0.1f) * tilted;
    for (int column = 0; column < 3; ++column)
        EXPECT_LT(glm::distance(planet.basis()[column], expected[column]), 1e-3f);
    EXPECT_NEAR(planet.basis()[1].y, axis_before.y, 1e-4f) << "the tilt sweeps around";
    EXPECT_EQ(planet.position(), glm::vec3(0.0f));
}

// --- Decorations.

struct CrystalCase : NamedCase<CrystalCase> {
    std::vector<std::uint8_t> (*file)();  // null: no file
    bool crystal;
};

class Decorations : public TrackLookFixture, public ::testing::WithParamInterface<CrystalCase> {};

TEST_P(Decorations, SlotOneIsATintedCrystalOnlyWhenItsModelLoads) {
    const CrystalCase c = GetParam();
    if (c.file) write_crystal(c.file());
    testing::internal::CaptureStdout();
    TrackGenerator& track = make_track();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string path = Obstacle::MODEL_PATHS[Obstacle::CRYSTAL];
    // One line at most for the whole ring: ten segments must not report the same failed load one
    // by one.
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // A broken file has to be named in the output; for a missing one silence is accepted.
    if (c.file && !c.crystal) {
        EXPECT_NE(out.find(path), std::string::npos) << "reported";
    }

    std::set<const Material*> tints;
    for (const TrackSegment* seg : track.segments()) {
        for (std::size_t i = 0; i < seg->decor.size(); ++i) {
            const Node3D& node = *seg->decor[i].node;
            const auto* asteroid = dynamic_cast<const MeshInstance3D*>(&node);
            if (i != 1 || !c.crystal) {
                ASSERT_NE(asteroid, nullptr) << "slot " << i;
                EXPECT_EQ(asteroid->mesh, track.look().asteroid_mesh);
                continue;
            }
            ASSERT_EQ(asteroid, nullptr) << "a model wrapper";
            // The fitted model, before its placement's own turn and scale.
            const AABB box = Obstacle::_combined_aabb(node, node.transform().affine_inverse());
            // The inverse transform cancels the node's own placement. The longest side is fitted
            // to 2.4, so the valid case's 1 : 3 : 1 box becomes 0.8 × 2.4 × 0.8.
            EXPECT_NEAR(std::max({box.size.x, box.size.y, box.size.z}), 2.4f, 1e-4f);
            const MeshInstance3D* mesh = first_mesh(node);
            ASSERT_NE(mesh, nullptr);
            const Material* tinted = mesh->material_for_surface(0);
            // The set holds material addresses and not colours, so its size shows whether
            // decorations of the same tint share one copy.
            tints.insert(tinted);
            const glm::vec3 tint(tinted->albedo_color);
            EXPECT_TRUE(std::ranges::any_of(TrackSegment::DECOR_PALETTE,
                                            [&](const glm::vec3& p) { return p == tint; }))
                << tint.r << " " << tint.g << " " << tint.b;
            EXPECT_FLOAT_EQ(tinted->emission_energy, 0.6f);
        }
    }
    if (c.crystal) {
        EXPECT_GT(tints.size(), 1u) << "ten draws give more than one tint";
        EXPECT_LE(tints.size(), TrackSegment::DECOR_PALETTE.size()) << "copies are shared";
    }
    // Hidden decorations and a missing model change nothing else: the game runs on.
    ball.set_position({0.0f, 0.6f, -200.0f});
    // Ten segments of 12 units cannot reach z = -200 from the start, so the ball is beyond the
    // whole ring during these ticks.
    scene.run_ticks(3);
    EXPECT_EQ(track.segments().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(
    CrystalModel, Decorations,
    ::testing::Values(CrystalCase{"Missing", nullptr, false},
                      CrystalCase{"NotGltf", model_fixtures::not_gltf, false},
                      CrystalCase{"Truncated", model_fixtures::truncated, false},
                      CrystalCase{"IndexPastItsVertices", model_fixtures::index_past_vertices,
                                  false},
                      CrystalCase{"Valid",
                                  [] {
                                      return model_fixtures::box({1.0f, 3.0f, 1.0f}).bytes();
                                  },
                                  true}),
    CaseName());

TEST_F(TrackLookFixture, EveryFloorAndJointSharesOneFloorMaterial) {
    TrackGenerator& track = make_track();
    ASSERT_NE(track.look().floor_mat, nullptr);
    ASSERT_NE(track.look().floor_mat->shader, nullptr);
    for (const TrackSegment* seg : track.segments()) {
        for (const StaticBody3D* body : {seg->floor, seg->joint}) {
            // The search ignores visibility, so joints that happen to be hidden are checked as
            // well.
            const auto* mesh = first_mesh(*body);
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->material_for_surface(0), track.look().floor_mat.get());
        }
    }
}

}  // namespace
