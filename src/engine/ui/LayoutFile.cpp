/*
 * Builds a tree of controls from a JSON layout, under a root control that the caller already has.
 * Text is parsed, then build() applies each entry to its control and calls itself for the
 * children, and last the unique names are checked over the finished tree. Errors travel as
 * strings: the first problem ends the load and comes back with the file name and the path of the
 * entry, while an empty optional means success. Settings are applied as they are read, so a failed
 * load leaves the root with whatever came before the problem.
 */
#include "engine/ui/LayoutFile.h"

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/AssetRoot.h"
#include "engine/ui/BoxContainer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CenterContainer.h"
#include "engine/ui/ColorRect.h"
#include "engine/ui/Font.h"
#include "engine/ui/HBoxContainer.h"
#include "engine/ui/HSlider.h"
#include "engine/ui/Label.h"
#include "engine/ui/MarginContainer.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelContainer.h"
#include "engine/ui/ScrollContainer.h"
#include "engine/ui/TextureRect.h"
#include "engine/ui/Theme.h"
#include "engine/ui/VBoxContainer.h"

using nlohmann::json;

namespace {

// Reads one entry, remembering which keys were used and the first problem found.
class Entry {
public:
    // Keeps a reference to the JSON value, which has to outlive the entry.
    Entry(const json& value, std::string path) : _value(value), _path(std::move(path)) {}

    const std::string& path() const { return _path; }
    const std::optional<std::string>& problem() const { return _problem; }
    // Later problems are dropped, so readers can carry on after a failure without checking each
    // call; build() looks at the result once at the end.
    void fail(const std::string& problem) {
        if (!_problem) _problem = problem;
    }
    bool ok() const { return !_problem; }

    // Marks the key as used even when it is absent or of the wrong kind, so that unknown_keys()
    // reports only names that no reader asked for.
    const json* take(const char* key) {
        _used.insert(key);
        const auto it = _value.find(key);
        return it == _value.end() ? nullptr : &*it;
    }
    void number(const char* key, float& out) { scalar(key, out, &json::is_number, "a number"); }
    void number(const char* key, double& out) { scalar(key, out, &json::is_number, "a number"); }
    void integer(const char* key, int& out) {
        scalar(key, out, &json::is_number_integer, "a whole number");
    }
    void boolean(const char* key, bool& out) {
        scalar(key, out, &json::is_boolean, "true or false");
    }
    void text(const char* key, std::string& out) { scalar(key, out, &json::is_string, "a text"); }
    // One value whose JSON kind `is_kind` checks, described as `kind` when it is wrong.
    template <typename T>
    void scalar(const char* key, T& out, bool (json::*is_kind)() const noexcept, const char* kind) {
        // An absent key or a wrong kind leaves `out` as it was. Callers rely on this: they pass in
        // the current value, and it survives as the default.
        const json* value = take(key);
        if (!value) return;
        if ((value->*is_kind)()) {
            out = value->get<T>();
        } else {
            fail(std::string("\"") + key + "\" is not " + kind);
        }
    }
    // A list of `count` numbers.
    bool numbers(const char* key, float* out, std::size_t count) {
        // Returns true only when the whole list was read. A bad element can leave the first ones
        // already written, so callers use `out` only after true.
        const json* value = take(key);
        if (!value) return false;
        if (!value->is_array() || value->size() != count) {
            fail(std::string("\"") + key + "\" is not a list of " + std::to_string(count) +
                 " numbers");
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!(*value)[i].is_number()) {
                fail(std::string("\"") + key + "\" is not a list of numbers");
                return false;
            }
            out[i] = (*value)[i].get<float>();
        }
        return true;
    }
    // A colour: three numbers (alpha 1) or four.
    void color(const char* key, glm::vec4& out) {
        const json* value = take(key);
        if (!value) return;
        if (!value->is_array() || (value->size() != 3 && value->size() != 4)) {
            fail(std::string("\"") + key + "\" is not a colour of 3 or 4 numbers");
            return;
        }
        // Filled apart from `out`, so a bad element cannot leave half a colour behind. Starting
        // from ones gives [0.2, 0.4, 0.6] an alpha of 1.
        glm::vec4 color(1.0f);
        for (std::size_t i = 0; i < value->size(); ++i) {
            if (!(*value)[i].is_number()) {
                fail(std::string("\"") + key + "\" is not a colour of numbers");
                return;
            }
            color[static_cast<int>(i)] = (*value)[i].get<float>();
        }
        out = color;
    }
    // One width for every side, or four: left, top, right, bottom.
    void sides(const char* key, Sides& out) {
        const json* value = take(key);
        if (!value) return;
        // A single number such as 8 sets all four sides; anything else has to pass as a list of
        // four.
        if (value->is_number()) {
            out = Sides::all(value->get<float>());
            return;
        }
        _used.erase(key);
        float four[4];
        if (numbers(key, four, 4)) out = {four[0], four[1], four[2], four[3]};
    }
    // One of `names`, as its index.
    template <typename E>
    void choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        // What is stored is the value paired with the matching name. The match is exact, including
        // case, and a value that is no string ends in the same message as an unknown name.
        const json* value = take(key);
        if (!value) return;
        if (value->is_string()) {
            for (const auto& [name, choice] : names) {
                if (*value == name) {
                    out = choice;
                    return;
                }
            }
        }
        std::string listed;
        for (const auto& name : names)
            listed += std::string(listed.empty() ? "" : ", ") + "\"" + name.first + "\"";
        fail(std::string("\"") + key + "\" is not one of " + listed);
    }
    // Has to run after every reader of the entry, since a key not yet taken counts as unknown.
    // This is what turns a misspelt property into an error instead of a setting that silently does
    // nothing.
    void unknown_keys() {
        for (const auto& [key, _] : _value.items()) {
            if (!_used.count(key)) {
                fail("unknown property \"" + key + "\"");
                return;
            }
        }
    }

