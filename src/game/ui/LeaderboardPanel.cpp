/*
 * Fetches the board in a coroutine, checks the answer field by field and builds one row per usable
 * entry, then asks for the player's own rank when signed in. open() resets the panel and starts
 * that task, and close() discards it, so the task held in the panel decides whether an answer
 * still reaches the widgets. load() must have succeeded before open(), since the widget pointers
 * are used unchecked. Parsing is kept in static functions that touch no widget.
 */
#include "game/ui/LeaderboardPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/HBoxContainer.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutFile.h"
#include "engine/ui/LayoutWidgets.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/ScrollContainer.h"
#include "engine/ui/StyleBox.h"
#include "engine/ui/VBoxContainer.h"
#include "game/ui/UITheme.h"
#include "game/ui/VerifiedMark.h"
#include "services/AudioManager.h"
#include "services/ServerManager.h"
#include "services/Services.h"

namespace {

using Record = API::Record;

constexpr float ROW_SPACING = 12.0f;
constexpr float RANK_WIDTH = 56.0f;
constexpr float SCORE_WIDTH = 110.0f;
constexpr int ROW_FONT_SIZE = 26;
constexpr glm::vec4 OWN_ROW_COLOR{0.16f, 0.3f, 0.5f, 0.9f};
constexpr glm::vec4 ROW_COLOR{0.1f, 0.14f, 0.28f, 0.6f};

// A whole number of at least 0 that fits an int: integers, and reals taken to their
// whole part; nothing else.
std::optional<int> whole_number(const Record& value) {
    // Unsigned values are tested first because is_number_integer() holds for them too, and one
    // above the signed 64-bit range would not survive being read as std::int64_t.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return {};
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < 0 || number > std::numeric_limits<int>::max()) return {};
        return static_cast<int>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound is 2^31, one more than the largest int: 2147483647.9 still becomes 2147483647.
        // The test comes before the cast, which is undefined for values out of range. A negative
        // fraction such as -0.5 is refused, though its whole part is 0.
        if (!std::isfinite(number) || number < 0.0 || number >= 2147483648.0) return {};
        return static_cast<int>(number);
    }
    return {};
}

std::optional<int> whole_field(const Record& record, const char* key) {
    const auto found = record.find(key);
    // A missing key and an unusable value look the same to the caller.
    if (found == record.end()) return {};
    return whole_number(*found);
}

// One line of at most `letters` letters: control characters (a line break would split
// the row) become spaces, and the cut falls between letters, never inside one.
std::string display_name(const std::string& name, std::size_t letters) {
    std::string shown;
    std::size_t count = 0;
    for (const char byte : name) {
        const auto unit = static_cast<unsigned char>(byte);
        // In UTF-8 the bytes after a letter's first have the form 10xxxxxx and are not counted.
        // With a limit of 24, the first byte of a 25th letter adds the ellipsis and ends the loop,
        // so a name of exactly 24 stays whole. A combining mark counts as a letter of its own.
        const bool continues = (unit & 0xC0) == 0x80;
        if (!continues && ++count > letters) {
            shown += "…";
            break;
        }
        shown += unit < 0x20 || unit == 0x7F ? ' ' : byte;
    }
    return shown;
}

std::string formatted(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::shared_ptr<StyleBox> row_box(bool own) {
    auto box = std::make_shared<StyleBox>();
    box->bg_color = own ? OWN_ROW_COLOR : ROW_COLOR;
    box->corner_radius = 12.0f;
    box->content_margin = {14.0f, 6.0f, 14.0f, 6.0f};
    if (own) {
        box->border_width = Sides::all(2.0f);
        box->border_color = UITheme::COLOR_NEON;
    }
    return box;
}

Label& row_label(HBoxContainer& row, const char* name, std::string_view text, float width,
                 HorizontalAlignment alignment) {
    auto& label = row.create_child<Label>(name, text);
    label.font_size_override = ROW_FONT_SIZE;
    label.custom_minimum_size = {width, 0.0f};
    label.horizontal_alignment = alignment;
    label.vertical_alignment = VerticalAlignment::CENTER;
    return label;
}

}  // namespace

