/*
 * Turns the rendered scene into the final picture, adding sky, glow, exposure, tone mapping and
 * colour adjustments. The constructor builds the programs, with one composite variant for each set
 * of features. Per frame, gather_glow leaves the glow in the half-size target and its result tells
 * composite whether to read it. Composite picks the variant, sets its uniforms and remembers the
 * inputs, so composite_again can repeat the draw without them being passed in.
 */
#include "engine/render/PostProcess.h"

#include <epoxy/gl.h>

#include <iterator>
#include <string>

#include "engine/render/Environment.h"
#include "engine/render/FullScreenTriangle.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SkyRenderer.h"

namespace {

// Averages 2 × 2 source texels in one bilinear tap at their shared corner, keeping
// what lies above the threshold plus the bloom share of everything. With SKY, the
// sky fills what the scene leaves uncovered.
constexpr std::string_view DOWNSAMPLE_SOURCE = R"(
in vec2 v_uv;
#ifdef SKY
in vec4 v_far_point;
#endif
uniform sampler2D u_source;
uniform float u_threshold;
uniform float u_bloom;
layout(location = 0) out vec4 frag_color;
void main() {
    vec4 source = texture(u_source, v_uv);
    vec3 color = source.rgb;
#ifdef SKY
    color += (1.0 - source.a) * sky_behind(v_far_point);
#endif
    vec3 glow = max(color - vec3(u_threshold), 0.0) + color * u_bloom;
    frag_color = vec4(glow, 1.0);
}
)";

// A 9-tap Gaussian along one axis, in five bilinear taps.
constexpr std::string_view BLUR_SOURCE = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_step;
layout(location = 0) out vec4 frag_color;
void main() {
    vec3 color = texture(u_source, v_uv).rgb * 0.2270270;
    color += texture(u_source, v_uv + u_step * 1.3846154).rgb * 0.3162162;
    color += texture(u_source, v_uv - u_step * 1.3846154).rgb * 0.3162162;
    color += texture(u_source, v_uv + u_step * 3.2307692).rgb * 0.0702703;
    color += texture(u_source, v_uv - u_step * 3.2307692).rgb * 0.0702703;
    frag_color = vec4(color, 1.0);
}
)";

// Adds the blurred quarter-size level onto the half-size one (additive blending).
constexpr std::string_view ADD_SOURCE = R"(
in vec2 v_uv;
uniform sampler2D u_source;
layout(location = 0) out vec4 frag_color;
void main() {
    frag_color = vec4(texture(u_source, v_uv).rgb, 1.0);
}
)";

// Built once per feature set, each feature a #define: llvmpipe runs both sides of a
// branch on a uniform, so a feature left out must not be in the program at all.
constexpr std::string_view COMPOSITE_SOURCE = R"(
in vec2 v_uv;
#ifdef SKY
in vec4 v_far_point;
#endif
uniform sampler2D u_scene;
uniform sampler2D u_glow;
uniform float u_glow_intensity;
uniform float u_exposure;
uniform float u_white;
uniform vec3 u_adjustment;  // brightness, contrast, saturation
layout(location = 0) out vec4 frag_color;

// Hable's filmic curve (the composite divides it by its value at white).
const float FILMIC_A = 0.22 * 4.0;
const float FILMIC_B = 0.30 * 2.0;
const float FILMIC_C = 0.10;
const float FILMIC_D = 0.20;
const float FILMIC_E = 0.01;
const float FILMIC_F = 0.30;
vec3 filmic_curve(vec3 x) {
    return (x * (FILMIC_A * x + FILMIC_C * FILMIC_B) + FILMIC_D * FILMIC_E) /
               (x * (FILMIC_A * x + FILMIC_B) + FILMIC_D * FILMIC_F) -
           FILMIC_E / FILMIC_F;
}
// At one value (white): a third of the vector form's work, per pixel.
float filmic_curve(float x) {
    return (x * (FILMIC_A * x + FILMIC_C * FILMIC_B) + FILMIC_D * FILMIC_E) /
               (x * (FILMIC_A * x + FILMIC_B) + FILMIC_D * FILMIC_F) -
           FILMIC_E / FILMIC_F;
}

// Above the linear toe, sRGB's 1.055 x^(1/2.4) - 0.055 fitted by x^(1/2), x^(1/4),
// x^(1/8) and x to within 0.02 in 255: llvmpipe's pow is a log2 and an exp2 a channel.
vec3 linear_to_srgb(vec3 color) {
    color = clamp(color, 0.0, 1.0);
    vec3 low = color * 12.92;
    vec3 root2 = sqrt(color);
    vec3 root4 = sqrt(root2);
    vec3 root8 = sqrt(root4);
    vec3 high = 0.642343383 * root2 + 0.712144976 * root4 - 0.336886743 * root8 -
                0.017556530 * color;
    return mix(high, low, vec3(lessThanEqual(color, vec3(0.0031308))));
}

void main() {
#ifdef SCENE_AT_FULL_SIZE  // one scene texel per pixel: read it as it stands
    vec4 scene = texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0);
