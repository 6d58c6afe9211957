/*
 * Turns a recorded run into one byte string and back, refusing bytes that do not hold a whole,
 * consistent run. Writing puts the fields out in a fixed order and closes with a digest of all
 * bytes before it. Reading tests the magic, version, size and digest, then has parse_body check
 * the fields, and compares the build identity last, so the refusal names the first thing found
 * wrong. The two sides share no table of fields: order and widths have to change in both together,
 * along with FIXED_FIELDS.
 */
#include "game/Replay.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/platform/Sha256.h"
#include "game/GhostPath.h"
#include "game/ReplayEventReader.h"

namespace {

// Magic, version and size: the part of the header that stays where it is in every
// version, so that any reader can tell a newer file or a cut one.
constexpr std::size_t FIXED_HEADER = 4 + 2 + 4;
constexpr std::size_t DIGEST_SIZE = 32;
// Everything but the identity, the events, the fingerprints and the path.
constexpr std::size_t FIXED_FIELDS =
    FIXED_HEADER + 1 + 8 + 1 + 4 + 8 + 8 + 8 + 9 * 4 + 4 + 4 + 4 + 4 + 4 + DIGEST_SIZE;

// Little-endian fields of every width go through the unsigned type of their size.
template <std::size_t SIZE>
using UnsignedOfSize = std::conditional_t<
    SIZE == 8, std::uint64_t,
    std::conditional_t<SIZE == 4, std::uint32_t,
                       std::conditional_t<SIZE == 2, std::uint16_t, std::uint8_t>>>;

// Appends fixed-width values to a string it does not own, lowest byte first whatever the machine's
// own byte order. The string must outlive the writer.
class Writer {
public:
    explicit Writer(std::string& out) : _out(out) {}
    template <typename T>
    void put(T value) {
        using Bits = UnsignedOfSize<sizeof(T)>;
        // The shifts need an unsigned integer, so floats and doubles go by their bit pattern and
        // come back exact. A 32-bit 0x01020304 is appended as 04 03 02 01.
        const auto bits = std::bit_cast<Bits>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            _out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    }
    void put_bytes(std::string_view bytes) { _out.append(bytes); }

private:
    std::string& _out;
};

// Reads the same fields back from a view, moving _at only past bytes that are there. _at never
// exceeds the view's size, so size minus _at cannot wrap below zero.
class Parser {
public:
    explicit Parser(std::string_view bytes) : _bytes(bytes) {}
    template <typename T>
    bool get(T& value) {
        if (_bytes.size() - _at < sizeof(T)) return false;
        using Bits = UnsignedOfSize<sizeof(T)>;
        Bits bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<Bits>(static_cast<Bits>(static_cast<unsigned char>(_bytes[_at++]))
                                      << (8 * i));
        value = std::bit_cast<T>(bits);
        return true;
    }
    // Hands out a view into the parsed bytes, not a copy. Comparing count with what remains avoids
    // a sum that could overflow.
    bool get_bytes(std::size_t count, std::string_view& out) {
        if (_bytes.size() - _at < count) return false;
        out = _bytes.substr(_at, count);
        _at += count;
        return true;
    }
    std::size_t position() const { return _at; }

private:
    std::string_view _bytes;
    std::size_t _at = 0;
};

// Packs each pair of hex digits into one byte: "1f" becomes 31, so 64 digits give the 32 bytes of
// DIGEST_SIZE.
std::string raw_digest(std::string_view bytes) {
    const std::string hex = Sha256::hex_digest(bytes);
    std::string raw;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        raw.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return raw;
}

Replay::Loaded refuse(Replay::Refusal refusal, std::string error) {
    return Replay::Loaded{std::nullopt, refusal, std::move(error)};
}

// Splits the decimal digits of YYYYMMDD: 20240315 gives 3 for the month and 15 for the day, while
// 20241301 fails on month 13.
bool is_date(std::uint32_t date) {
    const std::uint32_t month = date / 100 % 100;
    const std::uint32_t day = date % 100;
    return date >= 19700101 && date <= 99991231 && month >= 1 && month <= 12 && day >= 1 &&
           day <= 31;
}

// The fields after the fixed header, checked one by one.
std::optional<std::string> parse_body(std::string_view body, Replay& replay) {
    Parser in(body);
    std::uint8_t identity_size = 0;
    std::string_view identity;
    if (!in.get(identity_size) || identity_size == 0 || !in.get_bytes(identity_size, identity)) {
        return "no build identity";
    }
    replay.build_identity = identity;
    std::uint8_t mode = 0;
    if (!in.get(replay.recorded_at) || !in.get(mode) || !in.get(replay.daily_date)) {
        return "the header ends early";
    }
    if (mode > static_cast<std::uint8_t>(Replay::Mode::DAILY)) return "an unknown run mode";
    replay.mode = static_cast<Replay::Mode>(mode);
    const bool daily = replay.mode == Replay::Mode::DAILY;
    // A daily run needs a date and an endless one needs exactly 0, so the two fields cannot
    // contradict each other.
    if (daily ? !is_date(replay.daily_date) : replay.daily_date != 0) {
        return "a daily date that does not fit the run mode";
    }
    if (!in.get(replay.track_seed) || !in.get(replay.track_draws) || !in.get(replay.ball_clock)) {
        return "the header ends early";
    }
    if (!std::isfinite(replay.ball_clock) || replay.ball_clock < 0.0) return "a bad ball clock";
    for (float& value : replay.ball_basis) {
        if (!in.get(value)) return "the header ends early";
        // Entries of a rotation matrix lie within -1 and 1; the extra 0.001 allows for float
        // rounding.
        if (!std::isfinite(value) || std::abs(value) > 1.001f) return "a bad ball orientation";
    }
    std::uint32_t events_size = 0;
    if (!in.get(replay.ticks) || !in.get(replay.score) || !in.get(replay.coins) ||
        !in.get(events_size)) {
        return "the header ends early";
    }
    // Has to precede the sections: ticks is also the length of the fingerprints, one byte per
    // tick, which carry no length of their own.
    if (replay.ticks == 0 || replay.ticks > Replay::MAX_TICKS)
        return "a run of no or too many ticks";
    std::string_view events;
    std::string_view fingerprints;
    std::uint32_t path_size = 0;
    std::string_view path;
    // The last test refuses bytes left over after the path. With 10 bytes of events, 600 ticks and
    // a path of 50, exactly 10 + 600 + 4 + 50 = 664 bytes must follow the events size.
    if (!in.get_bytes(events_size, events) || !in.get_bytes(replay.ticks, fingerprints) ||
        !in.get(path_size) || !in.get_bytes(path_size, path) || in.position() != body.size()) {
        return "its sections do not fit its size";
    }
    replay.events.assign(events.begin(), events.end());
    replay.fingerprints.assign(fingerprints.begin(), fingerprints.end());
    replay.ghost_path.assign(path.begin(), path.end());
    const std::string stream = ReplayEventReader::check(replay.events, replay.ticks);
    if (!stream.empty()) return "its events hold " + stream;
    if (!GhostPath::decode(replay.ghost_path, GhostPath::point_count(replay.ticks))) {
        return "a path that does not decode";
    }
    return std::nullopt;
}

}  // namespace