LeaderboardPanel::LeaderboardPanel() : Control("LeaderboardPanel") {
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    hide();
}

LeaderboardPanel::~LeaderboardPanel() = default;

std::optional<std::string> LeaderboardPanel::load(std::string_view layout) {
    if (auto error = LayoutFile::load(layout, *this)) return error;
    LayoutWidgets widgets(*this, std::string(layout));
    _status = widgets.by_unique_name<Label>("Status");
    _own_rank = widgets.by_unique_name<Label>("OwnRank");
    _legend = widgets.by_unique_name<Control>("Legend");
    _rows = widgets.by_unique_name<VBoxContainer>("Rows");
    _back_button = widgets.by_path<Button>("Center/Panel/Box/BackButton");
    // Past this check all five pointers are set, which the lines below and open() depend on.
    if (widgets.error()) return widgets.error();
    // The legend reads, right to left, the mark and then what it means.
    _legend->create_child<VerifiedMark>().size_flags_vertical = SIZE_SHRINK_CENTER;
    _back_connection = _back_button->pressed.connect([this] {
        audio_manager().play_sfx("click");
        close();
    });
    return std::nullopt;
}

// Whatever an earlier opening left is cleared or hidden first, so old rows never stand beside the
// loading line.
void LeaderboardPanel::open() {
    _clear_rows();
    _own_rank->hide();
    _legend->hide();
    _show_status(LOADING);
    // The layout decides what holds the rows; if that is no scroll container, there is no position
    // to reset.
    if (auto* scroll = dynamic_cast<ScrollContainer*>(_rows->parent())) scroll->set_scroll(0.0f);
    show();
    // Replacing the task drops a load still under way, and its request with it.
    _loading = _load();
    _loading.start();
}

void LeaderboardPanel::close() {
    // Dropping the task before hiding keeps a late answer from filling a closed panel.
    _loading = {};
    hide();
}

// The two requests run one after the other, so the rows are up before the rank is asked for, and a
// failed rank request costs only the rank line.
Task<> LeaderboardPanel::_load() {
    const Record board = co_await api().get_leaderboard(LIMIT, 1);
    std::optional<std::vector<Entry>> entries = entries_of(board);
    // No value means the answer was no leaderboard; an empty list is a valid board that has nobody
    // on it yet.
    if (!entries) {
        _show_status(UNAVAILABLE);
        co_return;
    }
    _entries = std::move(*entries);
    if (_entries.empty()) {
        _show_status(EMPTY);
    } else {
        _status->hide();
        _legend->show();
    }
    // An id of 0 stands for none, both here and in an entry that came without one. Without the
    // test for 0 below, a player with no id would own every such entry.
    const std::int64_t own_id = server_manager().user_id;
    for (const Entry& entry : _entries)
        _add_row(entry, own_id != 0 && entry.user_id == own_id);
    // The rank needs a sign-in; without one there is nothing to ask.
    if (!server_manager().is_logged_in()) co_return;
    const Record rank = co_await api().get_my_rank();
    const std::string line = rank_line(rank);
    if (line.empty()) co_return;
    _own_rank->set_text(line);
    _own_rank->show();
}

void LeaderboardPanel::_show_status(std::string_view text) {
    _status->set_text(text);
    _status->show();
}

void LeaderboardPanel::_clear_rows() {
    _entries.clear();
    // Counting upward relies on queue_free() leaving the child in the list for now; if children
    // left at once, every second one would be skipped.
    for (std::size_t i = 0; i < _rows->child_count(); ++i)
        _rows->child(i)->queue_free();
}