private:
    const json& _value;
    std::string _path;
    std::set<std::string> _used;
    std::optional<std::string> _problem;
};

// Returns `flags` unchanged when the key is absent. When it is present, the list replaces the old
// flags rather than adding to them: ["fill", "expand"] gives exactly those two, whatever the
// control had before.
int size_flags(Entry& entry, const char* key, int flags) {
    const json* value = entry.take(key);
    if (!value) return flags;
    // One flag may stand without a list, so "fill" is read as ["fill"].
    const json list = value->is_string() ? json::array({*value}) : *value;
    if (!list.is_array()) {
        entry.fail(std::string("\"") + key + "\" is not a list of size flags");
        return flags;
    }
    // An empty list ends here as shrink_begin, and naming "shrink_begin" adds nothing for the same
    // reason.
    int result = Control::SIZE_SHRINK_BEGIN;
    for (const json& flag : list) {
        if (flag == "fill") {
            result |= Control::SIZE_FILL;
        } else if (flag == "expand") {
            result |= Control::SIZE_EXPAND;
        } else if (flag == "shrink_center") {
            result |= Control::SIZE_SHRINK_CENTER;
        } else if (flag == "shrink_end") {
            result |= Control::SIZE_SHRINK_END;
        } else if (flag != "shrink_begin") {
            entry.fail(std::string("\"") + key +
                       "\" takes \"fill\", \"expand\", \"shrink_begin\", \"shrink_center\" and "
                       "\"shrink_end\"");
        }
    }
    return result;
}

// Reads the properties that all types share. Each one starts from the control's present value, so
// a key left out keeps what the constructor or the screen's own code has set.
void read_control(Entry& entry, Control& control) {
    entry.boolean("unique", control.unique_name);
    bool visible = control.visible();
    entry.boolean("visible", visible);
    control.set_visible(visible);
    // The preset sets anchors and offsets together, so it has to come before the two lists below.
    // In this order "full_rect" with "offsets" of [10, 10, -10, -10] keeps the full anchors and
    // insets each side by 10; the other way round the preset would overwrite the offsets.
    std::string preset;
    entry.text("preset", preset);
    if (preset == "full_rect") {
        control.set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    } else if (!preset.empty()) {
        entry.fail("\"preset\" takes only \"full_rect\"");
    }
    float four[4];
    if (entry.numbers("anchors", four, 4)) {
        control.anchor_left = four[0];
        control.anchor_top = four[1];
        control.anchor_right = four[2];
        control.anchor_bottom = four[3];
    }
    if (entry.numbers("offsets", four, 4)) {
        control.offset_left = four[0];
        control.offset_top = four[1];
        control.offset_right = four[2];
        control.offset_bottom = four[3];
    }
    float two[2];
    if (entry.numbers("min_size", two, 2)) control.custom_minimum_size = {two[0], two[1]};
    using Grow = Control::Grow;
    // A named list because both directions take the same choices; its elements live as long as the
    // variable does.
    const auto grows = {std::pair{"begin", Grow::BEGIN}, std::pair{"end", Grow::END},
                        std::pair{"both", Grow::BOTH}};
    entry.choice("grow_horizontal", control.grow_horizontal, grows);
    entry.choice("grow_vertical", control.grow_vertical, grows);
    control.size_flags_horizontal =
        size_flags(entry, "size_flags_horizontal", control.size_flags_horizontal);
    control.size_flags_vertical =
        size_flags(entry, "size_flags_vertical", control.size_flags_vertical);
    entry.number("stretch_ratio", control.stretch_ratio);
    using Filter = Control::MouseFilter;
    entry.choice("mouse_filter", control.mouse_filter,
                 {std::pair{"stop", Filter::STOP}, std::pair{"pass", Filter::PASS},
                  std::pair{"ignore", Filter::IGNORE}});
    entry.color("modulate", control.modulate);
    entry.color("self_modulate", control.self_modulate);
    // A theme of its own that sets only the text scale: artwork drawn as text keeps
    // its size, whatever the screens' text size.
    float text_scale = 0.0f;
    // Zero stands for an absent key, and a zero or negative scale in the file is likewise passed
    // over without an error.
    entry.number("text_scale", text_scale);
    if (text_scale > 0.0f) {
        auto theme = std::make_shared<Theme>();
        theme->text_scale = text_scale;
        control.theme = std::move(theme);
    }
}