#else
    vec4 scene = texture(u_scene, v_uv);
#endif
    vec3 color = scene.rgb;
#ifdef SKY  // behind the scene, by the share of the pixel it leaves uncovered
    color += (1.0 - scene.a) * sky_behind(v_far_point);
#endif
#ifdef GLOW
    color += u_glow_intensity * texture(u_glow, v_uv).rgb;
#endif
    color *= u_exposure;
#ifdef FILMIC
    color = filmic_curve(max(color, 0.0)) / filmic_curve(max(u_white, 1e-3));
#endif
    color = linear_to_srgb(color);
#ifdef ADJUST
    color *= u_adjustment.x;
    color = mix(vec3(0.5), color, u_adjustment.y);
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    color = clamp(mix(vec3(luminance), color, u_adjustment.z), 0.0, 1.0);
#endif
    frag_color = vec4(color, 1.0);
}
)";

// The #define of each composite feature, by its bit.
constexpr std::string_view COMPOSITE_DEFINES[] = {"#define SCENE_AT_FULL_SIZE\n", "#define GLOW\n",
                                                  "#define FILMIC\n", "#define ADJUST\n",
                                                  "#define SKY\n"};

// A program that adds the sky: its defines, the sky's lookup, then `source`.
std::unique_ptr<ShaderProgram> build_with_sky(std::string_view defines, std::string_view source,
                                              std::string& error) {
    // The defines come first because the #ifdef lines after them test them, and the lookup
    // precedes the source because GLSL needs a function declared before it is called.
    std::string fragment(defines);
    fragment.append(SkyRenderer::LOOKUP_SOURCE).append(source);
    return ShaderProgram::build(SkyRenderer::VERTEX_SOURCE, fragment, error);
}

std::unique_ptr<ShaderProgram> build(std::string_view fragment, std::string& error) {
    return ShaderProgram::build(FullScreenTriangle::VERTEX_SOURCE, fragment, error);
}

