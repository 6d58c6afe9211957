/*
 * Keeps the player's progress and settings in memory and moves them to and from one config file.
 * load_game fills the fields once and gives the player a name when the file holds none; save_game
 * passes update_save_file a callback that puts the current fields over the file's content.
 * update_save_file is the gate for these writes: once _file_held is set, it refuses for the rest
 * of the run. The fallbacks used for reading and the defaults used for writing form a pair,
 * because a setting at its default may have no key in the file.
 */
#include "services/Global.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>

#include "engine/platform/ConfigFile.h"
#include "engine/platform/DataDir.h"
#include "services/RandomStreams.h"

namespace {

constexpr std::string_view PROGRESS = "progress";
constexpr std::string_view SETTINGS = "settings";

// An integer beyond the field's range is not of the key's type.
int read_int(const ConfigFile& file, std::string_view section, std::string_view key, int fallback) {
    // Reading 64 bits first keeps an oversized number visible: 3000000000 gives the fallback here,
    // where a plain cast to int would turn it into some other number.
    const std::int64_t value = file.get_int(section, key, fallback);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(value);
}

double read_sensitivity(const ConfigFile& file, std::string_view key) {
    return std::clamp(file.get_real(SETTINGS, key, 1.0), Global::MIN_SENSITIVITY,
                      Global::MAX_SENSITIVITY);
}

// 150 becomes 100 and -5 becomes 0. A number too large or too small for an int takes the fallback
// in read_int first, so it gives 100 on either side.
int read_volume(const ConfigFile& file, std::string_view key) {
    return std::clamp(read_int(file, SETTINGS, key, Global::MAX_VOLUME), 0, Global::MAX_VOLUME);
}

// Settings added after the first release stand in the file only while they differ from
// their defaults, so a file that never changed them stays as older versions wrote it.
void set_unless_default(ConfigFile& file, std::string_view key, int value, int fallback) {
    // Erasing matters when a setting returns to its default: after a change from 40 back to 100, a
    // key left behind would bring 40 back at the next load.
    if (value == fallback) {
        file.erase_key(SETTINGS, key);
    } else {
        file.set_int(SETTINGS, key, value);
    }
}

// A bool argument picks this overload, so the key is stored as a bool, the type _read_fields asks
// for.
void set_unless_default(ConfigFile& file, std::string_view key, bool value, bool fallback) {
    if (value == fallback) {
        file.erase_key(SETTINGS, key);
    } else {
        file.set_bool(SETTINGS, key, value);
    }
}

}  // namespace

std::filesystem::path Global::default_save_path() {
    // When the directory cannot be made, saves fail and say so; they never land elsewhere.
    const auto directory = DataDir::ensure("zarvel");
    if (directory) return *directory / "save.cfg";
    // An empty location must stay an empty path: joining it with the file name would give a path
    // relative to the working directory.
    const auto located = DataDir::locate("zarvel");
    return located.empty() ? std::filesystem::path() : located / "save.cfg";
}

// Only takes the path and the writer and seeds the name generator; the fields hold their in-class
// defaults until load_game runs.
Global::Global(std::filesystem::path save_path, const AtomicFileWriter& writer)
    : SAVE_PATH(std::move(save_path)),
      _writer(writer),
      _random(Random::clock_seed(random_stream::PLAYER_NAME)) {}

void Global::load_game() {
    AtomicFileWriter::remove_leftovers(SAVE_PATH);
    ConfigFile file;
    int error = 0;
    switch (file.load(SAVE_PATH, &error)) {
        case ConfigFile::LoadResult::UNREADABLE:
            // From here on update_save_file returns false, so a later save_game cannot put these
            // defaults over content that was never read.
            _file_held = true;
            player_username = _generate_username();
            std::printf(
                "%s could not be read (%s); this run plays on defaults and leaves it as it is\n",
                SAVE_PATH.c_str(), std::strerror(error));
            std::fflush(stdout);
            return;
        case ConfigFile::LoadResult::MISSING:
        case ConfigFile::LoadResult::INVALID:
            // The other fields keep the values they had before the call. Saving at once lets the
            // next start find this same name instead of drawing another.
            player_username = _generate_username();
            save_game();
            return;
        case ConfigFile::LoadResult::LOADED:
            break;
    }
    _read_fields(file);
    // Only after every key is read, so the save below keeps the settings just loaded.
    if (player_username.empty() || player_username == "test") {
        player_username = _generate_username();
        save_game();
    }
}