std::uint8_t Replay::position_fingerprint(float x, float y, float z) {
    // splitmix64's finaliser over the three bit patterns: every input bit reaches
    // every output bit.
    std::uint64_t h = std::bit_cast<std::uint32_t>(x);
    // Multiplying before each xor makes the order of the coordinates count. 0.0 and -0.0 have
    // different bits and so go in as different inputs.
    h = h * 0x9E3779B97F4A7C15ull ^ std::bit_cast<std::uint32_t>(y);
    h = h * 0x9E3779B97F4A7C15ull ^ std::bit_cast<std::uint32_t>(z);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    // Only the low 8 bits are kept, so about one in 256 unequal positions still shares the byte;
    // the check gains its strength from being made tick after tick.
    return static_cast<std::uint8_t>(h);
}

std::string Replay::to_bytes() const {
    std::string out;
    // The length goes into one byte, so a longer identity is cut to its first 255 bytes, and the
    // size below is computed from the cut length.
    const std::size_t identity_size = std::min<std::size_t>(build_identity.size(), 255);
    const std::size_t size =
        FIXED_FIELDS + identity_size + events.size() + fingerprints.size() + ghost_path.size();
    out.reserve(size);
    Writer put(out);
    put.put_bytes(MAGIC);
    put.put(VERSION);
    put.put(static_cast<std::uint32_t>(size));
    put.put(static_cast<std::uint8_t>(identity_size));
    put.put_bytes(std::string_view(build_identity).substr(0, identity_size));
    put.put(recorded_at);
    put.put(static_cast<std::uint8_t>(mode));
    put.put(daily_date);
    put.put(track_seed);
    put.put(track_draws);
    put.put(ball_clock);
    for (const float value : ball_basis)
        put.put(value);
    put.put(ticks);
    put.put(score);
    put.put(coins);
    put.put(static_cast<std::uint32_t>(events.size()));
    put.put_bytes({reinterpret_cast<const char*>(events.data()), events.size()});
    // No length is written: the reader takes ticks bytes here, so fingerprints must hold exactly
    // one byte per tick, or what follows is read from the wrong place.
    put.put_bytes({reinterpret_cast<const char*>(fingerprints.data()), fingerprints.size()});
    put.put(static_cast<std::uint32_t>(ghost_path.size()));
    put.put_bytes({reinterpret_cast<const char*>(ghost_path.data()), ghost_path.size()});
    // The digest is computed before the append, so it covers all bytes up to here and not itself.
    put.put_bytes(raw_digest(out));
    return out;
}

