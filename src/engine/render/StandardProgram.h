#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Material.h"

class ShaderProgram;

// The standard material's program, optionally with a material's custom surface code:
// lit by directional lights and ambient light, or unshaded; albedo and emission with
// textures; exponential fog. It writes linear light (the post pass encodes it).
// Each program is compiled for one Variant and holds only the code that variant needs:
// a software rasterizer runs both sides of every branch, so a branch on a uniform
// saves nothing.
class StandardProgram {
public:
    static constexpr int MAX_DIRECTIONAL_LIGHTS = 4;
    static constexpr int ALBEDO_UNIT = 0;
    static constexpr int EMISSION_UNIT = 1;
    static constexpr int SHADOW_UNIT = 2;

    enum class Fog : std::uint8_t { NONE, TINT, FADE };  // FADE: additive surfaces fade out
    struct Variant {
        std::uint8_t lights = 0;        // directional lights, up to MAX_DIRECTIONAL_LIGHTS
        std::int8_t shadow_light = -1;  // the light whose shadow map is bound, or none
        bool unshaded = false;          // lights and shadow then play no part
        Fog fog = Fog::NONE;
        bool albedo_texture = false;
        bool emission_texture = false;
        bool opaque = true;  // covers its pixel whatever its alpha, so no sky shows through
        bool operator==(const Variant&) const = default;
    };

    // The surface code of the plain standard material, which changes nothing.
    static const std::string_view PLAIN_SURFACE;

    // `surface_code` as SurfaceShader::code() describes it.
    StandardProgram(std::string_view surface_code, const Variant& variant);
    ~StandardProgram();
    StandardProgram(const StandardProgram&) = delete;
    StandardProgram& operator=(const StandardProgram&) = delete;

    // False, with the driver's log in error(), when the code does not compile.
    bool ready() const { return _program != nullptr; }
    const std::string& error() const { return _error; }

    struct Frame {
        std::uint64_t serial = 0;  // frame uniforms are set once per program per frame
        glm::mat4 view_projection{1.0f};
        glm::vec3 camera_position{0.0f};
        glm::vec3 ambient{0.0f};  // linear, energy included
        int light_count = 0;      // the frame's lights and shadow light pick the variant
        glm::vec3 light_directions[MAX_DIRECTIONAL_LIGHTS]{};  // toward the light
        glm::vec3 light_colors[MAX_DIRECTIONAL_LIGHTS]{};      // linear, energy included
        glm::vec3 fog_color{0.0f};                             // linear
        float fog_density = 0.0f;                              // 0: no fog
        float time = 0.0f;
        int shadow_light = -1;  // the light whose shadow map is bound, or none
        glm::mat4 shadow_matrix{1.0f};
        float shadow_bias = 0.0f;
        float shadow_spread = 0.0f;  // the blur, in shadow-map coordinates
        float shadow_max_distance = 0.0f;
    };
    struct Surface {
        glm::vec4 albedo{1.0f};    // linear colour, alpha
        glm::vec3 emission{0.0f};  // linear, energy included
        float metallic = 0.0f;
        float roughness = 1.0f;
    };

    void use(const Frame& frame);
    void set_model(const glm::mat4& model) const;
    void set_surface(const Surface& surface) const;
    void set_parameters(const std::vector<Material::ShaderParameter>& parameters);

private:
    void _build(std::string_view surface_code, const Variant& variant);

    std::unique_ptr<ShaderProgram> _program;
    std::string _error;
    std::uint64_t _frame_serial = 0;
    std::unordered_map<std::string, int> _parameter_locations;
    struct Locations {
        int view_projection, camera_position, ambient, light_directions, light_colors, fog_color,
            fog_density, time, shadow_matrix, shadow_bias, shadow_spread, shadow_max_distance,
            shadow_map, model, normal_matrix, albedo, emission, metallic, roughness, albedo_texture,
            emission_texture;
    } _at{};
};
