/*
 * Builds and feeds the shader program that draws lit or unshaded mesh surfaces, with optional
 * textures, shadow and fog. A variant becomes a block of #define lines, and the caller's surface
 * code is placed between a prelude that declares its inputs and a main() that calls it. Once
 * built, uniforms go in by how often they change: use() per frame, set_model() per object, then
 * set_surface() and set_parameters() per material. use() must come first, because the setters
 * write to whichever program is current. All of them need a build that succeeded.
 */
#include "engine/render/StandardProgram.h"

#include <epoxy/gl.h>

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ShaderProgram.h"

namespace {

// The normal leaves here unnormalised, since interpolation would change its length anyway; the
// fragment stage normalises it. The local position is passed on unmoved, so surface code can tie a
// pattern to the mesh rather than to the world.
constexpr std::string_view VERTEX_SOURCE = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform mat4 u_view_projection;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;

out vec3 v_world_position;
out vec3 v_local_position;
out vec3 v_normal;
out vec2 v_uv;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world_position = world.xyz;
    v_local_position = a_position;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_projection * world;
}
)";

// Everything surface code may read or change is declared here, which is why this part goes ahead
// of it. MAX_LIGHTS sizes the arrays that use() fills with MAX_DIRECTIONAL_LIGHTS entries, so the
// two must change together. srgb_to_linear() picks a branch per channel: 0.5 takes the power curve
// and gives about 0.214, while 0.04 is simply divided by 12.92.
constexpr std::string_view FRAGMENT_PRELUDE = R"(
#define MAX_LIGHTS 4
const float PI = 3.14159265;

in vec3 v_world_position;
in vec3 v_local_position;
in vec3 v_normal;
in vec2 v_uv;

uniform vec3 u_camera_position;
uniform vec3 u_ambient;
uniform vec3 u_light_directions[MAX_LIGHTS];
uniform vec3 u_light_colors[MAX_LIGHTS];
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_time;
uniform mat4 u_shadow_matrix;
uniform float u_shadow_bias;
uniform float u_shadow_spread;
uniform float u_shadow_max_distance;
uniform sampler2DShadow u_shadow_map;

uniform vec4 u_albedo;
uniform vec3 u_emission;
uniform float u_metallic;
uniform float u_roughness;
uniform sampler2D u_albedo_texture;
uniform sampler2D u_emission_texture;

layout(location = 0) out vec4 frag_color;

struct SurfaceInput {
    vec3 world_position;
    vec3 local_position;
    vec3 normal;
    vec2 uv;
    float time;
};

struct SurfaceData {
    vec3 albedo;
    float alpha;
    float metallic;
    float roughness;
    vec3 emission;
};

vec3 srgb_to_linear(vec3 color) {
    vec3 low = color / 12.92;
    vec3 high = pow((max(color, 0.0) + 0.055) / 1.055, vec3(2.4));
    return mix(high, low, vec3(lessThanEqual(color, vec3(0.04045))));
}
)";

// surface() runs after the uniforms and textures are combined and before lighting, so its changes
// affect all that follows. Roughness is kept at 0.04 or more because 0 would make the highlight
// term 0/0 where n and h align. The four shadow taps are averaged; with a maximum distance of 45
// the shadow fades from 36 on and is gone at 45. Fog at density 0.01 and distance 100 is 1 -
// exp(-1), about 0.63: tint mixes that much fog colour in, fade darkens the surface by it. Alpha
// is not fogged.
constexpr std::string_view FRAGMENT_MAIN = R"(
// Cook-Torrance with a GGX distribution; lights are scaled so that a white diffuse
// surface facing a light of energy 1 shows the light's colour.
vec3 direct_light(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float roughness) {
    float n_dot_l = max(dot(n, l), 0.0);
    if (n_dot_l <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float n_dot_v = max(dot(n, v), 1e-4);
    float n_dot_h = max(dot(n, h), 0.0);
    float v_dot_h = max(dot(v, h), 0.0);
    float a = roughness * roughness;
    float a2 = a * a;
    float d_denominator = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * d_denominator * d_denominator);
    float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    float geometry = (n_dot_v / (n_dot_v * (1.0 - k) + k)) * (n_dot_l / (n_dot_l * (1.0 - k) + k));
    float edge = 1.0 - v_dot_h;
    float edge2 = edge * edge;
    vec3 fresnel = f0 + (1.0 - f0) * (edge2 * edge2 * edge);  // pow(edge, 5) costs far more
    vec3 specular = distribution * geometry * fresnel / (4.0 * n_dot_v * n_dot_l + 1e-4);
    return (diffuse * (1.0 - fresnel) + specular * PI) * n_dot_l;
}

