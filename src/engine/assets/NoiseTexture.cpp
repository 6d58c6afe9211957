/*
 * Turns noise settings into an RGBA image or a single value per pixel. A Sampler sums octaves of
 * either cellular distance or 4D simplex noise and normalises them to [0, 1]; generate() then
 * passes each value through the colour ramp and packs it into bytes. The seed drives both the
 * simplex permutation table and the cellular hash.
 */
#include "engine/assets/NoiseTexture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/render/Texture.h"

namespace {

constexpr float TAU = glm::two_pi<float>();

// Mixes a cell's coordinates into 32 bits; _cellular uses the two halves as separate numbers. The
// casts to unsigned give negative coordinates a defined value.
std::uint32_t hash3(std::uint32_t seed, std::int32_t x, std::int32_t y) {
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint32_t>(x) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint32_t>(y) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h);
}

// The % operator keeps the sign of the dividend, so negatives need a shift: wrap(-1, 5) gets -1,
// then 4. The period must be positive.
int wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Gradient directions with one zero and three ±1 components; the 32 entries match the & 31 that
// picks one.
constexpr std::array<std::array<int, 4>, 32> GRAD4 = {{
    {0, 1, 1, 1},    {0, 1, 1, -1},   {0, 1, -1, 1},   {0, 1, -1, -1},  {0, -1, 1, 1},
    {0, -1, 1, -1},  {0, -1, -1, 1},  {0, -1, -1, -1}, {1, 0, 1, 1},    {1, 0, 1, -1},
    {1, 0, -1, 1},   {1, 0, -1, -1},  {-1, 0, 1, 1},   {-1, 0, 1, -1},  {-1, 0, -1, 1},
    {-1, 0, -1, -1}, {1, 1, 0, 1},    {1, 1, 0, -1},   {1, -1, 0, 1},   {1, -1, 0, -1},
    {-1, 1, 0, 1},   {-1, 1, 0, -1},  {-1, -1, 0, 1},  {-1, -1, 0, -1}, {1, 1, 1, 0},
    {1, 1, -1, 0},   {1, -1, 1, 0},   {1, -1, -1, 0},  {-1, 1, 1, 0},   {-1, 1, -1, 0},
    {-1, -1, 1, 0},  {-1, -1, -1, 0},
}};

// Simplex noise in four dimensions, about [-1, 1]. A seamless image samples it on a
// torus: each image axis walks a circle in two of the four dimensions.
class Simplex4 {
public:
    explicit Simplex4(std::uint32_t seed) {
        std::array<std::uint8_t, 256> base;
        for (int i = 0; i < 256; ++i)
            base[i] = static_cast<std::uint8_t>(i);
        Random random(seed);
        for (int i = 255; i > 0; --i)
            std::swap(base[i], base[random.randi_range(0, i)]);
        // The table is stored twice so nested lookups need no wrapping: a corner coordinate
        // reaches 256 and an inner lookup 255, giving 511 at most.
        for (int i = 0; i < 512; ++i)
            _perm[i] = base[i & 255];
    }

    float operator()(const glm::vec4& p) const {
        constexpr float F4 = 0.309016994f;  // (sqrt 5 - 1) / 4
        constexpr float G4 = 0.138196601f;  // (5 - sqrt 5) / 20
        // Skewing turns the simplex grid into a grid of unit hypercubes, so floor finds the cell;
        // subtracting t undoes the skew. x0 is the offset from the cell's origin in unskewed
        // space.
        const float s = (p.x + p.y + p.z + p.w) * F4;
        const glm::vec4 cell = glm::floor(p + s);
        const float t = (cell.x + cell.y + cell.z + cell.w) * G4;
        const glm::vec4 x0 = p - (cell - t);
        // Counts how many axes each axis beats, which gives the order of steps through the
        // simplex. For x0 = (0.5, 0.1, 0.3, 0.2) the ranks are (3, 0, 2, 1), so corner 1 steps
        // along x, corner 2 adds z and corner 3 adds w.
        glm::ivec4 rank(0);
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                if (x0[a] > x0[b]) {
                    ++rank[a];
                } else {
                    ++rank[b];
                }
            }
        }
        // Masking also brings negative cells into 0..255 (-1 becomes 255), so the lattice repeats
        // every 256 cells.
        const glm::ivec4 base(static_cast<int>(cell.x) & 255, static_cast<int>(cell.y) & 255,
                              static_cast<int>(cell.z) & 255, static_cast<int>(cell.w) & 255);
        float sum = 0.0f;
        for (int corner = 0; corner < 5; ++corner) {
            // Corner k of the simplex steps along the axes ranked above 3 - k.
            glm::ivec4 step(0);
            if (corner == 4) {
                step = glm::ivec4(1);
            } else if (corner > 0) {
                for (int a = 0; a < 4; ++a)
                    step[a] = rank[a] >= 4 - corner ? 1 : 0;
            }
            const glm::vec4 d = x0 - glm::vec4(step) + G4 * static_cast<float>(corner);
            float falloff = 0.6f - glm::dot(d, d);
            // Distant corners must stop here, because squaring a negative falloff would make it
            // count as positive.
            if (falloff <= 0.0f) continue;
            falloff *= falloff;
            const glm::ivec4 c = base + step;
            const int g = _perm[c.x + _perm[c.y + _perm[c.z + _perm[c.w]]]] & 31;
            const glm::vec4 gradient(GRAD4[g][0], GRAD4[g][1], GRAD4[g][2], GRAD4[g][3]);
            sum += falloff * falloff * glm::dot(gradient, d);
        }
        return 27.0f * sum;
    }

