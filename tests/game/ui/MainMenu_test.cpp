/*
 * Drives the main menu with its shop and settings panels by simulated mouse input in a running
 * game, then compares the shown text with the global settings, the saved file and the sounds
 * played. A typical test sets the global state first, opens a panel with a click and finds its
 * rows by index. A press can replace the rows, so they are looked up again after it, while the
 * panel's title label stays. The layout tests build their own game over a temporary asset folder,
 * because the layout has to be changed before the game loads it.
 */
#include "game/ui/MainMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/audio/Mixer.h"
#include "engine/input/InputEventMouseWheel.h"
#include "engine/platform/ConfigFile.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/HSlider.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollContainer.h"
#include "engine/ui/VBoxContainer.h"
#include "game/FloorShade.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/TrackGenerator.h"
#include "game/TrackSegment.h"
#include "game/ui/HUD.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SkinManager.h"
#include "support/CaseName.h"
#include "support/FileUtil.h"
#include "support/HeadlessScene.h"
#include "support/HeardSounds.h"
#include "support/SyntheticInput.h"
#include "support/TempDir.h"

namespace {

// The menu of the main scene on a portrait phone's view (one UI pixel per pixel),
// pressed with the mouse through the same path as the player's.
struct MenuFixture : ::testing::Test {
    // The order of these members matters: the input needs the scene's tree, the game is added to
    // the scene's root, and `menu` refers to an object reached through the game.
    HeadlessScene scene;
    SyntheticInput input{scene.tree, {720.0f, 1280.0f}};
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    MainMenu& menu = *game.main_menu;

    MenuFixture() { enter_menu(); }

    void enter_menu() {
        game.go_to_menu();
        // Clicks are aimed at laid-out rectangles, so a frame has to run before the first one.
        scene.run_frame();
    }
    // A left click in the middle of `control`, then a frame for the new layout.
    void click(const Control& control) {
        input.click(control);
        scene.run_frame();
    }
    // The rows of the open panel (rows being freed are gone after the frame).
    std::vector<Control*> rows() const {
        // Keeps the order of the children, on which the lookups by index rest; a child that is not
        // a Control is left out.
        std::vector<Control*> list;
        VBoxContainer& box = *menu.overlay_list();
        for (std::size_t i = 0; i < box.child_count(); ++i) {
            auto* row = dynamic_cast<Control*>(box.child(i));
            if (row && !row->is_queued_for_deletion()) list.push_back(row);
        }
        return list;
    }
    // The action button of a skin's row, found by the row's place in the catalogue.
    Button& shop_button_of(std::string_view skin_id) const {
        // The search stops at the last entry even when no id matches, so an unknown id is reported
        // by the check below and does not lead to an index past the end.
        std::size_t index = 0;
        while (index + 1 < SkinManager::SKINS.size() && SkinManager::SKINS[index].id != skin_id)
            ++index;
        EXPECT_EQ(SkinManager::SKINS[index].id, skin_id);
        return *rows().at(index)->get_node_as<Button>("Action");
    }
    // A row's button: the row itself, or the toggle beside a sound row's slider.
    Button& settings_button(std::size_t index) const {
        // at() throws for a row out of range, and the cast to a reference throws if the row is no
        // button, so a wrong index ends the test instead of going on with a null pointer.
        Control& row = *rows().at(index);
        if (auto* toggle = row.get_node_as<Button>("Toggle")) return *toggle;
        return dynamic_cast<Button&>(row);
    }
    // Where the grabber's centre stands for a value of `slider`.
    static glm::vec2 grabber_at(const HSlider& slider, double value) {
        // The centre travels the slider's width less one grabber, starting half a grabber in. On a
        // slider 330 pixels wide from 0 to 100, the value 50 stands at 15 + 0.5 * 300 = 165 from
        // the left edge. A value outside the range gives a point beyond the end, which the volume
        // test uses to drag past zero.
        const Rect2 rect = slider.get_global_rect();
        const float grabber = 30.0f;
        const double share = (value - slider.min_value) / (slider.max_value - slider.min_value);
        return {
            rect.position.x + grabber * 0.5f + static_cast<float>(share) * (rect.size.x - grabber),
            rect.position.y + rect.size.y * 0.5f};
    }
    // Loads the file afresh at each call, so a check sees what has been written to disk and not
    // what the global state holds.
    static ConfigFile saved() {
        ConfigFile file;
        file.load(Global::default_save_path());
        return file;
    }
};

std::string text_of(const Label* label) {
    return label ? label->text() : "(none)";
}

}  // namespace

