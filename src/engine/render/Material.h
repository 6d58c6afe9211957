#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Resource.h"

class Texture;

// The standard lit material and its unshaded, blended and additive variants.
class Material : public Resource {
public:
    enum class Blend { OPAQUE, ALPHA, ADD };
    enum class Cull { BACK, FRONT, DISABLED };

    glm::vec4 albedo_color{1.0f};
    std::shared_ptr<Texture> albedo_texture;
    float metallic = 0.0f;
    float roughness = 1.0f;
    bool emission_enabled = false;
    glm::vec3 emission_color{0.0f};
    float emission_energy = 1.0f;
    std::shared_ptr<Texture> emission_texture;

    bool unshaded = false;
    Blend blend = Blend::OPAQUE;
    Cull cull = Cull::BACK;
    bool depth_write = true;
    bool receives_fog = true;
};
