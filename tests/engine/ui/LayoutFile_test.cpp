/*
 * Checks building controls from JSON text and finding them again. The loader fills a root that the
 * caller already has and returns nothing on success or a one-line message; LayoutWidgets then
 * looks below that root by path or unique name and keeps the first problem it meets. The tests
 * take one good layout through properties, theme text scale and failed lookups, then run a table
 * of broken layouts against the exact message for each.
 */
#include "engine/ui/LayoutFile.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutWidgets.h"
#include "engine/ui/MarginContainer.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Theme.h"
#include "engine/ui/VBoxContainer.h"
#include "support/CaseName.h"

namespace {

// Several tests share this text and rely on its names and numbers. Score is not marked unique and
// is found by its path, while Slot and Pause are found by name alone, wherever they sit.
constexpr const char* SCORE_LAYOUT = R"({
  "type": "Control", "name": "HUD", "preset": "full_rect", "mouse_filter": "ignore",
  "children": [
    {"type": "MarginContainer", "name": "Top", "anchors": [0, 0, 1, 0], "offsets": [0, 0, 0, 100],
     "margins": [20, 10, 20, 10], "mouse_filter": "ignore",
     "children": [
       {"type": "Label", "name": "Score", "text": "0", "font_size": 48,
        "font_color": [1, 0.8, 0.2], "horizontal_alignment": "center"}
     ]},
    {"type": "VBoxContainer", "name": "Side", "separation": 6,
     "children": [
       {"type": "Panel", "name": "Slot", "unique": true, "min_size": [40, 40],
        "style": {"bg_color": [1, 1, 1, 1], "corner_radius": 8, "border_width": [1, 2, 3, 4]}},
       {"type": "Button", "name": "Pause", "unique": true, "text": "II", "disabled": true}
     ]}
  ]
})";

struct LayoutTest : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    // The loader fills this control and does not replace it, so its kind has to match the type of
    // the layout's root.
    Control& root = tree.root().create_child<CanvasLayer>("UI").create_child<Control>("HUD");

    // The short side is 720, so the layer's scale is 1 and the layout's numbers equal window
    // pixels.
    LayoutTest() { tree.input().set_view_size({1280.0f, 720.0f}); }
};

TEST_F(LayoutTest, BuildsTheTreeWithItsPropertiesAndFindsWidgetsByPathAndUniqueName) {
    ASSERT_EQ(LayoutFile::load_text(SCORE_LAYOUT, "HUD.json", root), std::nullopt);
    EXPECT_EQ(root.get_global_rect(), (Rect2{{0, 0}, {1280, 720}}));
    EXPECT_EQ(root.mouse_filter, Control::MouseFilter::IGNORE);

    LayoutWidgets widgets(root, "HUD.json");
    auto* score = widgets.by_path<Label>("Top/Score");
    auto* slot = widgets.by_unique_name<Panel>("Slot");
    auto* pause = widgets.by_unique_name<Button>("Pause");
    // Stops the test before the pointers are used, since a failed lookup gives null and notes an
    // error.
    ASSERT_EQ(widgets.error(), std::nullopt);
    EXPECT_EQ(score->text(), "0");
    EXPECT_EQ(score->font_size(), 48.0f);
    // The layout lists three numbers for the colour; the alpha left out becomes 1.
    EXPECT_EQ(score->font_color(), glm::vec4(1.0f, 0.8f, 0.2f, 1.0f));
    EXPECT_EQ(score->horizontal_alignment, HorizontalAlignment::CENTER);
    EXPECT_EQ(slot->custom_minimum_size, glm::vec2(40.0f, 40.0f));
    EXPECT_EQ(slot->style_override->border_width, (Sides{1, 2, 3, 4}));
    EXPECT_TRUE(pause->disabled);
    EXPECT_EQ(pause->text(), "II");
    auto* top = widgets.by_path<MarginContainer>("Top");
    // The anchors stretch it across the width but tie both its top and bottom to the upper edge,
    // so the bottom offset of 100 is its height.
    EXPECT_EQ(top->get_global_rect(), (Rect2{{0, 0}, {1280, 100}}));
    EXPECT_EQ(top->get_margins(), (Sides{20, 10, 20, 10}));
    EXPECT_EQ(widgets.by_path<VBoxContainer>("Side")->separation, 6.0f);
}

TEST_F(LayoutTest, AThemesTextScaleMultipliesEveryFontSizeUnderItAndTheNearestOneCounts) {
    ASSERT_EQ(LayoutFile::load_text(SCORE_LAYOUT, "HUD.json", root), std::nullopt);
    auto* score = root.get_node_as<Label>("Top/Score");
    auto* pause = root.get_node_as<Button>("Side/Pause");
    auto theme = std::make_shared<Theme>();
    theme->default_font_size = 20;
    theme->button.font_size = 30;
    root.theme = theme;
    // The 48 from the layout wins over the theme. Pause has no size in the layout, so it takes the
    // theme's button size of 30 and not the default 20.
    EXPECT_EQ(score->font_size(), 48.0f);
    EXPECT_EQ(pause->font_size(), 30.0f);

    // The root shares this theme object, so the change counts without setting the theme again: 48
    // * 1.5 = 72 and 30 * 1.5 = 45.
    theme->text_scale = 1.5f;
    EXPECT_EQ(score->font_size(), 72.0f) << "a size the layout sets";
    EXPECT_EQ(pause->font_size(), 45.0f) << "the theme's button size";
    pause->font_size_override = 10;
    // An override replaces the size but is still scaled: 10 * 1.5.
    EXPECT_EQ(pause->font_size(), 15.0f);
    auto& note = root.create_child<Label>("Note", "x");
    EXPECT_EQ(note.font_size(), 30.0f) << "the theme's default size";

    // A theme below that sets its own scale wins; one that leaves it unset does not.
    auto side = std::make_shared<Theme>();
    root.get_node_as<Control>("Side")->theme = side;
    // The nearer theme has no scale of its own yet, so the root's 1.5 still applies.
    EXPECT_EQ(pause->font_size(), 15.0f);
    side->text_scale = 1.2f;
    // The nearer scale replaces the outer one and does not multiply it: 10 * 1.2 = 12, not 18.
    EXPECT_FLOAT_EQ(pause->font_size(), 12.0f);
}