TEST_F(MenuFixture, TheLayoutHoldsEveryWidgetAndTheOverlayStartsHidden) {
    EXPECT_NE(menu.start_button(), nullptr);
    EXPECT_NE(menu.shop_button(), nullptr);
    EXPECT_NE(menu.settings_button(), nullptr);
    EXPECT_NE(menu.back_button(), nullptr);
    EXPECT_NE(menu.overlay_title(), nullptr);
    EXPECT_NE(menu.overlay_body(), nullptr);
    EXPECT_NE(menu.overlay_list(), nullptr);
    EXPECT_NE(menu.record(), nullptr);
    ASSERT_NE(menu.overlay(), nullptr);
    EXPECT_EQ(menu.overlay()->parent(), &menu);
    EXPECT_FALSE(menu.overlay()->visible());
    EXPECT_TRUE(menu.visible());
}

struct ShopRowCase {
    const char* skin;
    const char* text;
    bool enabled;
};

void PrintTo(const ShopRowCase& row, std::ostream* out) {
    *out << row.skin;
}

class ShopRows : public MenuFixture, public ::testing::WithParamInterface<ShopRowCase> {};

TEST_P(ShopRows, ForAPurseOf100Coins) {
    // Set before the shop is opened, because the rows and the purse line are filled in when it
    // opens.
    global().coins = 100;
    click(*menu.shop_button());
    ASSERT_EQ(rows().size(), SkinManager::SKINS.size());
    EXPECT_EQ(text_of(menu.overlay_title()), "فروشگاه");
    EXPECT_EQ(text_of(menu.overlay_body()), "سکه\u200Cهای تو: 100");
    const Button& action = shop_button_of(GetParam().skin);
    EXPECT_EQ(action.text(), GetParam().text);
    EXPECT_EQ(!action.disabled, GetParam().enabled);
}

// With 100 coins the active skin cannot be chosen again, 60 can be paid, and 110 and 1500 cannot,
// though their buttons still show the price.
INSTANTIATE_TEST_SUITE_P(Skins, ShopRows,
                         ::testing::Values(ShopRowCase{"neon", "انتخاب\u200Cشده", false},
                                           ShopRowCase{"ruby", "خرید — 60", true},
                                           ShopRowCase{"sky", "خرید — 110", false},
                                           ShopRowCase{"purple", "خرید — 1500", false}),
                         [](const auto& info) { return std::string(info.param.skin); });

TEST_F(MenuFixture, EachShopRowShowsTheSkinsColourAndName) {
    click(*menu.shop_button());
    const std::vector<Control*> list = rows();
    ASSERT_EQ(list.size(), SkinManager::SKINS.size());
    // Rows and catalogue are matched by index, so this also holds the shop to the catalogue's
    // order.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Skin& skin = SkinManager::SKINS[i];
        SCOPED_TRACE(std::string(skin.id));
        const auto* swatch = list[i]->get_node_as<Panel>("Swatch");
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->style_box()->bg_color, skin.color);
        EXPECT_EQ(text_of(list[i]->get_node_as<Label>("Name")), skin.name);
    }
}

