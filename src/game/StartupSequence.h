#pragma once

#include <string_view>

#include "engine/core/Task.h"
#include "services/API.h"

class GameManager;
class LoadingScreen;
class Node3D;

// The way into the game in normal play: behind the loading screen it builds the
// track, warms the models, makes sure the player has a usable name, signs in,
// reconciles the record with the server, waits for the bar to fill and opens the
// menu. It runs on the main thread, suspending between frames and while requests are
// under way; the game renders and ticks meanwhile. Nothing in it can stop it: every
// step goes on to the next, and the backend's part is given at most the client's
// time-out, so a backend that is down, slow or silent never keeps the menu away for
// longer.
class StartupSequence {
public:
    static constexpr std::string_view STATUS_BUILDING = "ساختِ مسیرِ فضایی…";
    static constexpr std::string_view STATUS_LOADING = "بارگذاریِ اجرام…";
    static constexpr std::string_view STATUS_GRAPHICS = "آماده\u200Cسازیِ گرافیک…";
    static constexpr std::string_view STATUS_CONNECTING = "اتصال به سرور…";
    static constexpr std::string_view STATUS_SYNCING = "همگام\u200Cسازیِ رکورد…";
    static constexpr std::string_view STATUS_READY = "آماده سازی...";
    static constexpr double LINGER_SECONDS = 0.2;

    // Starts at once; the game owns the sequence and ends it with itself. With
    // `report`, the first drawn frame and the opening of the menu are said on stdout.
    StartupSequence(GameManager& game, bool report = false);
    ~StartupSequence();
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    // The loading screen until the sequence frees it; null before and after.
    LoadingScreen* loading() const { return _loading; }
    // The menu has opened.
    bool finished() const { return _run.done(); }

    Task<> _run_loading();
    // A holder in front of the camera with one fitted copy of every loaded model.
    Node3D& _warm_models();
    // The larger of the two records wins on both sides.
    Task<> _sync_with_server();
    // What the record upload carries besides the score: the skin and the purse.
    static API::Record _player_extra();

private:
    // Sign-in, then the record sync when signed in.
    Task<> _go_online();
    // Waits for _go_online until it ends or the client's time-out has passed.
    Task<> _wait_online();
    void _set_progress(double frac, std::string_view status);
    // The first frame shows the loading screen alone: the world's first drawing, with
    // its programs compiled and its sky baked, comes a frame later, behind the screen.
    Task<> _after_first_frame();

    GameManager& _game;
    LoadingScreen* _loading = nullptr;
    const bool _report;
    Task<> _online;
    Task<> _first_frame_drawn;
    Task<> _run;
};
