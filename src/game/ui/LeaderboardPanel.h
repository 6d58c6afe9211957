#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Task.h"
#include "engine/ui/Control.h"
#include "services/API.h"

class Button;
class Control;
class Label;
class VBoxContainer;

// The leaderboard over the menu: the top entries from the backend, each with its rank,
// name, score and a mark when the server re-simulated its replay, and the player's own
// rank under the title. It loads while frames go on; when the backend cannot be reached
// or answers with something else than a leaderboard, one line says so. Its layout,
// scenes/ui/Leaderboard.json, holds the widgets below.
class LeaderboardPanel : public Control {
public:
    static constexpr std::string_view LAYOUT = "scenes/ui/Leaderboard.json";
    static constexpr int LIMIT = 20;
    // Longer names are cut, so a row never outgrows the panel.
    static constexpr std::size_t MAX_NAME_LETTERS = 24;

    static constexpr const char* LOADING = "در حال دریافت جدول امتیازات…";
    static constexpr const char* UNAVAILABLE =
        "سرور در دسترس نیست؛ جدول امتیازات را کمی بعد دوباره ببین.";
    static constexpr const char* EMPTY = "هنوز کسی در جدول نیست.";
    static constexpr const char* RANK_FORMAT = "رتبه\u200Cی تو: %d از %d";
    static constexpr const char* NO_RANK = "هنوز امتیازی در جدول نداری.";

    struct Entry {
        int rank = 0;
        std::int64_t user_id = 0;
        std::string username;
        int score = 0;
        bool verified = false;
    };

    // Hidden until opened.
    LeaderboardPanel();
    ~LeaderboardPanel() override;

    // The error names the file and the widget when the layout is missing, broken or
    // lacks one of them.
    std::optional<std::string> load(std::string_view layout = LAYOUT);

    // Shows the panel and loads the board afresh.
    void open();
    // Hides it; a load under way is dropped.
    void close();
    bool loading() const { return !_loading.done(); }

    // The entries of a leaderboard's "data"; nothing when it is no leaderboard. Entries
    // that are no record with a name and a score are left out.
    static std::optional<std::vector<Entry>> entries_of(const API::Record& board);
    // The line for the player's own rank; empty when the answer holds none.
    static std::string rank_line(const API::Record& rank);

    Label* status() const { return _status; }
    Label* own_rank() const { return _own_rank; }
    Control* legend() const { return _legend; }
    VBoxContainer* rows() const { return _rows; }
    Button* back_button() const { return _back_button; }
    // The entries shown now.
    const std::vector<Entry>& entries() const { return _entries; }

private:
    Task<> _load();
    void _show_status(std::string_view text);
    void _clear_rows();
    void _add_row(const Entry& entry, bool own);

    Label* _status = nullptr;
    Label* _own_rank = nullptr;
    Control* _legend = nullptr;
    VBoxContainer* _rows = nullptr;
    Button* _back_button = nullptr;
    std::vector<Entry> _entries;
    Signal<>::Connection _back_connection;
    Task<> _loading;
};