TEST_F(MenuFixture, BuyingThe60CoinSkinSelectsItPlaysTheCoinAndRebuildsTheShop) {
    global().coins = 100;
    click(*menu.shop_button());
    // Listens only from here on, so a sound made by opening the shop stays out of the list.
    const HeardSounds heard;
    click(shop_button_of("ruby"));

    // 100 - 60 = 40, checked in memory here and in the file below, where the fallback of -1 would
    // give a missing key away.
    EXPECT_EQ(global().coins, 40);
    EXPECT_EQ(global().active_skin, "ruby");
    EXPECT_EQ(heard.names(), std::vector<std::string>{"coin"}) << "a purchase plays no click";
    EXPECT_EQ(saved().get_int("progress", "coins", -1), 40);
    EXPECT_EQ(saved().get_text("progress", "active_skin"), "ruby");
    ASSERT_EQ(rows().size(), SkinManager::SKINS.size()) << "the old rows are gone";
    EXPECT_EQ(text_of(menu.overlay_body()), "سکه\u200Cهای تو: 40");
    EXPECT_EQ(shop_button_of("ruby").text(), "انتخاب\u200Cشده");
    EXPECT_TRUE(shop_button_of("ruby").disabled);
    // The skin that was active before the purchase is still owned, so it is offered for selection
    // and not for a price.
    EXPECT_EQ(shop_button_of("neon").text(), "انتخاب");
    EXPECT_FALSE(shop_button_of("neon").disabled);
}

TEST_F(MenuFixture, AFailedPurchaseChangesNothingAndPlaysNothing) {
    global().coins = 100;
    click(*menu.shop_button());
    // Enabled when the shop opened; the purse has shrunk since.
    global().coins = 50;
    const HeardSounds heard;
    // The price of 60 is above the 50 left, so the press itself has to refuse the purchase
    // although the button was enabled. The panel is refreshed all the same, which is why it then
    // shows 50 and a disabled button.
    click(shop_button_of("ruby"));
    EXPECT_EQ(global().coins, 50);
    EXPECT_EQ(global().active_skin, "neon");
    EXPECT_TRUE(heard.names().empty());
    EXPECT_EQ(text_of(menu.overlay_body()), "سکه\u200Cهای تو: 50");
    EXPECT_TRUE(shop_button_of("ruby").disabled);
}

TEST_F(MenuFixture, TheFreeSkinIsAlwaysOwnedAndSelectedWithAClick) {
    // "neon" is not in the owned list here, so its button shows whether a free skin counts as
    // owned without an entry.
    global().owned_skins = {"ruby"};
    global().active_skin = "ruby";
    click(*menu.shop_button());
    Button& neon = shop_button_of("neon");
    EXPECT_EQ(neon.text(), "انتخاب");
    EXPECT_FALSE(neon.disabled);

    const HeardSounds heard;
    click(neon);
    EXPECT_EQ(global().active_skin, "neon");
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});
    // Looked up again and not read through `neon`, since a press can replace the rows and leave
    // that reference to a freed button.
    EXPECT_EQ(shop_button_of("neon").text(), "انتخاب\u200Cشده");
    EXPECT_EQ(shop_button_of("ruby").text(), "انتخاب");
}

// `name` is also the setting's key in the saved file, and `setting` points to the matching flag.
// `on_text` is the row's text while the flag is false and `off_text` while it is true. For music
// the flag means muted, so the row first reads "on"; for reduced motion the flag is the feature
// itself, so the row first reads "off".
struct ToggleRowCase : NamedCase<ToggleRowCase> {
    std::size_t row;
    bool Global::*setting;
    const char* on_text;
    const char* off_text;
};

class SettingToggle : public MenuFixture, public ::testing::WithParamInterface<ToggleRowCase> {};