// 1 where the shadow light reaches the point, 0 in full shadow. The test point moves
// toward the light and off the surface by the bias; four hardware-filtered taps (each
// compares 2 × 2 texels) soften the edge, and the shadow fades out toward its maximum
// distance.
float shadow_factor(vec3 n, vec3 l) {
    vec3 position = v_world_position + (n + l) * u_shadow_bias;
    vec4 clip = u_shadow_matrix * vec4(position, 1.0);
    vec3 coord = clip.xyz / clip.w * 0.5 + 0.5;
    if (coord.x <= 0.0 || coord.x >= 1.0 || coord.y <= 0.0 || coord.y >= 1.0 || coord.z >= 1.0) {
        return 1.0;
    }
    vec2 s = vec2(u_shadow_spread, -u_shadow_spread);
    float lit = texture(u_shadow_map, vec3(coord.xy + s.xx, coord.z)) +
                texture(u_shadow_map, vec3(coord.xy + s.xy, coord.z)) +
                texture(u_shadow_map, vec3(coord.xy + s.yx, coord.z)) +
                texture(u_shadow_map, vec3(coord.xy + s.yy, coord.z));
    float fade = smoothstep(0.8 * u_shadow_max_distance, u_shadow_max_distance,
                            distance(u_camera_position, v_world_position));
    return mix(lit * 0.25, 1.0, fade);
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    SurfaceInput point = SurfaceInput(v_world_position, v_local_position, n, v_uv, u_time);
#ifdef ALBEDO_TEXTURE
    vec4 albedo = u_albedo * texture(u_albedo_texture, v_uv);
#else
    vec4 albedo = u_albedo;
#endif
#ifdef EMISSION_TEXTURE
    vec3 emission = u_emission * texture(u_emission_texture, v_uv).rgb;
#else
    vec3 emission = u_emission;
#endif
    SurfaceData data = SurfaceData(albedo.rgb, albedo.a, u_metallic, u_roughness, emission);
    surface(point, data);
#ifdef UNSHADED
    vec3 color = data.albedo + data.emission;
#else
    vec3 v = normalize(u_camera_position - v_world_position);
    float roughness = clamp(data.roughness, 0.04, 1.0);
    float metallic = clamp(data.metallic, 0.0, 1.0);
    vec3 diffuse = data.albedo * (1.0 - metallic);
    vec3 f0 = mix(vec3(0.04), data.albedo, metallic);
    vec3 color = u_ambient * (diffuse + f0) + data.emission;
#if SHADOW_LIGHT >= 0
    float shadow = shadow_factor(n, u_light_directions[SHADOW_LIGHT]);
#endif
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 l = u_light_directions[i];
        vec3 light = u_light_colors[i] * direct_light(n, v, l, diffuse, f0, roughness);
#if SHADOW_LIGHT >= 0
        if (i == SHADOW_LIGHT) light *= shadow;
#endif
        color += light;
    }
#endif
#if FOG == FOG_TINT || FOG == FOG_FADE
    float fog = 1.0 - exp(-u_fog_density * distance(u_camera_position, v_world_position));
#if FOG == FOG_FADE
    color *= 1.0 - fog;
#else
    color = mix(color, u_fog_color, fog);
#endif
#endif
#ifdef OPAQUE
    frag_color = vec4(max(color, 0.0), 1.0);
#else
    frag_color = vec4(max(color, 0.0), clamp(data.alpha, 0.0, 1.0));
#endif
}
)";