// Null means that the caller leaves its font override alone. A font that does not load is only
// printed, so the layout still opens with the fallback font; a "font" that is not a text does fail
// the entry.
std::shared_ptr<Font> read_font(Entry& entry) {
    std::string path;
    entry.text("font", path);
    if (path.empty()) return nullptr;
    auto font = Font::load_file(AssetRoot::resolve(path));
    if (!font)
        std::printf("ui: the font %s does not load; the theme's font serves\n", path.c_str());
    return font;
}

std::shared_ptr<const StyleBox> read_style(Entry& entry, const char* key) {
    const json* value = entry.take(key);
    if (!value) return nullptr;
    if (!value->is_object()) {
        entry.fail(std::string("\"") + key + "\" is not a styled box");
        return nullptr;
    }
    // The box gets an entry of its own, so its keys are checked apart from those of the control
    // around it.
    Entry box_entry(*value, entry.path());
    // Properties left out keep the defaults of a new StyleBox; nothing is taken over from the
    // theme's box.
    auto box = std::make_shared<StyleBox>();
    box_entry.color("bg_color", box->bg_color);
    box_entry.boolean("draw_center", box->draw_center);
    box_entry.sides("border_width", box->border_width);
    box_entry.color("border_color", box->border_color);
    box_entry.number("corner_radius", box->corner_radius);
    box_entry.sides("content_margin", box->content_margin);
    box_entry.color("shadow_color", box->shadow_color);
    box_entry.number("shadow_size", box->shadow_size);
    box_entry.unknown_keys();
    // The inner problem is passed on under the outer key, as in "style": "corner_radius" is not a
    // number. The box is still returned, but build() then fails on the entry.
    if (box_entry.problem()) entry.fail(std::string("\"") + key + "\": " + *box_entry.problem());
    return box;
}

void read_text_alignment(Entry& entry, Label& label) {
    entry.choice("horizontal_alignment", label.horizontal_alignment,
                 {std::pair{"left", HorizontalAlignment::LEFT},
                  std::pair{"center", HorizontalAlignment::CENTER},
                  std::pair{"right", HorizontalAlignment::RIGHT}});
    entry.choice(
        "vertical_alignment", label.vertical_alignment,
        {std::pair{"top", VerticalAlignment::TOP}, std::pair{"center", VerticalAlignment::CENTER},
         std::pair{"bottom", VerticalAlignment::BOTTOM}});
}

void read_label(Entry& entry, Label& label) {
    // Starts from the current text, so a root label whose entry has no "text" keeps its own.
    std::string text = label.text();
    entry.text("text", text);
    label.set_text(text);
    entry.integer("font_size", label.font_size_override);
    // Presence is asked first because the override is optional: setting it without the key would
    // hide the theme's colour behind plain white.
    if (entry.take("font_color")) {
        glm::vec4 color(1.0f);
        entry.color("font_color", color);
        label.font_color_override = color;
    }
    if (auto font = read_font(entry)) label.font_override = font;
    read_text_alignment(entry, label);
}