void bind_texture(int unit, std::uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

PostProcess::PostProcess(const FullScreenTriangle& triangle)
    : _triangle(triangle),
      _half(std::make_unique<RenderTarget>(RenderTarget::Format::RGB11F, false)),
      _quarter(std::make_unique<RenderTarget>(RenderTarget::Format::RGB11F, false)),
      _quarter_scratch(std::make_unique<RenderTarget>(RenderTarget::Format::RGB11F, false)) {
    _downsample = build(DOWNSAMPLE_SOURCE, _error);
    _downsample_sky = build_with_sky("#define SKY\n", DOWNSAMPLE_SOURCE, _error);
    _blur_program = build(BLUR_SOURCE, _error);
    _add = build(ADD_SOURCE, _error);
    // _ready is set only at the very end, so a program that fails to build here or in the loop
    // below returns before it.
    if (!_downsample || !_downsample_sky || !_blur_program || !_add) return;
    // The sampler's unit is program state and does not change, so it is set once here. The same
    // holds for the two samplers of the composites.
    for (const ShaderProgram* program :
         {_downsample.get(), _downsample_sky.get(), _blur_program.get(), _add.get()}) {
        program->use();
        glUniform1i(program->uniform_location("u_source"), 0);
    }
    // The loop number is the feature set itself, and each bit adds its define: 6 is binary 00110,
    // giving GLOW and FILMIC. The flags composite combines must therefore keep the order of
    // COMPOSITE_DEFINES.
    for (unsigned features = 0; features < COMPOSITE_VARIANTS; ++features) {
        std::string defines;
        for (unsigned bit = 0; bit < std::size(COMPOSITE_DEFINES); ++bit) {
            if (features & (1u << bit)) defines.append(COMPOSITE_DEFINES[bit]);
        }
        auto& program = _composites[features];
        // Variants without SKY are built the same way, so all of them share the sky's vertex
        // shader.
        program = build_with_sky(defines, COMPOSITE_SOURCE, _error);
        if (!program) return;
        program->use();
        glUniform1i(program->uniform_location("u_scene"), 0);
        glUniform1i(program->uniform_location("u_glow"), 1);
    }
    _ready = true;
}

PostProcess::~PostProcess() = default;

// Bright parts of the scene go to the half-size target, from there to the quarter-size one, which
// is blurred and added back. Returns false, leaving the targets untouched, when glow is off or
// would add nothing. The result belongs in composite's glow argument.
bool PostProcess::gather_glow(const RenderTarget& scene, const Environment& environment,
                              const SkyRenderer* sky) {
    if (!environment.glow_enabled || environment.glow_intensity <= 0.0f) return false;
    // The passes cover the whole target and must replace what it held, so no state left from
    // drawing the scene may reject or mix their pixels.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Gathered at half and a quarter of the scene's size: coarser levels would blur
    // the outlines of small bright things (the items' signs) into one another.
    const glm::ivec2 half = glm::max(scene.size() / 2, glm::ivec2(1));
    // A 1280 × 720 scene gives 640 × 360 and 320 × 180. The lower limit of 1 keeps a very small
    // scene from asking for a target of size zero.
    _half->ensure(half);
    _quarter->ensure(glm::max(half / 2, glm::ivec2(1)));
    _quarter_scratch->ensure(_quarter->size());

    // glUniform writes to the program in use, so the given program must be current before this is
    // called.
    const auto downsample = [&](const ShaderProgram& program, const RenderTarget& from,
                                const RenderTarget& to, float threshold, float bloom) {
        to.bind();
        glUniform1f(program.uniform_location("u_threshold"), threshold);
        glUniform1f(program.uniform_location("u_bloom"), bloom);
        bind_texture(0, from.texture());
        _triangle.draw();
    };
    if (sky) {
        sky->bind_lookup(*_downsample_sky);
    } else {
        _downsample->use();
    }
    // With threshold 1 and bloom 0.1, a channel at 1.5 gives 0.5 + 0.15 = 0.65, while one at 0.5
    // gives only 0.05.
    downsample(sky ? *_downsample_sky : *_downsample, scene, *_half, environment.glow_hdr_threshold,
               environment.glow_bloom);
    // The half-size image already holds only glow: pass it all on.
    _downsample->use();
    // Threshold 0 and bloom 0 leave the colour unchanged, so this pass only shrinks the image. The
    // sky is already in it and must not be added twice, hence the plain program.
    downsample(*_downsample, *_half, *_quarter, 0.0f, 0.0f);
    // The half level stays as it is: a tight halo under the soft quarter-size one.
    _blur(*_quarter, *_quarter_scratch);
    // Both levels in one, so the full-size pass reads glow once.
    _half->bind();
    // One plus one blending sums the quarter-size glow with what the half-size target holds.
    // Blending goes off again afterwards.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    _add->use();
    bind_texture(0, _quarter->texture());
    _triangle.draw();
    glDisable(GL_BLEND);
    return true;
}

// Blurs along x into scratch, then along y back into target, so the result ends up where the input
// was. Two passes are needed because a texture cannot be read while it is being drawn to. Both
// targets must have the same size. The five weights sum to 1, so the blur keeps the overall
// brightness.
void PostProcess::_blur(const RenderTarget& target, RenderTarget& scratch) {
    _blur_program->use();
    const int step = _blur_program->uniform_location("u_step");
    scratch.bind();
    // One texel of the target in texture coordinates, which turns the shader's tap offsets into
    // texels.
    glUniform2f(step, 1.0f / target.size().x, 0.0f);
    bind_texture(0, target.texture());
    _triangle.draw();
    target.bind();
    glUniform2f(step, 0.0f, 1.0f / target.size().y);
    bind_texture(0, scratch.texture());
    _triangle.draw();
}

// Call it after gather_glow when glow is true, since it reads the half-size target. The chosen
// variant is used at once, so the programs must have been built.
void PostProcess::composite(const RenderTarget& scene, const Environment& environment, bool glow,
                            glm::ivec2 output_size, const SkyRenderer* sky) {
    unsigned features = 0;
    // Only at equal sizes does a pixel's own coordinate name its scene texel; otherwise the scene
    // is sampled with filtering.
    if (scene.size() == output_size) features |= SCENE_AT_FULL_SIZE;
    if (glow) features |= GLOW;
    if (environment.tonemap_mode == Environment::ToneMapper::FILMIC) features |= FILMIC;
    if (environment.adjustment_enabled) features |= ADJUST;
    if (sky) features |= SKY;
    _composite = _composites[features].get();
    const ShaderProgram& p = *_composite;
    p.use();
    // Set for every variant, though one without GLOW, FILMIC or ADJUST does not read them all; GL
    // ignores a write to location -1.
    glUniform1f(p.uniform_location("u_glow_intensity"), environment.glow_intensity);
    glUniform1f(p.uniform_location("u_exposure"), environment.tonemap_exposure);
    glUniform1f(p.uniform_location("u_white"), environment.tonemap_white);
    glUniform3f(p.uniform_location("u_adjustment"), environment.adjustment_brightness,
                environment.adjustment_contrast, environment.adjustment_saturation);
    // Only the texture names and the sky pointer are kept, so the textures and the sky must still
    // exist whenever composite_again runs.
    _scene_texture = scene.texture();
    _glow_texture = glow ? _half->texture() : 0;
    _sky = sky;
    composite_again();
}

// Draws with the last composite's program, uniforms and inputs into whatever target is bound.
// Before the first composite there is no program to draw with.
void PostProcess::composite_again() const {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (!_composite) return;
    if (_sky) _sky->bind_lookup(*_composite);
    // Made current after the sky's lookup is bound, so the draw uses this program whatever that
    // call left in use.
    _composite->use();
    bind_texture(0, _scene_texture);
    bind_texture(1, _glow_texture);
    _triangle.draw();
    // Unit 0 is cleared last, which leaves it the active unit.
    bind_texture(1, 0);
    bind_texture(0, 0);
}
