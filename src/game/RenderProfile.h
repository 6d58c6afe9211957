#pragma once

#include <optional>
#include <string_view>

// How much the renderer is asked for: a phone gets a lighter look (lower 3D
// resolution, no anti-aliasing, shadows or glow, a smaller sky map, 60 frames a second).
enum class RenderProfile { DESKTOP, PHONE };

inline std::optional<RenderProfile> parse_render_profile(std::string_view name) {
    if (name == "desktop") return RenderProfile::DESKTOP;
    if (name == "phone") return RenderProfile::PHONE;
    return std::nullopt;
}