void LeaderboardPanel::_add_row(const Entry& entry, bool own) {
    auto panel = std::make_unique<PanelContainer>(own ? "OwnEntry" : "Entry");
    panel->style_override = row_box(own);
    // A drag that starts on a row scrolls the list.
    panel->mouse_filter = MouseFilter::PASS;
    auto& row = panel->create_child<HBoxContainer>("Row");
    row.separation = ROW_SPACING;
    // Laid out from the left so that it reads from the right: rank, name, score, mark.
    auto& mark_slot = row.create_child<Control>("MarkSlot");
    // Each row gets this slot, marked or not, so that the columns line up from row to row.
    mark_slot.custom_minimum_size = VerifiedMark::SIZE;
    mark_slot.size_flags_vertical = SIZE_SHRINK_CENTER;
    mark_slot.mouse_filter = MouseFilter::IGNORE;
    if (entry.verified) {
        mark_slot.create_child<VerifiedMark>().set_anchors_and_offsets_preset(
            LayoutPreset::FULL_RECT);
    }
    row_label(row, "Score", formatted("%d", entry.score), SCORE_WIDTH, HorizontalAlignment::LEFT);
    auto& name = row_label(row, "Name", display_name(entry.username, MAX_NAME_LETTERS), 0.0f,
                           HorizontalAlignment::RIGHT);
    // With a minimum width of 0 and the expand flag, the name takes whatever width the fixed
    // columns leave.
    name.size_flags_horizontal = SIZE_FILL | SIZE_EXPAND;
    auto& rank =
        row_label(row, "Rank", formatted("%d", entry.rank), RANK_WIDTH, HorizontalAlignment::RIGHT);
    rank.font_color_override = UITheme::COLOR_NEON;
    // The row is complete before it joins the list, which owns it from here on.
    _rows->add_child(std::move(panel));
}

std::optional<std::vector<LeaderboardPanel::Entry>> LeaderboardPanel::entries_of(
    const Record& board) {
    const auto list = board.find("entries");
    // The order of these tests matters: the iterator is followed only once the key is known to
    // exist.
    if (!board.is_object() || list == board.end() || !list->is_array()) return std::nullopt;
    std::vector<Entry> entries;
    for (const Record& item : *list) {
        // Only kept entries count toward the limit, so a broken item does not use up a place.
        if (entries.size() == static_cast<std::size_t>(LIMIT)) break;
        if (!item.is_object()) continue;
        const auto name = item.find("username");
        const std::optional<int> score = whole_field(item, "score");
        // A dropped item leaves no gap in the fallback ranks: if the second of three is broken,
        // the third, having no rank, becomes 2.
        if (name == item.end() || !name->is_string() || !score) continue;
        Entry entry;
        entry.username = name->get<std::string>();
        entry.score = *score;
        // Without a rank of its own an entry takes its place in the list.
        entry.rank = whole_field(item, "rank").value_or(static_cast<int>(entries.size()) + 1);
        const auto id = item.find("user_id");
        if (id != item.end() && id->is_number_integer()) entry.user_id = id->get<std::int64_t>();
        const auto verified = item.find("verified");
        // Only a JSON true counts; 1 or "true" leaves the entry unmarked. The type is tested
        // before the read.
        entry.verified = verified != item.end() && verified->is_boolean() && verified->get<bool>();
        entries.push_back(std::move(entry));
    }
    // A list of nothing but broken entries is no leaderboard.
    if (entries.empty() && !list->empty()) return std::nullopt;
    return entries;
}

std::string LeaderboardPanel::rank_line(const Record& rank) {
    if (!rank.is_object()) return {};
    const auto place = rank.find("rank");
    if (place == rank.end()) return {};
    // A null rank means the player has no place yet and gets its own line, while a missing or
    // malformed rank gives no line at all.
    if (place->is_null()) return NO_RANK;
    const std::optional<int> number = whole_number(*place);
    if (!number || *number == 0) return {};
    const std::optional<int> total = whole_field(rank, "total");
    char text[128];
    // The total is never shown below the rank: rank 12 with a total of 10, or with none, reads as
    // 12 of 12.
    std::snprintf(text, sizeof text, RANK_FORMAT, *number, std::max(total.value_or(0), *number));
    return text;
}
