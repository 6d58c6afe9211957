#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "services/Services.h"

int main() {
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    Services services({tree, true});
    std::puts("zarvel: the main scene is not built yet");
    return 0;
}
