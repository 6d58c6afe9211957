#pragma once

#include <array>
#include <memory>

#include "engine/render/Image.h"
#include "services/PowerUpType.h"

class Texture;

// The sign of each power-up type, drawn in code: a round badge for the good items and
// a warning triangle for the traps, with the type's own pictogram cut out of it. White
// on transparent, so a tint gives it a colour; the shape alone tells good from bad.
// The items carry it above them and the HUD's effect bars beside their bars.
class ItemIcons {
public:
    ItemIcons() = delete;

    static constexpr int SIZE = 64;

    static Image image(PowerUpType type);
    // Built on first use and shared until the main scene ends.
    static std::shared_ptr<Texture> texture(PowerUpType type);
    static void clear_class_caches();

private:
    static inline std::array<std::shared_ptr<Texture>, POWER_UP_TYPE_COUNT> _textures;
};
