#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/AtomicFileWriter.h"

class ConfigFile;

// The player's progress and settings, loaded once from the save file when the service
// starts and written back by whoever changes a field (change it, then call save_game).
// Also the lane geometry every part shares.
class Global {
public:
    static constexpr int LANE_COUNT = 3;
    static constexpr double LANE_WIDTH = 2.2;
    static constexpr double TRACK_WIDTH = 7.2;
    // Past the track's edge at 3.6, where the ball falls off.
    static constexpr double MAX_STEER_OFFSET = TRACK_WIDTH * 0.5 + 1.8;
    static constexpr double MIN_SENSITIVITY = 0.4;
    static constexpr double MAX_SENSITIVITY = 2.0;
    static constexpr int MAX_VOLUME = 100;
    static constexpr int TEXT_SIZE_STEPS = 3;

    // -2.2, 0 and 2.2 for lanes 0, 1 and 2.
    static constexpr double lane_to_x(int lane) {
        return (lane - (LANE_COUNT - 1) * 0.5) * LANE_WIDTH;
    }

    // save.cfg in the per-user data directory, which is created when missing.
    static std::filesystem::path default_save_path();

    // `writer` must outlive the service; tests pass one that fails on demand.
    explicit Global(std::filesystem::path save_path,
                    const AtomicFileWriter& writer = AtomicFileWriter::system());
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    const std::filesystem::path SAVE_PATH;

    int coins = 0;
    int high_score = 0;
    std::string active_skin = "neon";
    std::vector<std::string> owned_skins;  // in the order of purchase
    bool music_muted = false;
    bool sfx_muted = false;
    // Percentages of the buses' full level, 0 to 100; files without them read as 100.
    int music_volume = MAX_VOLUME;
    int sfx_volume = MAX_VOLUME;
    // No camera shake, no widening of the view, no flash and no blinking.
    bool reduced_motion = false;
    // The screens' text size: 0 (as designed) to TEXT_SIZE_STEPS - 1 (largest).
    int text_size = 0;
    std::string player_username;
    std::string control_mode = "drag";  // "drag" or "gyro"
    double drag_sensitivity = 1.0;
    double gyro_sensitivity = 1.0;
    // The best score on a day's daily track, and that day as YYYYMMDD (0: none yet).
    int daily_best_date = 0;
    int daily_best_score = 0;
    // Endless runs race the ghost of the best endless run, on its track.
    bool ghost_in_endless = false;

    // Once, at start-up. A missing or invalid file, or an empty or "test" name, gives a
    // fresh name and an immediate save. A file that is there but could not be read
    // gives the defaults in memory, and this run never writes over it.
    void load_game();
    // Writes the ten progress and settings keys, the daily best once there is one, and
    // the later settings while they differ from their defaults, leaving every other section and key
    // of the file as it was. False when the file could not be written; the fields keep their values
    // and the next call writes the whole state again.
    bool save_game();
    // "u", 0-99, then the local date and time as YYYYMMDDhhmmss: 16 or 17 characters.
    std::string _generate_username();
    // Instead of load_game: the defaults in memory, and no save ever reaches the disk.
    void play_on_defaults() { _file_held = true; }
    // Adds a run's coins to the purse, which stops at the largest int.
    void bank_coins(int amount);

    // The read-change-write rule on the save file, for every writer of it. False,
    // writing nothing, in a run whose start could not read the file.
    bool update_save_file(const std::function<void(ConfigFile&)>& change) const;

private:
    void _read_fields(const ConfigFile& file);

    const AtomicFileWriter& _writer;
    Random _random;
    bool _file_held = false;
};