// The variant's switches, ahead of the code they select.
std::string defines(const StandardProgram::Variant& variant) {
    // An unshaded variant gets no lights and no shadow light, whatever its fields say, so those
    // fields cannot alter its source.
    const bool lit = !variant.unshaded;
    // The numbers for tint and fade must equal the values of the variant's fog enum, because the
    // preprocessor compares plain integers. Another value, such as 0, compiles no fog code.
    std::string out = "#define FOG_TINT 1\n#define FOG_FADE 2\n#define FOG ";
    out += std::to_string(static_cast<int>(variant.fog));
    // Two lights with shadow_light 0 give LIGHTS 2 and SHADOW_LIGHT 0: the loop runs twice and
    // only the first light is dimmed by the shadow. LIGHTS may not exceed the 4 entries of the
    // shader's arrays, and a shadow_light of -1 removes the shadow lookup.
    out += "\n#define LIGHTS " + std::to_string(lit ? variant.lights : 0);
    out += "\n#define SHADOW_LIGHT " + std::to_string(lit ? variant.shadow_light : -1) + "\n";
    if (variant.unshaded) out += "#define UNSHADED\n";
    if (variant.albedo_texture) out += "#define ALBEDO_TEXTURE\n";
    if (variant.emission_texture) out += "#define EMISSION_TEXTURE\n";
    // With this set, the pixel's alpha is 1 even if surface code changes data.alpha.
    if (variant.opaque) out += "#define OPAQUE\n";
    return out;
}

}  // namespace

// An empty body leaves the material's values as main() filled them in. Replacement code must
// define a surface() that main() can call with the same arguments.
const std::string_view StandardProgram::PLAIN_SURFACE = R"(
void surface(in SurfaceInput point, inout SurfaceData data) {}
)";

// A failed build does not throw: the driver's message is left in _error and _program stays null.
StandardProgram::StandardProgram(std::string_view surface_code, const Variant& variant) {
    _build(surface_code, variant);
}

StandardProgram::~StandardProgram() = default;

void StandardProgram::_build(std::string_view surface_code, const Variant& variant) {
    // The switches must head the source, since the #if and #ifdef lines further down test them.
    std::string fragment = defines(variant);
    // The 16 spare characters cover the #line directive and the extra newline, 9 in all, so the
    // appends below need no further allocation.
    fragment.reserve(fragment.size() + FRAGMENT_PRELUDE.size() + surface_code.size() +
                     FRAGMENT_MAIN.size() + 16);
    // Line numbering restarts at the surface code, so a compile error there is reported by the
    // line its writer sees.
    fragment.append(FRAGMENT_PRELUDE).append("#line 1\n").append(surface_code);
    fragment.append("\n").append(FRAGMENT_MAIN);
    _program = ShaderProgram::build(VERTEX_SOURCE, fragment, _error);
    if (!_program) return;
    const ShaderProgram& p = *_program;
    // A uniform that the variant leaves unused has location -1, and GL silently ignores writes to
    // it. That lets the setters upload everything without knowing the variant: an unshaded
    // program, for example, has no light colours to receive.
    _at = {
        .view_projection = p.uniform_location("u_view_projection"),
        .camera_position = p.uniform_location("u_camera_position"),
        .ambient = p.uniform_location("u_ambient"),
        .light_directions = p.uniform_location("u_light_directions"),
        .light_colors = p.uniform_location("u_light_colors"),
        .fog_color = p.uniform_location("u_fog_color"),
        .fog_density = p.uniform_location("u_fog_density"),
        .time = p.uniform_location("u_time"),
        .shadow_matrix = p.uniform_location("u_shadow_matrix"),
        .shadow_bias = p.uniform_location("u_shadow_bias"),
        .shadow_spread = p.uniform_location("u_shadow_spread"),
        .shadow_max_distance = p.uniform_location("u_shadow_max_distance"),
        .shadow_map = p.uniform_location("u_shadow_map"),
        .model = p.uniform_location("u_model"),
        .normal_matrix = p.uniform_location("u_normal_matrix"),
        .albedo = p.uniform_location("u_albedo"),
        .emission = p.uniform_location("u_emission"),
        .metallic = p.uniform_location("u_metallic"),
        .roughness = p.uniform_location("u_roughness"),
        .albedo_texture = p.uniform_location("u_albedo_texture"),
        .emission_texture = p.uniform_location("u_emission_texture"),
    };
    // Sampler units are stored in the program, so setting them once is enough, but the program has
    // to be current for it. The shadow sampler needs a unit apart from the ordinary 2D ones:
    // samplers of different types on one unit make draw calls fail, and all of them start at unit
    // 0.
    p.use();
    glUniform1i(_at.albedo_texture, ALBEDO_UNIT);
    glUniform1i(_at.emission_texture, EMISSION_UNIT);
    glUniform1i(_at.shadow_map, SHADOW_UNIT);
}

