#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resource.h"

class SurfaceShader;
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

    // Custom per-point code run before lighting (see SurfaceShader.h), and the values
    // of the uniforms it declares.
    std::shared_ptr<SurfaceShader> shader;
    struct ShaderParameter {
        std::string name;
        glm::vec4 value{0.0f};
        int components = 1;  // float, vec2, vec3 or vec4
    };
    std::vector<ShaderParameter> shader_parameters;

    void set_shader_parameter(const std::string& name, float value);
    void set_shader_parameter(const std::string& name, const glm::vec2& value);
    void set_shader_parameter(const std::string& name, const glm::vec3& value);
    void set_shader_parameter(const std::string& name, const glm::vec4& value);
    // A display (sRGB) colour, handed to the code in linear light like every colour
    // of SurfaceData.
    void set_shader_color(const std::string& name, const glm::vec3& srgb);

private:
    void _set_parameter(const std::string& name, const glm::vec4& value, int components);
};