void read_button(Entry& entry, Button& button) {
    std::string text = button.text();
    entry.text("text", text);
    button.set_text(text);
    entry.integer("font_size", button.font_size_override);
    entry.boolean("disabled", button.disabled);
    if (auto font = read_font(entry)) button.font_override = font;
}

void read_box(Entry& entry, BoxContainer& box) {
    // The negative start marks an absent key, so the box keeps its own separation; 0 is a real
    // setting and is applied.
    float separation = -1.0f;
    entry.number("separation", separation);
    if (separation >= 0.0f) box.separation = separation;
    using Alignment = BoxContainer::Alignment;
    entry.choice("alignment", box.alignment,
                 {std::pair{"begin", Alignment::BEGIN}, std::pair{"center", Alignment::CENTER},
                  std::pair{"end", Alignment::END}});
}

// The range and step come before the value, because the value is snapped and clamped against them.
// Read first, a value of 250 meant for a max_value of 300 would be cut to the default maximum of
// 100.
void read_slider(Entry& entry, HSlider& slider) {
    entry.number("min_value", slider.min_value);
    entry.number("max_value", slider.max_value);
    entry.number("step", slider.step);
    double value = slider.value();
    entry.number("value", value);
    // Also runs when "value" is absent, which brings the old value into the new range: with a
    // min_value of 10, the initial 0 becomes 10. Loading emits no value_changed.
    slider.set_value_no_signal(value);
}

// What one type makes and reads; `read` gets the control as that type, or fails.
struct Kind {
    std::function<std::unique_ptr<Control>(std::string)> make;
    std::function<bool(Entry&, Control&)> read;
};

// Builds the table entry for T: `make` constructs a T by name, and `read` applies the shared
// properties before those of the type.
template <typename T, typename Read>
Kind kind(Read read) {
    return {[](std::string name) -> std::unique_ptr<Control> { return std::make_unique<T>(name); },
            [read](Entry& entry, Control& control) {
                // The cast accepts classes derived from T, so a screen that extends Panel can be
                // the root of a "Panel" layout. It can fail only for the root, as a child is made
                // by the same entry that reads it.
                auto* typed = dynamic_cast<T*>(&control);
                if (!typed) return false;
                read_control(entry, control);
                read(entry, *typed);
                return true;
            }};
}

// Looks a type name up exactly, including case; null when there is none. The table is built on the
// first call and lives on, so the returned pointer stays valid.
const Kind* find_kind(const std::string& type) {
    static const std::pair<const char*, Kind> kinds[] = {
        {"Control", kind<Control>([](Entry&, Control&) {})},
        {"Label", kind<Label>(read_label)},
        {"Button", kind<Button>(read_button)},
        {"Panel", kind<Panel>([](Entry& e, Panel& p) {
             if (auto box = read_style(e, "style")) p.style_override = box;
         })},
        {"PanelContainer", kind<PanelContainer>([](Entry& e, PanelContainer& p) {
             if (auto box = read_style(e, "style")) p.style_override = box;
         })},
        {"ColorRect", kind<ColorRect>([](Entry& e, ColorRect& r) { e.color("color", r.color); })},
        {"TextureRect",
         kind<TextureRect>([](Entry& e, TextureRect& t) { e.boolean("expand", t.expand); })},
        {"HSlider", kind<HSlider>(read_slider)},
        {"VBoxContainer", kind<VBoxContainer>(read_box)},
        {"HBoxContainer", kind<HBoxContainer>(read_box)},
        {"CenterContainer", kind<CenterContainer>([](Entry&, CenterContainer&) {})},
        {"ScrollContainer", kind<ScrollContainer>([](Entry& e, ScrollContainer& s) {
             e.number("view_reserve", s.view_reserve);
             e.number("text_reserve", s.text_reserve);
         })},
        {"MarginContainer", kind<MarginContainer>([](Entry& e, MarginContainer& m) {
             Sides sides;
             // Assigned only when the key is there; otherwise the container keeps its margins.
             if (e.take("margins")) {
                 e.sides("margins", sides);
                 m.margins = sides;
             }
         })},
    };
    for (const auto& [name, kind] : kinds) {
        if (type == name) return &kind;
    }
    return nullptr;
}