void StandardProgram::use(const Frame& frame) {
    _program->use();
    // The program is bound before this test because another may have been current, while its
    // uniforms persist and need no second upload within a frame. Frame values that change under an
    // unchanged serial do not reach the shader.
    if (_frame_serial == frame.serial) return;
    _frame_serial = frame.serial;
    glUniformMatrix4fv(_at.view_projection, 1, GL_FALSE, glm::value_ptr(frame.view_projection));
    glUniform3fv(_at.camera_position, 1, glm::value_ptr(frame.camera_position));
    glUniform3fv(_at.ambient, 1, glm::value_ptr(frame.ambient));
    // The full arrays are sent whatever the variant's light count; the shader's loop reads just
    // the first LIGHTS entries. The call reads consecutive vectors starting at element 0.
    glUniform3fv(_at.light_directions, MAX_DIRECTIONAL_LIGHTS,
                 glm::value_ptr(frame.light_directions[0]));
    glUniform3fv(_at.light_colors, MAX_DIRECTIONAL_LIGHTS, glm::value_ptr(frame.light_colors[0]));
    glUniform3fv(_at.fog_color, 1, glm::value_ptr(frame.fog_color));
    glUniform1f(_at.fog_density, frame.fog_density);
    glUniform1f(_at.time, frame.time);
    glUniformMatrix4fv(_at.shadow_matrix, 1, GL_FALSE, glm::value_ptr(frame.shadow_matrix));
    glUniform1f(_at.shadow_bias, frame.shadow_bias);
    glUniform1f(_at.shadow_spread, frame.shadow_spread);
    glUniform1f(_at.shadow_max_distance, frame.shadow_max_distance);
}

// Normals use the inverse transpose so that they stay perpendicular under uneven scaling.
// Stretching x by 2 turns the tangent (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into
// (0.5, 1, 0), whose dot product is still 0. The determinant limit is small enough that a uniform
// scale of 0.001, with determinant 1e-9, still gets its true inverse.
void StandardProgram::set_model(const glm::mat4& model) const {
    // Taking the upper 3x3 part drops the translation, which must not affect directions.
    const glm::mat3 basis(model);
    // A basis squashed flat has no inverse; it draws nothing visible anyway.
    const glm::mat3 normal_matrix = std::abs(glm::determinant(basis)) > 1e-12f
                                        ? glm::transpose(glm::inverse(basis))
                                        : glm::mat3(1.0f);
    glUniformMatrix4fv(_at.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(_at.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
}

// These values stay in the program until overwritten, so materials sharing it must each call this
// before drawing. Albedo and emission multiply their textures when the variant has them; metallic
// and roughness are clamped later, in the shader.
void StandardProgram::set_surface(const Surface& surface) const {
    glUniform4fv(_at.albedo, 1, glm::value_ptr(surface.albedo));
    glUniform3fv(_at.emission, 1, glm::value_ptr(surface.emission));
    glUniform1f(_at.metallic, surface.metallic);
    glUniform1f(_at.roughness, surface.roughness);
}

// A parameter missing from the list keeps the value last set in this program. Names share one
// space with the built-in uniforms, so a parameter called u_albedo would overwrite what
// set_surface() sent.
void StandardProgram::set_parameters(const std::vector<Material::ShaderParameter>& parameters) {
    for (const Material::ShaderParameter& parameter : parameters) {
        // Locations are fixed once the program is linked, so each name is asked for once. A result
        // of -1 is cached too, which spares repeated lookups of names the shader does not use.
        auto it = _parameter_locations.find(parameter.name);
        if (it == _parameter_locations.end()) {
            it = _parameter_locations
                     .emplace(parameter.name, _program->uniform_location(parameter.name.c_str()))
                     .first;
        }
        const int location = it->second;
        if (location < 0) continue;
        const float* value = glm::value_ptr(parameter.value);
        // The count must match the uniform's GLSL type, because GL rejects a mismatched call and
        // leaves the old value. Counts 1 to 3 send the leading components, and any other count
        // sends four.
        switch (parameter.components) {
            case 1:
                glUniform1fv(location, 1, value);
                break;
            case 2:
                glUniform2fv(location, 1, value);
                break;
            case 3:
                glUniform3fv(location, 1, value);
                break;
            default:
                glUniform4fv(location, 1, value);
                break;
        }
    }
}