TEST_P(SettingToggle, ShowsTheStateAndAPressFlipsItSavesAndRebuilds) {
    const ToggleRowCase& c = GetParam();
    click(*menu.settings_button());
    EXPECT_EQ(text_of(menu.overlay_title()), "تنظیمات");
    EXPECT_EQ(text_of(menu.overlay_body()), "صدا و روش کنترل توپ");
    EXPECT_EQ(settings_button(c.row).text(), c.on_text);

    const HeardSounds heard;
    click(settings_button(c.row));
    EXPECT_TRUE(global().*c.setting);
    // The fallback is false, so a true here can only come from the file.
    EXPECT_TRUE(saved().get_bool("settings", c.name, false));
    EXPECT_EQ(settings_button(c.row).text(), c.off_text);
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});

    click(settings_button(c.row));
    EXPECT_FALSE(global().*c.setting);
    EXPECT_EQ(settings_button(c.row).text(), c.on_text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingToggle,
    ::testing::Values(ToggleRowCase{"music_muted", 0, &Global::music_muted, "موسیقی: روشن",
                                    "موسیقی: خاموش"},
                      ToggleRowCase{"sfx_muted", 1, &Global::sfx_muted, "جلوه\u200Cهای صوتی: روشن",
                                    "جلوه\u200Cهای صوتی: خاموش"},
                      ToggleRowCase{"reduced_motion", 5, &Global::reduced_motion,
                                    "کاهش حرکت: خاموش", "کاهش حرکت: روشن"},
                      ToggleRowCase{"high_contrast", 7, &Global::high_contrast,
                                    "کنتراست بالا: خاموش", "کنتراست بالا: روشن"}),
    CaseName());

TEST_F(MenuFixture, AControlModeOtherThanDragShowsTiltAndAPressSetsDrag) {
    // Neither of the two modes the row switches between, so it stands for a value other than
    // "drag". From there the first press has to lead to "drag" and the second to "gyro".
    global().control_mode = "joystick";
    click(*menu.settings_button());
    EXPECT_EQ(settings_button(2).text(), "کنترل: ژیروسکوپ");

    click(settings_button(2));
    EXPECT_EQ(global().control_mode, "drag");
    EXPECT_EQ(saved().get_text("settings", "control_mode"), "drag");
    EXPECT_EQ(settings_button(2).text(), "کنترل: کشیدن (درگ)");

    click(settings_button(2));
    EXPECT_EQ(global().control_mode, "gyro");
}

TEST_F(MenuFixture, ASensitivitySliderSteersAtOnceAndSavesOnlyWhenTheDragEnds) {
    click(*menu.settings_button());
    const std::vector<Control*> list = rows();
    ASSERT_GE(list.size(), 5u);
    auto* label = list[3]->get_node_as<Label>("Value");
    auto* slider = list[3]->get_node_as<HSlider>("Slider");
    ASSERT_TRUE(label && slider);
    EXPECT_EQ(label->text(), "حساسیت درگ: 1.0");
    EXPECT_EQ(text_of(list[4]->get_node_as<Label>("Value")), "حساسیت ژیروسکوپ: 1.0");

    const auto at = [&](double value) { return grabber_at(*slider, value); };
    // Pressing where the grabber already stands must leave the value alone; only the moves after
    // it may change the setting.
    input.mouse_button(true, at(1.0));
    EXPECT_DOUBLE_EQ(global().drag_sensitivity, 1.0);
    input.mouse_move(at(1.15));
    input.mouse_move(at(1.3));
    // Compared exactly: a pixel position turns into a value merely close to 1.3, so the slider has
    // to snap it to a step before it is stored.
    EXPECT_EQ(global().drag_sensitivity, 1.3);
    EXPECT_EQ(label->text(), "حساسیت درگ: 1.3");
    // The fallback of 0.0 differs from the expected 1.0, so this reads a value that was in the
    // file before the drag.
    EXPECT_DOUBLE_EQ(saved().get_real("settings", "drag_sensitivity", 0.0), 1.0)
        << "nothing is written while the drag goes on";

    input.mouse_button(false, at(1.3));
    EXPECT_EQ(saved().get_real("settings", "drag_sensitivity", 0.0), 1.3);
    EXPECT_DOUBLE_EQ(global().gyro_sensitivity, 1.0);
}

// `name` is the key in the saved settings, `level` points to the field that holds the percentage,
// and `bus` names the mixer bus that the level drives.
struct VolumeRowCase : NamedCase<VolumeRowCase> {
    std::size_t row;
    int Global::*level;
    const char* bus;
};

class VolumeSlider : public MenuFixture, public ::testing::WithParamInterface<VolumeRowCase> {};

