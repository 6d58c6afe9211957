/*
 * Looks up skins in a fixed table and applies the shop's rules to the player's data in Global.
 * Every query goes through get_skin, which turns an id into a table entry. Buying and selecting
 * first ask is_owned, then change Global and save it at once. Selecting also emits skin_changed on
 * the bus.
 */
#include "services/SkinManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "services/Global.h"
#include "services/SignalBus.h"

// Entries are filled by position, so their values must follow the field order of Skin. The views
// point at string literals, so a returned Skin reference stays valid while the program runs.
const std::array<Skin, 12> SkinManager::SKINS = {{
    {"neon", "نئون شب\u200Cتاب", 0, {0.1f, 1.0f, 0.8f, 1.0f}, 0.0f, 1.4f, ""},
    {"ruby", "یاقوت", 60, {1.0f, 0.18f, 0.35f, 1.0f}, 0.0f, 1.4f, ""},
    {"sky", "آسمان", 110, {0.25f, 0.6f, 1.0f, 1.0f}, 0.0f, 1.4f, ""},
    {"gold", "طلا", 170, {1.0f, 0.8f, 0.25f, 1.0f}, 0.85f, 0.5f, ""},
    {"core",
     "هسته\u200Cی انرژی",
     280,
     {0.3f, 0.85f, 1.0f, 1.0f},
     0.4f,
     0.5f,
     "assets/models/ball_core.glb"},
    {"circuit",
     "مدار",
     400,
     {0.25f, 1.0f, 0.55f, 1.0f},
     0.4f,
     0.5f,
     "assets/models/ball_circuit.glb"},
    {"lava", "گدازه", 520, {1.0f, 0.45f, 0.1f, 1.0f}, 0.3f, 0.6f, "assets/models/ball_lava.glb"},
    {"plasma",
     "پلاسما",
     680,
     {0.3f, 0.55f, 1.0f, 1.0f},
     0.3f,
     0.6f,
     "assets/models/ball_plasma.glb"},
    {"gem", "گوهر", 850, {0.7f, 0.35f, 1.0f, 1.0f}, 0.2f, 0.5f, "assets/models/ball_gem.glb"},
    {"orb",
     "کره\u200Cی زرین",
     1050,
     {1.0f, 0.7f, 0.2f, 1.0f},
     0.8f,
     0.5f,
     "assets/models/ball_orb.glb"},
    {"plat",
     "پلاتین",
     1280,
     {0.78f, 0.82f, 0.92f, 1.0f},
     0.9f,
     0.45f,
     "assets/models/PlatBall/PlatBall.glb"},
    {"purple",
     "بنفشه",
     1500,
     {0.72f, 0.3f, 0.95f, 1.0f},
     0.35f,
     0.6f,
     "assets/models/BallModelPurple/BallModelPurple.glb"},
}};

SkinManager::SkinManager(Global& global, std::function<SignalBus&()> signal_bus)
    : _global(global), _signal_bus(std::move(signal_bus)) {}

const Skin& SkinManager::get_skin(std::string_view id) const {
    const auto found =
        std::find_if(SKINS.begin(), SKINS.end(), [&](const Skin& skin) { return skin.id == id; });
    return found != SKINS.end() ? *found : SKINS.front();
}

const Skin& SkinManager::get_active_skin() const {
    return get_skin(_global.active_skin);
}

glm::vec4 SkinManager::get_active_ball_color() const {
    return get_active_skin().color;
}

bool SkinManager::is_owned(std::string_view id) const {
    // Free skins count as owned without being listed in owned_skins.
    if (get_skin(id).price == 0) return true;
    const auto& owned = _global.owned_skins;
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

bool SkinManager::buy(std::string_view id) {
    const Skin& skin = get_skin(id);
    // Checked before the price, so a second purchase of the same skin never charges again.
    if (is_owned(id)) return false;
    // An exact balance is enough: 60 coins buy ruby and leave 0.
    if (_global.coins < skin.price) return false;
    _global.coins -= skin.price;
    _global.owned_skins.emplace_back(id);
    // Saved after both changes, so the payment and the skin reach the save together.
    _global.save_game();
    return true;
}

void SkinManager::select(std::string_view id) {
    if (!is_owned(id)) return;
    _global.active_skin = std::string(id);
    _global.save_game();
    // Emitted last, because handlers run inside emit and must find the new active_skin already
    // set.
    _signal_bus().skin_changed.emit();
}
