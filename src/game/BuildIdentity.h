#pragma once

#include <string>

// Who simulated a run: a digest of the sources that decide how a run plays out, the
// processor, the compiler and Bullet's version. Two builds with the same identity play
// a replay out the same way; any other build refuses it.
class BuildIdentity {
public:
    static const std::string& simulation();
};