TEST_P(VolumeSlider, BesideItsToggleSetsTheBusAtOnceAndSavesWhenTheDragEnds) {
    const VolumeRowCase& c = GetParam();
    click(*menu.settings_button());
    Control& row = *rows().at(c.row);
    auto* slider = row.get_node_as<HSlider>("Volume/Slider");
    auto* label = row.get_node_as<Label>("Volume/Value");
    ASSERT_TRUE(slider && label);
    EXPECT_EQ(slider->value(), 100.0) << "a file without the key plays at full level";
    EXPECT_EQ(label->text(), "100%");
    const Rect2 toggle = settings_button(c.row).get_global_rect();
    // Half a pixel of slack allows for edges that fall between whole pixels.
    EXPECT_GT(slider->get_global_rect().position.x, toggle.end().x - 0.5f) << "beside the toggle";

    Mixer& mixer = audio_manager().mixer();
    const Mixer::BusId bus = mixer.bus_index(c.bus);
    input.mouse_button(true, grabber_at(*slider, 100.0));
    input.mouse_move(grabber_at(*slider, 70.0));
    input.mouse_move(grabber_at(*slider, 50.0));
    EXPECT_EQ(global().*c.level, 50);
    EXPECT_EQ(label->text(), "50%");
    // The gain is not the plain share: a level of 50 gives 0.25, which fits the square of 0.5.
    EXPECT_FLOAT_EQ(mixer.bus_volume(bus), 0.25f);
    // Asked by key and not by value, since the level of 100 shown at first came from the default
    // and has no entry in the file.
    EXPECT_FALSE(saved().has_key("settings", c.name))
        << "nothing is written while the drag goes on";

    input.mouse_button(false, grabber_at(*slider, 50.0));
    EXPECT_EQ(saved().get_int("settings", c.name, -1), 50);

    // All the way down is silence, and the bus stays unmuted: the toggle keeps its own state.
    input.mouse_button(true, grabber_at(*slider, 50.0));
    // The value -20 lies a fifth of the travel beyond the left end, so the level has to stop at 0
    // and not go negative.
    input.mouse_move(grabber_at(*slider, -20.0));
    input.mouse_button(false, grabber_at(*slider, -20.0));
    EXPECT_EQ(saved().get_int("settings", c.name, -1), 0);
    EXPECT_FLOAT_EQ(mixer.bus_volume(bus), 0.0f);
    EXPECT_FALSE(mixer.is_bus_mute(bus));

    // A toggle's rebuild shows the level as it stands.
    click(settings_button(c.row));
    // Fetched through rows() again, because `slider` belongs to the row from before the press.
    EXPECT_EQ(rows().at(c.row)->get_node_as<HSlider>("Volume/Slider")->value(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VolumeSlider,
    ::testing::Values(VolumeRowCase{"music_volume", 0, &Global::music_volume, "Music"},
                      VolumeRowCase{"sfx_volume", 1, &Global::sfx_volume, "SFX"}),
    CaseName());

TEST_F(MenuFixture, TheTextSizeRowStepsThroughThreeSizesThatEveryScreenFollowsAtOnce) {
    click(*menu.settings_button());
    const Label& title = *menu.overlay_title();
    // Read before the first press, at scale 1.0, as the base for the sizes that follow.
    const float designed = title.font_size();
    // The fourth entry repeats the first, so three presses go through the sizes and back to the
    // start: i % 3 runs 0, 1, 2, 0.
    const struct {
        const char* text;
        float scale;
    } steps[] = {{"اندازهٔ متن: معمولی", 1.0f},
                 {"اندازهٔ متن: بزرگ", 1.2f},
                 {"اندازهٔ متن: خیلی بزرگ", 1.4f},
                 {"اندازهٔ متن: معمولی", 1.0f}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(settings_button(6).text(), steps[i].text);
        EXPECT_EQ(global().text_size, static_cast<int>(i % 3));
        EXPECT_FLOAT_EQ(title.font_size(), designed * steps[i].scale);
        // 26 is this label's size at scale 1.0; the second step must give 26 * 1.2 = 31.2.
        EXPECT_FLOAT_EQ(game.hud->get_node_as<Label>("Top/Record")->font_size(),
                        26.0f * steps[i].scale);
        EXPECT_FLOAT_EQ(game.hud->get_node_as<Label>("Top/Score")->font_size(), 64.0f)
            << "the big number keeps its size";
        if (i > 0) {
            EXPECT_EQ(saved().get_int("settings", "text_size", 0), static_cast<int>(i % 3));
        }
        // No press follows the last entry: it would move on to size 1 and write the key again
        // before the final check.
        if (i + 1 < std::size(steps)) click(settings_button(6));
    }
    // Returning to the default leaves no key behind, so the check at i = 3 above is met by its
    // fallback of 0.
    EXPECT_FALSE(saved().has_key("settings", "text_size")) << "the first size is the default";
}

TEST_F(MenuFixture, TheHighContrastRowGivesTheTrackItsLookAtOnce) {
    // Walks from the first track segment to its obstacle's shade at every call, so a material
    // replaced by the setting is seen too. It needs a track whose first segment holds an obstacle
    // while the menu is up.
    const auto shade_darkness = [&] {
        Obstacle& obstacle = *game.track_generator.segments().at(0)->obstacles[0];
        return obstacle.get_node_as<MeshInstance3D>("Shade")->material_override->albedo_color.a;
    };
    EXPECT_FLOAT_EQ(shade_darkness(), FloorShade::DARKNESS);
    click(*menu.settings_button());
    click(settings_button(7));
    EXPECT_TRUE(global().high_contrast);
    EXPECT_FLOAT_EQ(shade_darkness(), FloorShade::HIGH_CONTRAST_DARKNESS);
    click(settings_button(7));
    EXPECT_FLOAT_EQ(shade_darkness(), FloorShade::DARKNESS);
}

TEST_F(MenuFixture, BackClosesTheOverlayWithAClick) {
    click(*menu.shop_button());
    ASSERT_TRUE(menu.overlay()->visible());
    // Created after the shop was opened, so the one click expected below is the back button's.
    const HeardSounds heard;
    click(*menu.back_button());
    EXPECT_FALSE(menu.overlay()->visible());
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});
}