// Reads `value` into `control` and makes its children; the first problem, if any.
std::optional<std::string> build(const json& value, Control& control, const std::string& path) {
    // Works in a fixed order: find the type, apply the properties, reject leftovers, then make the
    // children. An entry with a problem therefore gets no children.
    if (!value.is_object()) return path + ": an entry is not a JSON object";
    Entry entry(value, path);
    std::string type;
    entry.text("type", type);
    // Taken only to count as known. A child was already named when it was made, and the root keeps
    // the name it has.
    entry.take("name");
    const Kind* kind = find_kind(type);
    if (!kind) return path + ": unknown type \"" + type + "\"";
    if (!kind->read(entry, control)) {
        return path + ": the layout's root is a " + type + ", which this screen is not";
    }
    // Fetched before unknown_keys(), which would otherwise report "children" as unknown.
    const json* children = entry.take("children");
    entry.unknown_keys();
    if (entry.problem()) return path + ": " + *entry.problem();
    if (!children) return std::nullopt;
    if (!children->is_array()) return path + ": \"children\" is not a list";
    // Children are added in file order, which also decides what lies on top: a pointer event picks
    // a later child over an earlier one.
    for (const json& child : *children) {
        if (!child.is_object()) return path + ": a child is not a JSON object";
        const auto name = child.find("name");
        if (name == child.end() || !name->is_string() || name->get<std::string>().empty()) {
            return path + ": a child has no \"name\"";
        }
        // The child's type is needed here to construct it, before its own build() reads the entry.
        // A missing type or one that is not a text becomes an empty name, which the table does not
        // hold.
        const auto type_value = child.find("type");
        const std::string child_type = type_value != child.end() && type_value->is_string()
                                           ? type_value->get<std::string>()
                                           : std::string();
        const Kind* child_kind = find_kind(child_type);
        // Paths grow by one name per level, as in Menu/Buttons/Start, so a message points at the
        // exact entry.
        const std::string child_path = path + "/" + name->get<std::string>();
        if (!child_kind) return child_path + ": unknown type \"" + child_type + "\"";
        // Asked before add_child, as afterwards the new child would itself be found under the
        // name.
        if (control.find_child(name->get<std::string>())) {
            return child_path + ": two children share this name";
        }
        // The parent takes ownership and the reference serves for reading. The child is thus
        // already in the tree while its properties are applied.
        Control& made = control.add_child(child_kind->make(name->get<std::string>()));
        if (auto problem = build(child, made, child_path)) return problem;
    }
    return std::nullopt;
}

// Two controls marked unique with one name would make find_unique ambiguous.
std::optional<std::string> check_unique_names(const Control& root) {
    // One set serves the whole tree, so the same unique name is refused even under different
    // parents. The root's own name is not entered.
    std::set<std::string> seen;
    std::optional<std::string> problem;
    // A std::function because a plain lambda cannot call itself by name. The loop condition stops
    // every level once a problem is set.
    const std::function<void(const Node&)> visit = [&](const Node& node) {
        for (std::size_t i = 0; i < node.child_count() && !problem; ++i) {
            const auto* control = dynamic_cast<const Control*>(node.child(i));
            // A child that is not a control is skipped together with everything below it.
            if (!control) continue;
            if (control->unique_name && !seen.insert(control->name()).second) {
                problem = "two widgets share the unique name \"" + control->name() + "\"";
            }
            visit(*control);
        }
    };
    visit(root);
    return problem;
}

}  // namespace

std::optional<std::string> LayoutFile::load(std::string_view asset_path, Control& root) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream file(AssetRoot::resolve(asset_path), std::ios::binary);
    if (!file) return std::string(asset_path) + ": the layout file is missing";
    std::stringstream text;
    text << file.rdbuf();
    return load_text(text.str(), asset_path, root);
}

std::optional<std::string> LayoutFile::load_text(std::string_view text, std::string_view file_name,
                                                 Control& root) {
    // With exceptions turned off, broken JSON gives a discarded value, which becomes an ordinary
    // error string like the others.
    const json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::string(file_name) + ": the layout is not valid JSON";
    const std::string prefix = std::string(file_name) + ": ";
    // Only an object is searched for a name. Other JSON, such as a list, falls back to the root's
    // name here and is then refused by build().
    const auto name = value.is_object() ? value.find("name") : value.end();
    const std::string root_path =
        name != value.end() && name->is_string() ? name->get<std::string>() : root.name();
    if (auto problem = build(value, root, root_path)) return prefix + *problem;
    // Runs last because it needs the finished tree: the clash can be between controls in different
    // branches.
    if (auto problem = check_unique_names(root)) return prefix + *problem;
    return std::nullopt;
}
