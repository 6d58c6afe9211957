/*
 * Checks the skin catalogue and the rules for looking up, buying and selecting a skin. Each rule
 * runs on a fresh Shop, which joins the skin service to real progress data, a signal bus and a
 * save file in a temporary directory. The tests set coins and owned skins directly on global, call
 * the service, and then compare global, the count of skin_changed signals and the file on disk.
 * Buying and selecting are separate steps: a purchase neither puts the skin on nor sends the
 * signal.
 */
#include "services/SkinManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/ConfigFile.h"
#include "services/Global.h"
#include "services/SignalBus.h"
#include "support/TempDir.h"

namespace {

// The shop's services on a save file in a temporary directory.
struct Shop {
    // Members are built in this order and destroyed in reverse: global needs the directory's path,
    // and counting needs both bus and skin_changes, so it has to stay last.
    TempDir dir;
    Global global{dir.path() / "save.cfg"};
    SignalBus bus;
    // The lambda, like the one in counting, holds this, so a Shop must stay where it was built; a
    // copied or moved one would still refer to the old object.
    SkinManager skins{global, [this]() -> SignalBus& { return bus; }};
    int skin_changes = 0;
    Signal<>::Connection counting = bus.skin_changed.connect([this] { ++skin_changes; });

    Shop() { global.player_username = "p"; }

    // Reads the file from disk rather than from global, which tells a change in memory from one
    // that was saved.
    ConfigFile saved() const {
        ConfigFile file;
        file.load(global.SAVE_PATH);
        return file;
    }
};

}  // namespace

TEST(SkinManager, CatalogueInShopOrder) {
    std::vector<std::string> ids;
    std::vector<int> prices;
    for (const Skin& skin : SkinManager::SKINS) {
        ids.emplace_back(skin.id);
        prices.push_back(skin.price);
        EXPECT_EQ(skin.color.a, 1.0f);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"neon", "ruby", "sky", "gold", "core", "circuit",
                                             "lava", "plasma", "gem", "orb", "plat", "purple"}));
    // Prices rise through the list and line up with the ids above by index. The first entry is the
    // free one, which is also the fallback for unknown ids.
    EXPECT_EQ(prices,
              (std::vector<int>{0, 60, 110, 170, 280, 400, 520, 680, 850, 1050, 1280, 1500}));
    // The joiner-free joins are U+200C ZERO WIDTH NON-JOINER, E2 80 8C in UTF-8.
    EXPECT_EQ(SkinManager::SKINS[0].name,
              "\xD9\x86\xD8\xA6\xD9\x88\xD9\x86 \xD8\xB4\xD8\xA8"
              "\xE2\x80\x8C\xD8\xAA\xD8\xA7\xD8\xA8");
    EXPECT_EQ(SkinManager::SKINS[4].name, "هسته\xE2\x80\x8Cی انرژی");
    EXPECT_EQ(SkinManager::SKINS[9].name, "کره\xE2\x80\x8Cی زرین");
    EXPECT_EQ(SkinManager::SKINS[1].name, "یاقوت");
    EXPECT_EQ(SkinManager::SKINS[11].name, "بنفشه");
    EXPECT_TRUE(SkinManager::SKINS[3].model.empty());
    EXPECT_EQ(SkinManager::SKINS[10].model, "assets/models/PlatBall/PlatBall.glb");
    EXPECT_FLOAT_EQ(SkinManager::SKINS[3].metallic, 0.85f);
    EXPECT_FLOAT_EQ(SkinManager::SKINS[0].emission, 1.4f);
}

TEST(SkinManager, LookupFallsBackToTheFirstSkin) {
    Shop shop;
    EXPECT_EQ(shop.skins.get_skin("lava").id, "lava");
    // Ids match exactly: neither case nor a trailing space is forgiven.
    for (const char* unknown : {"", "Lava", "lava ", "missing"}) {
        EXPECT_EQ(shop.skins.get_skin(unknown).id, "neon") << unknown;
    }
    shop.global.active_skin = "sky";
    EXPECT_EQ(shop.skins.get_active_skin().id, "sky");
    EXPECT_EQ(shop.skins.get_active_ball_color(), glm::vec4(0.25f, 0.6f, 1.0f, 1.0f));
    // A stored id that is no longer in the catalogue still gives a skin to draw, so callers need
    // no check of their own.
    shop.global.active_skin = "gone";
    EXPECT_EQ(shop.skins.get_active_skin().id, "neon");
}