private:
    std::array<std::uint8_t, 512> _perm{};
};

// Evaluates the settings one pixel at a time. It keeps a reference to the NoiseTexture, which must
// outlive it.
class Sampler {
public:
    explicit Sampler(const NoiseTexture& texture) : _texture(texture), _simplex(texture.seed) {}

    float value(int px, int py) const {
        const NoiseTexture& t = _texture;
        float sum = 0.0f, amplitude = 1.0f, total = 0.0f, frequency = t.frequency;
        for (int octave = 0; octave < std::max(t.octaves, 1); ++octave) {
            sum += amplitude * _octave(px, py, frequency, octave);
            total += amplitude;
            amplitude *= t.gain;
            frequency *= t.lacunarity;
        }
        // Dividing by the summed amplitudes keeps the range independent of the octave count: a
        // gain of 0.5 over three octaves gives a total of 1.75.
        return std::clamp(sum / total, 0.0f, 1.0f);
    }

private:
    float _octave(int px, int py, float frequency, int octave) const {
        if (_texture.kind == NoiseTexture::Kind::CELLULAR) {
            return _cellular(px, py, frequency, octave);
        }
        return _simplex_octave(px, py, frequency, octave) * 0.5f + 0.5f;
    }

    // Distance, in cells, to the nearest of the points scattered one per cell, searching the 3 × 3
    // cells around the pixel. With width 256 and frequency 0.02, 5.12 rounds to 5 cells across.
    float _cellular(int px, int py, float frequency, int octave) const {
        const NoiseTexture& t = _texture;
        // A whole number of cells across, so the pattern wraps at the edges.
        const int cells_x = std::max(1, static_cast<int>(std::lround(t.width * frequency)));
        const int cells_y = std::max(1, static_cast<int>(std::lround(t.height * frequency)));
        const float x = (px + 0.5f) / t.width * cells_x;
        const float y = (py + 0.5f) / t.height * cells_y;
        const int cx = static_cast<int>(std::floor(x));
        const int cy = static_cast<int>(std::floor(y));
        const std::uint32_t seed = t.seed + static_cast<std::uint32_t>(octave) * 7919u;
        float nearest = 4.0f;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int gx = cx + dx, gy = cy + dy;
                const int hx = t.seamless ? wrap(gx, cells_x) : gx;
                const int hy = t.seamless ? wrap(gy, cells_y) : gy;
                const std::uint32_t h = hash3(seed, hx, hy);
                // The hash uses the wrapped cell but the position uses the unwrapped one, so a
                // point from the opposite edge is measured as a near neighbour.
                const float fx = gx + (h & 0xFFFF) / 65536.0f;
                const float fy = gy + (h >> 16) / 65536.0f;
                nearest = std::min(nearest, std::hypot(fx - x, fy - y));
            }
        }
        // Even the point in the pixel's own cell can be up to √2 away, so the cap keeps the result
        // in [0, 1].
        return std::min(nearest, 1.0f);
    }

    float _simplex_octave(int px, int py, float frequency, int octave) const {
        const NoiseTexture& t = _texture;
        // Moves each octave to another part of the noise, so octaves don't all share the same
        // origin.
        const float offset = 37.0f * static_cast<float>(octave);
        if (!t.seamless) {
            return _simplex(glm::vec4(px * frequency, py * frequency, offset, offset));
        }
        const float u = TAU * px / t.width, v = TAU * py / t.height;
        // Each circle's circumference equals the distance the flat case would cover, so the
        // feature size stays comparable: width 256 at frequency 0.02 gives 5.12 around, a radius
        // of about 0.815.
        const float rx = t.width * frequency / TAU, ry = t.height * frequency / TAU;
        return _simplex(
            glm::vec4(rx * std::cos(u), rx * std::sin(u), ry * std::cos(v), ry * std::sin(v)) +
            offset);
    }

    const NoiseTexture& _texture;
    Simplex4 _simplex;
};

}  // namespace

// Builds a whole permutation table for each call; generate() shares one Sampler across its pixels.
float NoiseTexture::value_at(int x, int y) const {
    return Sampler(*this).value(x, y);
}

std::shared_ptr<Texture> NoiseTexture::generate() const {
    const Sampler sampler(*this);
    const int w = std::max(width, 1), h = std::max(height, 1);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Clamping keeps the rounded bytes within 0..255 even if the ramp returns colours
            // outside [0, 1].
            const glm::vec4 color = glm::clamp(ramp.sample(sampler.value(x, y)), 0.0f, 1.0f);
            std::uint8_t* pixel = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) {
                pixel[c] = static_cast<std::uint8_t>(std::lround(color[c] * 255.0f));
            }
        }
    }
    return std::make_shared<Texture>(w, h, std::move(rgba));
}