TEST_F(LayoutTest, AMissingOrMistypedWidgetIsOneLineNamingFileAndWidget) {
    ASSERT_EQ(LayoutFile::load_text(SCORE_LAYOUT, "HUD.json", root), std::nullopt);
    LayoutWidgets missing(root, "scenes/ui/HUD.json");
    // Slot exists but is a Panel, so asking for it as a Label gives null, with a message of its
    // own kind.
    EXPECT_EQ(missing.by_unique_name<Label>("Slot"), nullptr);
    EXPECT_EQ(missing.error(),
              "scenes/ui/HUD.json: widget \"Slot\" (by unique name) is of the wrong kind");
    // A new object is needed here, as the one above would go on reporting its first error.
    LayoutWidgets absent(root, "scenes/ui/HUD.json");
    absent.by_path<Label>("Top/Record");
    absent.by_unique_name<Label>("CoinCount");  // the first problem is the one kept
    EXPECT_EQ(absent.error(), "scenes/ui/HUD.json: widget \"Top/Record\" (at path) is missing");
    LayoutWidgets optional(root, "HUD.json");
    // An optional widget that is missing gives null but leaves no error behind.
    EXPECT_EQ(optional.optional_unique<Label>("Record"), nullptr);
    EXPECT_EQ(optional.error(), std::nullopt);
}

struct BadLayout : NamedCase<BadLayout> {
    const char* text;
    // The expected text without the file name, which the test puts in front.
    const char* message;
};

class BrokenLayouts : public ::testing::TestWithParam<BadLayout> {};

TEST_P(BrokenLayouts, AreRefusedWithTheFileAndTheEntry) {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Input input{tree};
    Control& root = tree.root().create_child<Control>("HUD");
    const auto error = LayoutFile::load_text(GetParam().text, "scenes/ui/HUD.json", root);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, std::string("scenes/ui/HUD.json: ") + GetParam().message);
    EXPECT_EQ(error->find('\n'), std::string::npos);
}

// A message gives the path of names down to the faulty entry, such as HUD/S. A child without a
// name is reported under its parent, and a shared unique name has no path, as two widgets are
// involved. Those two sit at different depths, so unique names must differ across the whole layout
// and not just among siblings.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BrokenLayouts,
    ::testing::Values(
        BadLayout{"NotJson", R"({"type": "Control", )", "the layout is not valid JSON"},
        BadLayout{"RootOfAnotherKind", R"({"type": "Label", "name": "HUD"})",
                  "HUD: the layout's root is a Label, which this screen is not"},
        BadLayout{
            "UnknownType",
            R"({"type": "Control", "name": "HUD", "children": [{"type": "Spinner", "name": "S"}]})",
            "HUD/S: unknown type \"Spinner\""},
        BadLayout{
            "MisspelledProperty",
            R"({"type": "Control", "name": "HUD", "children": [{"type": "Label", "name": "Score", "txt": "0"}]})",
            "HUD/Score: unknown property \"txt\""},
        BadLayout{
            "WrongValueType",
            R"({"type": "Control", "name": "HUD", "children": [{"type": "Label", "name": "Score", "font_size": "big"}]})",
            "HUD/Score: \"font_size\" is not a whole number"},
        BadLayout{"ShortAnchorList", R"({"type": "Control", "name": "HUD", "anchors": [0, 0, 1]})",
                  "HUD: \"anchors\" is not a list of 4 numbers"},
        BadLayout{"ChildWithoutName",
                  R"({"type": "Control", "name": "HUD", "children": [{"type": "Label"}]})",
                  "HUD: a child has no \"name\""},
        BadLayout{"UnknownChoice", R"({"type": "Control", "name": "HUD", "mouse_filter": "eat"})",
                  "HUD: \"mouse_filter\" is not one of \"stop\", \"pass\", \"ignore\""},
        BadLayout{"TwoUniqueWidgetsOfOneName",
                  R"({"type": "Control", "name": "HUD", "children": [
                      {"type": "Label", "name": "A", "unique": true, "children": [
                        {"type": "Label", "name": "FPS", "unique": true}]},
                      {"type": "Label", "name": "FPS", "unique": true}]})",
                  "two widgets share the unique name \"FPS\""}),
    CaseName());

TEST(LayoutFile, AMissingFileIsNamed) {
    // A bare control outside any tree is enough as the root here. Unlike the tests above, this one
    // goes through load, which takes a path, and the message begins with that path as given.
    Control root("HUD");
    EXPECT_EQ(LayoutFile::load("scenes/ui/NoSuchLayout.json", root),
              "scenes/ui/NoSuchLayout.json: the layout file is missing");
}

}  // namespace