TEST_F(MenuFixture, StartClicksAndStartsARun) {
    const HeardSounds heard;
    click(*menu.start_button());
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
    EXPECT_FALSE(menu.visible());
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});
}

TEST_F(MenuFixture, ARecordSetInTheLastRunShowsOnReturn) {
    EXPECT_EQ(text_of(menu.record()), "بهترین رکورد: 0");
    // Lower than the coming score, so the run sets a new record. The score of 123.6 must then show
    // cut to 123; rounding would give 124.
    global().high_score = 10;
    game.start_endless();
    game._score = 123.6;
    game._on_player_died();
    game.go_to_menu();
    EXPECT_EQ(text_of(menu.record()), "بهترین رکورد: 123");
}

namespace {

// The real layout with one widget taken out.
std::string layout_without(const std::string& widget_entry) {
    // Renaming the widget keeps the layout valid JSON with the rest in its place, so only the
    // lookup by name fails. The entry has to match the file's spelling down to the space, and only
    // its first occurrence is changed.
    std::string text = read_text_file(std::filesystem::path(ZARVEL_SOURCE_ROOT) / MainMenu::LAYOUT);
    const std::size_t at = text.find(widget_entry);
    EXPECT_NE(at, std::string::npos) << widget_entry;
    if (at != std::string::npos) text.replace(at, widget_entry.size(), "\"name\": \"Renamed\"");
    return text;
}

struct MenuLayoutCase : NamedCase<MenuLayoutCase> {
    const char* entry;  // the widget's name entry in the layout, renamed away
    const char* error;  // empty: the menu works without it
};

// Not built on MenuFixture, whose members start a game before a test body could put another layout
// in place.
class MenuLayout : public ::testing::TestWithParam<MenuLayoutCase> {};

}  // namespace

