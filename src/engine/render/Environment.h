#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Resource.h"

class Sky;

// How the world around the lit objects looks: the background (a colour or a sky), the
// light that reaches every surface from all sides, fog, glow, tone mapping and colour
// adjustment. Colours are display (sRGB) colours.
class Environment : public Resource {
public:
    enum class ToneMapper { LINEAR, FILMIC };

    glm::vec3 background_color{0.3f, 0.3f, 0.3f};
    // Drawn behind everything instead of the background colour when set.
    std::shared_ptr<Sky> sky;

    glm::vec3 ambient_light_color{0.3f, 0.3f, 0.3f};
    float ambient_light_energy = 1.0f;

    // Exponential: a point at distance d takes 1 − e^(−density·d) of the fog colour.
    bool fog_enabled = false;
    glm::vec3 fog_light_color{0.5f, 0.6f, 0.7f};
    float fog_density = 0.01f;
    float fog_sky_affect = 1.0f;  // how much fog covers the sky

    // Light above the threshold (and `glow_bloom` of all light) spreads around.
    bool glow_enabled = false;
    float glow_intensity = 0.8f;
    float glow_bloom = 0.0f;
    float glow_hdr_threshold = 1.0f;

    ToneMapper tonemap_mode = ToneMapper::LINEAR;
    float tonemap_exposure = 1.0f;
    float tonemap_white = 1.0f;  // the brightness that maps to white (filmic)

    // Applied to the display colour after tone mapping.
    bool adjustment_enabled = false;
    float adjustment_brightness = 1.0f;
    float adjustment_contrast = 1.0f;
    float adjustment_saturation = 1.0f;
};
