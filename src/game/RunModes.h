#pragma once

#include <initializer_list>

// A scripted mode chosen on the command line.
enum class RunMode { AUTOTEST, SOAK, SHOTS };

// The scripted modes of one launch; each is independent of the others.
class RunModes {
public:
    RunModes() = default;
    RunModes(std::initializer_list<RunMode> modes) {
        for (const RunMode mode : modes)
            add(mode);
    }

    void add(RunMode mode) { _bits |= bit(mode); }
    bool has(RunMode mode) const { return (_bits & bit(mode)) != 0; }
    bool any() const { return _bits != 0; }

private:
    static unsigned bit(RunMode mode) { return 1u << static_cast<unsigned>(mode); }

    unsigned _bits = 0;
};