TEST_P(MenuLayout, AMissingWidgetEndsTheStartUpWithOneLineUnlessItIsTheRecord) {
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "scenes/ui");
    // These two layouts are copied unchanged, so a start-up error can be traced to the menu's
    // layout, the only one altered.
    for (const char* layout : {"scenes/ui/HUD.json", "scenes/ui/Leaderboard.json"}) {
        std::filesystem::copy_file(std::filesystem::path(ZARVEL_SOURCE_ROOT) / layout,
                                   assets.path() / layout);
    }
    // The stream is a temporary, closed at the end of this statement, so the whole layout is on
    // disk before the game reads it.
    std::ofstream(assets.path() / MainMenu::LAYOUT) << layout_without(GetParam().entry);
    // Has to stand before the scene and the game, which load from this root. Locals are destroyed
    // in reverse order, so it also outlasts them, and the folder outlasts all three.
    ScopedAssetRoot root(assets.path());
    HeadlessScene scene;
    ::testing::internal::CaptureStderr();
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    // The capture spans just the game's construction, so the comparison below allows one line from
    // the start-up and nothing besides.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    if (*GetParam().error) {
        EXPECT_EQ(errors, std::string("zarvel: ") + GetParam().error + "\n");
        // The failed start-up also has to reach the exit code, so run() returns 1. There is no
        // working menu to go on with, and the case ends here.
        EXPECT_EQ(scene.runtime.run(), 1);
        return;
    }
    EXPECT_EQ(errors, "");
    game.go_to_menu();
    EXPECT_EQ(game.main_menu->record(), nullptr);
    EXPECT_NE(game.main_menu->start_button(), nullptr);
}

// The messages tell how a widget is looked up: the two buttons by their full path, the list by its
// unique name. The empty error of "Record" sends that case to the branch where the game starts
// without the widget and record() is null.
INSTANTIATE_TEST_SUITE_P(
    Widgets, MenuLayout,
    ::testing::Values(
        MenuLayoutCase{"BackButton", "\"name\": \"BackButton\"",
                       "scenes/ui/MainMenu.json: widget \"Overlay/Center/Panel/Box/BackButton\" "
                       "(at path) is missing"},
        MenuLayoutCase{
            "OverlayList", "\"name\": \"OverlayList\"",
            "scenes/ui/MainMenu.json: widget \"OverlayList\" (by unique name) is missing"},
        MenuLayoutCase{"DailyButton", "\"name\": \"DailyButton\"",
                       "scenes/ui/MainMenu.json: widget \"Layout/Buttons/Online/DailyButton\" "
                       "(at path) is missing"},
        MenuLayoutCase{"Record", "\"name\": \"Record\"", ""}),
    CaseName());

TEST_F(MenuFixture, OnALandscapeViewTheShopScrollsAndARebuildKeepsItsPlace) {
    scene.tree.input().set_view_size({1280.0f, 720.0f});
    // Enough for the skin of 1500 coins bought below, with 500 left over.
    global().coins = 2000;
    click(*menu.shop_button());
    auto* scroll = dynamic_cast<ScrollContainer*>(menu.overlay_list()->parent());
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->max_scroll(), 0.0f) << "twelve rows do not fit 720 pixels";
    const Rect2 list = scroll->get_global_rect();
    // One large turn over the middle of the list has to bring it to its end. The negative amount
    // scrolls down, and the offset must stop at max_scroll().
    InputEventMouseWheel down(list.position + list.size * 0.5f, -100.0f);
    scene.tree.dispatch_input(down);
    scene.run_frame();
    ASSERT_EQ(scroll->scroll(), scroll->max_scroll());

    // The last skin, now in view, is bought where it stands.
    click(shop_button_of("purple"));
    EXPECT_EQ(global().active_skin, "purple");
    // The purchase rebuilds the rows, and the offset has to survive that; otherwise the list would
    // jump away from the skin just bought.
    EXPECT_EQ(scroll->scroll(), scroll->max_scroll());

    click(*menu.back_button());
    click(*menu.shop_button());
    EXPECT_EQ(scroll->scroll(), 0.0f) << "opened from the menu, the shop starts at its top";
}
