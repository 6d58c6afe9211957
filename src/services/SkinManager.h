#pragma once

#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <string_view>

class Global;
struct SignalBus;

// One ball skin of the shop.
struct Skin {
    std::string_view id;
    std::string_view name;  // shown in the shop
    int price = 0;          // 0: owned by every player
    glm::vec4 color{1.0f};  // the built-in sphere's base and glow colour, the trail, the swatch
    float metallic = 0.0f;
    float emission = 0.0f;   // glow energy; no glow at 0 or less
    std::string_view model;  // a glTF model worn in place of the sphere; empty for none
};

// The fixed skin catalogue and the rules for owning, buying and selecting skins. What
// the player owns and wears lives in Global, so this service keeps no state.
class SkinManager {
public:
    // In shop order; the first is the fallback for an id the catalogue does not hold.
    static const std::array<Skin, 12> SKINS;

    // The bus is looked up when a skin is selected: it is created after this service.
    SkinManager(Global& global, std::function<SignalBus&()> signal_bus);
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    const Skin& get_skin(std::string_view id) const;
    const Skin& get_active_skin() const;
    glm::vec4 get_active_ball_color() const;
    bool is_owned(std::string_view id) const;
    // True when the purchase took place. Does not select the skin.
    bool buy(std::string_view id);
    // An owned skin becomes the active one, is saved and announced by skin_changed,
    // also when it already was active. Anything else does nothing.
    void select(std::string_view id);

private:
    Global& _global;
    std::function<SignalBus&()> _signal_bus;
};
