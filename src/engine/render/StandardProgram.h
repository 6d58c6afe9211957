#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

class ShaderProgram;

// The standard material's program: lit (directional lights plus ambient) or unshaded,
// albedo and emission with textures, output encoded as sRGB.
class StandardProgram {
public:
    static constexpr int MAX_DIRECTIONAL_LIGHTS = 4;
    static constexpr int ALBEDO_UNIT = 0;
    static constexpr int EMISSION_UNIT = 1;

    // Null, with the reason in `error`, when the driver rejects it.
    static std::unique_ptr<StandardProgram> build(std::string& error);
    ~StandardProgram();

    struct Frame {
        glm::mat4 view_projection{1.0f};
        glm::vec3 camera_position{0.0f};
        glm::vec3 ambient{0.0f};  // linear, energy included
        int light_count = 0;
        glm::vec3 light_directions[MAX_DIRECTIONAL_LIGHTS]{};  // toward the light
        glm::vec3 light_colors[MAX_DIRECTIONAL_LIGHTS]{};      // linear, energy included
    };
    struct Surface {
        glm::mat4 model{1.0f};
        glm::vec4 albedo{1.0f};    // linear colour, alpha
        glm::vec3 emission{0.0f};  // linear, energy included
        float metallic = 0.0f;
        float roughness = 1.0f;
        bool unshaded = false;
    };

    void use(const Frame& frame) const;
    void set_surface(const Surface& surface) const;

private:
    explicit StandardProgram(std::unique_ptr<ShaderProgram> program);

    std::unique_ptr<ShaderProgram> _program;
    struct Locations {
        int view_projection, camera_position, ambient, light_count, light_directions, light_colors,
            model, normal_matrix, albedo, emission, metallic, roughness, unshaded, albedo_texture,
            emission_texture;
    } _at{};
};