void Global::_read_fields(const ConfigFile& file) {
    high_score = read_int(file, PROGRESS, "high_score", 0);
    coins = read_int(file, PROGRESS, "coins", 0);
    active_skin = file.get_text(PROGRESS, "active_skin", "neon");
    owned_skins = file.get_text_list(PROGRESS, "owned_skins");
    player_username = file.get_text(PROGRESS, "player_username");

    music_muted = file.get_bool(SETTINGS, "music_muted", false);
    sfx_muted = file.get_bool(SETTINGS, "sfx_muted", false);
    // The fallbacks for the volumes, reduced_motion and text_size must equal the defaults
    // save_game passes to set_unless_default, since an erased key comes back as the value given
    // here.
    music_volume = read_volume(file, "music_volume");
    sfx_volume = read_volume(file, "sfx_volume");
    reduced_motion = file.get_bool(SETTINGS, "reduced_motion", false);
    // The valid steps are 0 to 2: a stored 7 becomes 2 and -1 becomes 0.
    text_size = std::clamp(read_int(file, SETTINGS, "text_size", 0), 0, TEXT_SIZE_STEPS - 1);
    control_mode = file.get_text(SETTINGS, "control_mode", "drag");
    drag_sensitivity = read_sensitivity(file, "drag_sensitivity");
    gyro_sensitivity = read_sensitivity(file, "gyro_sensitivity");
    // Files from before the daily track have neither key: no daily best yet.
    daily_best_date = read_int(file, PROGRESS, "daily_best_date", 0);
    // A score counts only together with its day: without a date, a stored score is ignored and
    // reads as 0.
    daily_best_score = daily_best_date ? read_int(file, PROGRESS, "daily_best_score", 0) : 0;
    ghost_in_endless = file.get_bool(SETTINGS, "ghost", false);
}

bool Global::save_game() {
    return update_save_file([this](ConfigFile& file) {
        file.set_int(PROGRESS, "high_score", high_score);
        file.set_int(PROGRESS, "coins", coins);
        file.set_text(PROGRESS, "active_skin", active_skin);
        file.set_text_list(PROGRESS, "owned_skins", owned_skins);
        file.set_text(PROGRESS, "player_username", player_username);
        file.set_bool(SETTINGS, "music_muted", music_muted);
        file.set_bool(SETTINGS, "sfx_muted", sfx_muted);
        file.set_text(SETTINGS, "control_mode", control_mode);
        file.set_real(SETTINGS, "drag_sensitivity", drag_sensitivity);
        file.set_real(SETTINGS, "gyro_sensitivity", gyro_sensitivity);
        // Date and score are written as a pair. With no daily best, keys already in the file are
        // neither changed nor erased.
        if (daily_best_date != 0) {
            file.set_int(PROGRESS, "daily_best_date", daily_best_date);
            file.set_int(PROGRESS, "daily_best_score", daily_best_score);
        }
        set_unless_default(file, "music_volume", music_volume, MAX_VOLUME);
        set_unless_default(file, "sfx_volume", sfx_volume, MAX_VOLUME);
        set_unless_default(file, "reduced_motion", reduced_motion, false);
        set_unless_default(file, "text_size", text_size, 0);
        // The key is present only while the option is on; _read_fields takes its absence as false.
        if (ghost_in_endless) {
            file.set_bool(SETTINGS, "ghost", true);
        } else {
            file.erase_key(SETTINGS, "ghost");
        }
    });
}

std::string Global::_generate_username() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The number is not padded, while the time fields are: 7 at 14:08:09 starts with "u7" and ends
    // with "140809". tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    const auto number = static_cast<int>(_random.randi_range(0, 99));
    char name[48];
    std::snprintf(name, sizeof name, "u%d%04d%02d%02d%02d%02d%02d", number, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

void Global::bank_coins(int amount) {
    // The sum is made in 64 bits because signed int overflow is undefined. With 2147483600 coins,
    // adding 100 gives 2147483700, which is cut to 2147483647. Nothing is saved here; the caller
    // does that.
    const std::int64_t total = static_cast<std::int64_t>(coins) + amount;
    coins = static_cast<int>(std::clamp<std::int64_t>(total, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

bool Global::update_save_file(const std::function<void(ConfigFile&)>& change) const {
    // The callback is not run at all in this case, so callers must not rely on its side effects.
    if (_file_held) return false;
    return ConfigFile::update(SAVE_PATH, change, _writer);
}
