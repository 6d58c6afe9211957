/*
 * Stores a material's shader parameters by name. The typed setters widen their value to a vec4
 * padded with zeros and pass on how many components count.
 */
#include "engine/render/Material.h"

#include "engine/render/ColorSpace.h"

// A linear search keeps names unique: setting a name again replaces both value and component count
// in place, so a float can become a vec3. A new name goes at the end.
void Material::_set_parameter(const std::string& name, const glm::vec4& value, int components) {
    for (ShaderParameter& parameter : shader_parameters) {
        if (parameter.name != name) continue;
        parameter.value = value;
        parameter.components = components;
        return;
    }
    shader_parameters.push_back({name, value, components});
}

void Material::set_shader_parameter(const std::string& name, float value) {
    _set_parameter(name, glm::vec4(value, 0.0f, 0.0f, 0.0f), 1);
}

void Material::set_shader_parameter(const std::string& name, const glm::vec2& value) {
    _set_parameter(name, glm::vec4(value, 0.0f, 0.0f), 2);
}

void Material::set_shader_parameter(const std::string& name, const glm::vec3& value) {
    _set_parameter(name, glm::vec4(value, 0.0f), 3);
}

void Material::set_shader_parameter(const std::string& name, const glm::vec4& value) {
    _set_parameter(name, value, 4);
}

void Material::set_shader_color(const std::string& name, const glm::vec3& srgb) {
    _set_parameter(name, glm::vec4(color_space::srgb_to_linear(srgb), 0.0f), 3);
}
