#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One recorded run: who simulated it, how it started, what the ball was steered to
// and when shields were thrown, a fingerprint of the ball's position after every tick,
// a coarse path of it for a ghost, and how it ended. Its file form (docs/replays.md) is versioned
// and ends in a SHA-256 of everything before it.
class Replay {
public:
    static constexpr std::uint16_t VERSION = 1;
    static constexpr std::string_view MAGIC = "ZRPL";
    // Bigger files are refused unread: a long run is tens of kilobytes.
    static constexpr std::size_t MAX_FILE_SIZE = 16u << 20;
    // Six hours of ticks.
    static constexpr std::uint32_t MAX_TICKS = 60u * 60u * 60u * 6u;

    enum class Mode : std::uint8_t { ENDLESS = 0, DAILY = 1 };

    enum class Refusal {
        UNREADABLE,
        NOT_A_REPLAY,
        TOO_LARGE,
        NEWER_VERSION,
        TRUNCATED,
        WRONG_CHECKSUM,
        MALFORMED,
        OTHER_BUILD,
    };

    std::string build_identity;
    std::int64_t recorded_at = 0;  // Unix seconds
    Mode mode = Mode::ENDLESS;
    std::uint32_t daily_date = 0;  // YYYYMMDD of a daily run, else 0

    // --- How the run started: the track generator's seed and the draws it had made,
    // the ball's clock and orientation (column-major).
    std::uint64_t track_seed = 0;
    std::uint64_t track_draws = 0;
    double ball_clock = 0.0;
    std::array<float, 9> ball_basis{1, 0, 0, 0, 1, 0, 0, 0, 1};

    // --- How it ended: ticks driven, the whole score, the coins.
    std::uint32_t ticks = 0;
    std::uint32_t score = 0;
    std::uint32_t coins = 0;

    // The encoded event stream (ReplayEventWriter, ReplayEventReader).
    std::vector<std::uint8_t> events;
    // One byte per tick (position_fingerprint of the ball after that tick).
    std::vector<std::uint8_t> fingerprints;
    // The ball's path for a ghost (GhostPath), GhostPath::point_count(ticks) points.
    std::vector<std::uint8_t> ghost_path;

    bool operator==(const Replay&) const = default;

    // A byte that changes with any change of the position's bits.
    static std::uint8_t position_fingerprint(float x, float y, float z);

    std::string to_bytes() const;

    struct Loaded;
    // `identity` is the build that will play it; empty accepts any build (for listing).
    static Loaded from_bytes(std::string_view bytes, std::string_view identity);
    static Loaded read_file(const std::filesystem::path& path, std::string_view identity);
};

// A replay, or why it was refused, in one line.
struct Replay::Loaded {
    std::optional<Replay> replay;
    std::optional<Replay::Refusal> refusal;
    std::string error;

    explicit operator bool() const { return replay.has_value(); }
};
