#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// One run of zarvel-replay-check on one replay: the game's own simulation, headless, in
// a child process with a CPU budget (the kernel ends it past that) and a deadline on
// the wall clock (the server ends it past that).
class ReplayCheck {
public:
    struct Verdict {
        enum class Outcome {
            VERIFIED,  // the replay plays out as recorded
            REJECTED,  // it does not, or it is refused; `message` says why
            FAILED,    // the checker could not run or did not finish
        };
        Outcome outcome = Outcome::FAILED;
        std::int64_t score = 0;  // the re-simulated run's, when verified
        std::int64_t coins = 0;
        std::string message;
    };

    struct Budget {
        int cpu_seconds = 20;
        std::chrono::milliseconds deadline{40000};
    };

    // `cancelled` ends the child early (the server is stopping).
    static Verdict run(const std::filesystem::path& program, std::string_view replay,
                       const Budget& budget, const std::atomic<bool>& cancelled);
};
