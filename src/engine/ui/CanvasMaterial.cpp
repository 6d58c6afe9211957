/*
 * Keeps shader parameters in a list searched by name, in the order they were first set.
 */
#include "engine/ui/CanvasMaterial.h"

void CanvasMaterial::set_parameter(std::string_view name, const glm::vec4& value, int components) {
    for (Parameter& parameter : _parameters) {
        if (parameter.name != name) continue;
        parameter.value = value;
        parameter.components = components;
        return;
    }
    _parameters.push_back({std::string(name), value, components});
}

float CanvasMaterial::parameter(std::string_view name) const {
    for (const Parameter& parameter : _parameters) {
        // Only x comes back, so a vec4 parameter yields just its first component.
        if (parameter.name == name) return parameter.value.x;
    }
    return 0.0f;
}
