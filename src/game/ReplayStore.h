#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/AtomicFileWriter.h"
#include "game/Replay.h"

// The folder of recorded runs, run-00000001.zrp and on, numbered in the order they were
// written. It keeps the newest KEEP_LATEST runs, the best endless run and the best run
// of the latest daily track; anything older goes when a new run is saved. "Best" counts
// only the runs that this build can play back.
class ReplayStore {
public:
    static constexpr std::size_t KEEP_LATEST = 20;

    // $XDG_DATA_HOME/zarvel/replays/ (created when missing), or empty when it cannot be.
    static std::filesystem::path default_directory();

    // `identity` is the build that plays the runs back; `writer` must outlive the store.
    ReplayStore(std::filesystem::path directory, std::string identity,
                const AtomicFileWriter& writer = AtomicFileWriter::system());

    const std::filesystem::path& directory() const { return _directory; }

    // Writes the run atomically as the newest one, then prunes. The new file, or nothing
    // when it could not be written (one line on stdout says why).
    std::optional<std::filesystem::path> save(const Replay& replay);

    struct Run {
        std::filesystem::path path;
        std::uint64_t number = 0;
        // Empty when this build cannot play it back.
        std::optional<Replay> replay;
    };
    // Every run file, newest first.
    std::vector<Run> list() const;

    // The highest score among this build's runs of that mode (and daily date), the
    // earlier run among equals.
    std::optional<Run> best(Replay::Mode mode, std::uint32_t daily_date = 0) const;

private:
    static std::optional<std::uint64_t> _run_number(const std::filesystem::path& path);
    static const Run* _best_of(const std::vector<Run>& runs, Replay::Mode mode,
                               std::uint32_t daily_date);
    void _prune(const std::vector<Run>& runs) const;

    std::filesystem::path _directory;
    std::string _identity;
    const AtomicFileWriter& _writer;
};
