/*
 * Keeps replays as numbered files in one folder, with the file names as the only index. Each
 * listing reads the folder again and sorts by number, and saving, finding the best run and pruning
 * all work on such a list. A save writes the new file first and deletes old ones only afterwards.
 * A run that cannot be played back still holds its number and a place among the newest, but it
 * never counts as a best run.
 */
#include "game/ReplayStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <set>
#include <system_error>

#include "engine/platform/DataDir.h"

namespace {
constexpr std::string_view PREFIX = "run-";
constexpr std::string_view SUFFIX = ".zrp";
}  // namespace

std::filesystem::path ReplayStore::default_directory() {
    const auto data = DataDir::ensure("zarvel");
    if (!data) return {};
    const auto directory = *data / "replays";
    // Mode 0700 limits the folder to its owner. EEXIST is the normal result once the folder has
    // been made, so it counts as success.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return directory;
}

ReplayStore::ReplayStore(std::filesystem::path directory, std::string identity,
                         const AtomicFileWriter& writer)
    : _directory(std::move(directory)), _identity(std::move(identity)), _writer(writer) {}

std::optional<std::filesystem::path> ReplayStore::save(const Replay& replay) {
    std::vector<Run> runs = list();
    // The front of the list has the highest number, so files 1, 2 and 5 give 6: gaps are not
    // filled again.
    const std::uint64_t number = runs.empty() ? 1 : runs.front().number + 1;
    char name[40];
    std::snprintf(name, sizeof name, "run-%08llu.zrp", static_cast<unsigned long long>(number));
    const std::filesystem::path path = _directory / name;
    // A failed write returns before the pruning, so no older run is deleted for a new one that
    // does not exist.
    if (!_writer.write(path, replay.to_bytes())) return std::nullopt;
    std::optional<Replay> playable;
    if (replay.build_identity == _identity) playable = replay;
    // Inserting at the front keeps the newest-first order that the pruning relies on, without
    // reading the folder a second time.
    runs.insert(runs.begin(), Run{path, number, std::move(playable)});
    _prune(runs);
    return path;
}

std::vector<ReplayStore::Run> ReplayStore::list() const {
    std::vector<Run> runs;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(_directory, error)) {
        const auto number = _run_number(entry.path());
        if (!number || !entry.is_regular_file(error)) continue;
        runs.push_back(
            Run{entry.path(), *number, Replay::read_file(entry.path(), _identity).replay});
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.number > b.number; });
    return runs;
}

std::optional<ReplayStore::Run> ReplayStore::best(Replay::Mode mode,
                                                  std::uint32_t daily_date) const {
    const std::vector<Run> runs = list();
    const Run* found = _best_of(runs, mode, daily_date);
    if (!found) return std::nullopt;
    // The pointer leads into the local list, so the run is copied out before that list is
    // destroyed.
    return *found;
}

const ReplayStore::Run* ReplayStore::_best_of(const std::vector<Run>& runs, Replay::Mode mode,
                                              std::uint32_t daily_date) {
    const Run* best = nullptr;
    // Newest first, so a later equal score never displaces an earlier run.
    for (const Run& run : runs) {
        if (!run.replay || run.replay->mode != mode) continue;
        if (mode == Replay::Mode::DAILY && run.replay->daily_date != daily_date) continue;
        // Scores of 70 in run 9, 90 in run 7 and 90 in run 3 end at run 3.
        if (!best || run.replay->score >= best->replay->score) best = &run;
    }
    return best;
}

void ReplayStore::_prune(const std::vector<Run>& runs) const {
    std::set<std::uint64_t> keep;
    for (std::size_t i = 0; i < runs.size() && i < KEEP_LATEST; ++i)
        keep.insert(runs[i].number);
    if (const Run* best = _best_of(runs, Replay::Mode::ENDLESS, 0)) keep.insert(best->number);
    // Stays 0 when there is no playable daily run; the search below then finds nothing and adds
    // nothing.
    std::uint32_t latest_day = 0;
    for (const Run& run : runs) {
        if (run.replay && run.replay->mode == Replay::Mode::DAILY) {
            latest_day = std::max(latest_day, run.replay->daily_date);
        }
    }
    if (const Run* best = _best_of(runs, Replay::Mode::DAILY, latest_day)) {
        keep.insert(best->number);
    }
    for (const Run& run : runs) {
        if (keep.contains(run.number)) continue;
        std::error_code ignored;
        // A file that cannot be removed stays listed, and the next successful save tries it again.
        std::filesystem::remove(run.path, ignored);
    }
}

std::optional<std::uint64_t> ReplayStore::_run_number(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) return std::nullopt;
    // The prefix and the suffix cannot overlap in a name that has both, so this length never goes
    // below zero.
    const std::string_view digits =
        std::string_view(name).substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole middle part must be a number: run-12a.zrp stops at the letter, run-.zrp has no
    // digits, and a value beyond 64 bits reports an error. Such files are neither listed nor
    // pruned.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}