Replay::Loaded Replay::from_bytes(std::string_view bytes, std::string_view identity) {
    if (bytes.empty()) return refuse(Refusal::TRUNCATED, "the file is empty");
    // Compares only as much of the magic as there is: a file of just "ZR" passes and is reported
    // as truncated, while "ZX" is no replay.
    if (!bytes.starts_with(MAGIC.substr(0, std::min(bytes.size(), MAGIC.size())))) {
        return refuse(Refusal::NOT_A_REPLAY, "not a Zarvel replay");
    }
    if (bytes.size() < FIXED_HEADER) {
        return refuse(Refusal::TRUNCATED, "truncated: " + std::to_string(bytes.size()) +
                                              " bytes, not even a whole header");
    }
    Parser in(bytes.substr(MAGIC.size()));
    std::uint16_t version = 0;
    std::uint32_t size = 0;
    in.get(version);
    in.get(size);
    // Comes before the digest and the later fields are looked at, because a newer format may lay
    // those out differently.
    if (version > VERSION) {
        return refuse(Refusal::NEWER_VERSION, "replay format " + std::to_string(version) +
                                                  " is newer than this game reads (up to " +
                                                  std::to_string(VERSION) + ")");
    }
    if (version == 0) return refuse(Refusal::MALFORMED, "malformed: replay format 0");
    if (size > MAX_FILE_SIZE) return refuse(Refusal::TOO_LARGE, "too large to be a replay");
    if (bytes.size() < size) {
        return refuse(Refusal::TRUNCATED, "truncated: " + std::to_string(bytes.size()) + " of " +
                                              std::to_string(size) + " bytes");
    }
    // The lower bound also keeps size - DIGEST_SIZE below from wrapping.
    if (bytes.size() > size || size < FIXED_FIELDS) {
        return refuse(Refusal::MALFORMED, "malformed: its size field says " + std::to_string(size) +
                                              " bytes, the file has " +
                                              std::to_string(bytes.size()));
    }
    const std::string_view signed_part = bytes.substr(0, size - DIGEST_SIZE);
    if (raw_digest(signed_part) != bytes.substr(size - DIGEST_SIZE)) {
        return refuse(Refusal::WRONG_CHECKSUM,
                      "wrong checksum: the file was changed or damaged after it was written");
    }
    Replay replay;
    if (const auto why = parse_body(signed_part.substr(FIXED_HEADER), replay)) {
        return refuse(Refusal::MALFORMED, "malformed: " + *why);
    }
    // Tested last, so a damaged file is reported as damaged and not as another build's.
    if (!identity.empty() && replay.build_identity != identity) {
        return refuse(Refusal::OTHER_BUILD, "recorded by another build (" + replay.build_identity +
                                                "); this one is " + std::string(identity));
    }
    return Loaded{std::move(replay), std::nullopt, {}};
}

Replay::Loaded Replay::read_file(const std::filesystem::path& path, std::string_view identity) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return refuse(Refusal::UNREADABLE, "cannot read it: " + error.message());
    if (size > MAX_FILE_SIZE) return refuse(Refusal::TOO_LARGE, "too large to be a replay");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank after its size was taken makes the read fall short and is refused here;
    // an empty one reads zero bytes and gets its refusal from from_bytes.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return refuse(Refusal::UNREADABLE, std::string("cannot read it: ") + std::strerror(errno));
    }
    return from_bytes(bytes, identity);
}