TEST(SkinManager, BuyRules) {
    struct Case {
        const char* what;
        const char* id;
        int coins;
        std::vector<std::string> owned;
        bool bought;
        int coins_after;
        std::vector<std::string> owned_after;
    };
    // At a price of 60, 60 coins leave 0, 59 buy nothing and 100 leave 40. The new id goes after
    // those already owned. The free skin cannot be bought, even with enough coins.
    const std::vector<Case> cases = {
        {"exactly the price", "ruby", 60, {}, true, 0, {"ruby"}},
        {"one coin short", "ruby", 59, {}, false, 59, {}},
        {"more than enough", "ruby", 100, {"sky"}, true, 40, {"sky", "ruby"}},
        {"already owned", "ruby", 500, {"ruby"}, false, 500, {"ruby"}},
        {"the free skin", "neon", 500, {}, false, 500, {}},
        {"an unknown id", "nothing", 500, {}, false, 500, {}},
        {"the dearest", "purple", 1500, {}, true, 0, {"purple"}},
    };
    for (const Case& c : cases) {
        Shop shop;
        shop.global.coins = c.coins;
        shop.global.owned_skins = c.owned;
        EXPECT_EQ(shop.skins.buy(c.id), c.bought) << c.what;
        EXPECT_EQ(shop.global.coins, c.coins_after) << c.what;
        EXPECT_EQ(shop.global.owned_skins, c.owned_after) << c.what;
        // The purchase leaves the worn skin alone, so the player still has to select the new one.
        EXPECT_EQ(shop.global.active_skin, "neon") << c.what;
        EXPECT_EQ(shop.skin_changes, 0) << c.what;
        const ConfigFile saved = shop.saved();
        EXPECT_EQ(saved.has_section("progress"), c.bought) << c.what << ": saved only on a buy";
        if (c.bought) {
            EXPECT_EQ(saved.get_int("progress", "coins"), c.coins_after) << c.what;
            EXPECT_EQ(saved.get_text_list("progress", "owned_skins"), c.owned_after) << c.what;
        }
    }
}

TEST(SkinManager, SelectRules) {
    struct Case {
        const char* what;
        const char* id;
        std::vector<std::string> owned;
        bool selected;
        const char* worn;
    };
    // The id is stored as given: "retired" passes as free and is saved under that name, and only
    // the lookup turns it into neon.
    const std::vector<Case> cases = {
        {"an owned skin", "gold", {"gold"}, true, "gold"},
        {"the free skin", "neon", {}, true, "neon"},
        {"neither free nor owned", "gold", {"ruby"}, false, "neon"},
        {"an unknown id counts as the free one", "retired", {}, true, "neon"},
    };
    for (const Case& c : cases) {
        Shop shop;
        shop.global.owned_skins = c.owned;
        shop.skins.select(c.id);
        EXPECT_EQ(shop.skin_changes, c.selected ? 1 : 0) << c.what;
        EXPECT_EQ(shop.global.active_skin, c.selected ? c.id : "neon") << c.what;
        EXPECT_EQ(shop.skins.get_active_skin().id, c.worn) << c.what;
        EXPECT_EQ(shop.saved().get_text("progress", "active_skin", "<none>"),
                  c.selected ? c.id : "<none>")
            << c.what;
    }
}

TEST(SkinManager, SelectingTheActiveSkinAgainStillSavesAndAnnounces) {
    Shop shop;
    shop.global.owned_skins = {"sky"};
    shop.skins.select("sky");
    shop.skins.select("sky");
    // Two calls give two signals, so select() must not return early when the id is already active.
    EXPECT_EQ(shop.skin_changes, 2);
    EXPECT_EQ(shop.saved().get_text("progress", "active_skin"), "sky");
}
