/*
 * Draws the item icons from formulas and keeps one texture for each type. image() tests sample
 * points of every pixel against a badge shape with a sign cut out of it and stores the share
 * covered as alpha. texture() draws a type when first asked and hands out the same texture until
 * clear_class_caches() empties the store. Shapes are tested in a [-1, 1] square with y up.
 */
#include "game/ItemIcons.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <initializer_list>

#include "engine/render/Texture.h"

namespace {

using glm::vec2;

// Clamping t to the segment gives strokes round ends: from (0, 0) to (2, 0), the point (3, 1) has
// t = 1.5, held at 1, and a distance of about 1.41. The two ends must differ, or this divides by
// zero.
float segment_distance(vec2 p, vec2 a, vec2 b) {
    const vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool near_polyline(vec2 p, std::initializer_list<vec2> points, float half_width) {
    const vec2* previous = nullptr;
    for (const vec2& point : points) {
        if (previous && segment_distance(p, *previous, point) <= half_width) return true;
        previous = &point;
    }
    return false;
}

// Whether `p` (in [-1, 1]², y up) lies inside the triangle a, b, c (counter-clockwise).
bool in_triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    // Positive when q lies left of the line from p0 to p1. Corners given clockwise would turn the
    // signs round and reject the inside.
    const auto side = [](vec2 p0, vec2 p1, vec2 q) {
        return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
    };
    return side(a, b, p) >= 0.0f && side(b, c, p) >= 0.0f && side(c, a, p) >= 0.0f;
}

constexpr vec2 TRIANGLE_TOP{0.0f, 0.92f};
constexpr vec2 TRIANGLE_LEFT{-0.98f, -0.78f};
constexpr vec2 TRIANGLE_RIGHT{0.98f, -0.78f};

bool in_badge(PowerUpType type, vec2 p) {
    // Relies on the order of the enum: BLIND and the types after it get the triangle, those before
    // it the circle. sign_space() makes the same test, and the two must agree.
    if (static_cast<int>(type) >= static_cast<int>(PowerUpType::BLIND))
        return in_triangle(p, TRIANGLE_LEFT, TRIANGLE_RIGHT, TRIANGLE_TOP);
    return glm::length(p) <= 0.94f;
}

// The pictogram, in its own [-1, 1]² square.
bool in_sign(PowerUpType type, vec2 g) {
    switch (type) {
        case PowerUpType::SHIELD: {
            // A heater shield's outline, with a boss in its middle.
            const auto inside = [](vec2 q, float half_width, float top) {
                // A parabola from -1 in the middle up to -0.1 at the sides.
                const float bottom = std::pow(std::abs(q.x) / half_width, 2.0f) * 0.9f - 1.0f;
                return std::abs(q.x) <= half_width && q.y <= top && q.y >= bottom;
            };
            // Scaling the point up shrinks the inner outline: its half width is 0.75 / 1.35, about
            // 0.56, which leaves a rim about 0.19 wide at the sides.
            const bool rim = inside(g, 0.75f, 0.8f) && !inside(g * 1.35f, 0.75f, 0.8f);
            return rim || glm::length(g - vec2(0.0f, 0.05f)) <= 0.2f;
        }
        case PowerUpType::MAGNET: {
            // A horseshoe, open at the top.
            const float r = glm::length(g - vec2(0.0f, 0.1f));
            // The lower half of a ring; the legs keep the same limits, 0.32 and 0.8, on x, so they
            // line up with its ends.
            const bool bend = g.y <= 0.1f && r >= 0.32f && r <= 0.8f;
            // Its poles stand apart from the bend.
            const bool legs = g.y > 0.1f && g.y <= 0.85f && (g.y < 0.4f || g.y > 0.55f) &&
                              std::abs(g.x) >= 0.32f && std::abs(g.x) <= 0.8f;
            return bend || legs;
        }
        case PowerUpType::BOOST:
            // Two chevrons pointing ahead.
            return near_polyline(g, {{-0.75f, 0.05f}, {0.0f, 0.7f}, {0.75f, 0.05f}}, 0.16f) ||
                   near_polyline(g, {{-0.75f, -0.65f}, {0.0f, 0.0f}, {0.75f, -0.65f}}, 0.16f);
        case PowerUpType::BLIND: {
            // An eye struck through.
            const bool lens = glm::length(g - vec2(0.0f, 0.6f)) <= 1.05f &&
                              glm::length(g - vec2(0.0f, -0.6f)) <= 1.05f;
            // The lens is where two circles overlap, 0.45 high above and below the middle. The
            // stroke is added after the pupil is taken out, so it crosses the pupil too.
            const bool pupil = glm::length(g) <= 0.26f;
            return (lens && !pupil) || near_polyline(g, {{-0.62f, -0.62f}, {0.62f, 0.62f}}, 0.1f);
        }
        case PowerUpType::INVERT: {
            // Two arrows pointing apart: steering turned round.
            const bool right = near_polyline(g, {{-0.8f, 0.4f}, {0.4f, 0.4f}}, 0.11f) ||
                               in_triangle(g, {0.3f, 0.75f}, {0.3f, 0.05f}, {0.85f, 0.4f});
            const bool left = near_polyline(g, {{-0.4f, -0.4f}, {0.8f, -0.4f}}, 0.11f) ||
                              in_triangle(g, {-0.3f, -0.75f}, {-0.3f, -0.05f}, {-0.85f, -0.4f});
            return right || left;
        }
        case PowerUpType::QUAKE:
            // A jagged line, the ground shaking.
            return near_polyline(g,
                                 {{-0.9f, 0.0f},
                                  {-0.55f, 0.6f},
                                  {-0.18f, -0.6f},
                                  {0.18f, 0.6f},
                                  {0.55f, -0.6f},
                                  {0.9f, 0.0f}},
                                 0.14f);
    }
    // A value without a case has no sign, and its badge stays whole.
    return false;
}

// Where the pictogram sits in the badge: the circle's middle, the triangle's lower part.
vec2 sign_space(PowerUpType type, vec2 p) {
    if (static_cast<int>(type) >= static_cast<int>(PowerUpType::BLIND))
        return (p - vec2(0.0f, -0.26f)) / 0.5f;
    // Dividing makes the sign smaller: its edge at 1 falls at 0.56 in the badge.
    return p / 0.56f;
}

}  // namespace

Image ItemIcons::image(PowerUpType type) {
    constexpr int SAMPLES = 4;  // per axis, for smooth edges
    Image image{SIZE, SIZE, std::vector<std::uint8_t>(SIZE * SIZE * 4, 0)};
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            int covered = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel; y is turned over
                    // because rows run downwards.
                    const vec2 p{(x + (sx + 0.5f) / SAMPLES) / SIZE * 2.0f - 1.0f,
                                 1.0f - (y + (sy + 0.5f) / SAMPLES) / SIZE * 2.0f};
                    if (in_badge(type, p) && !in_sign(type, sign_space(type, p))) ++covered;
                }
            }
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * SIZE + x) * 4];
            // White even where nothing is covered, so filtering at the edges blends in no dark
            // colour.
            pixel[0] = pixel[1] = pixel[2] = 255;
            // Multiplied before the division, which would otherwise give 0 for any partial cover:
            // 8 of 16 samples give 127.
            pixel[3] = static_cast<std::uint8_t>(covered * 255 / (SAMPLES * SAMPLES));
        }
    }
    return image;
}

std::shared_ptr<Texture> ItemIcons::texture(PowerUpType type) {
    // A reference to the slot itself, so the assignment below fills the cache.
    std::shared_ptr<Texture>& texture = _textures[static_cast<std::size_t>(type)];
    if (texture) return texture;
    Image drawn = image(type);
    texture = std::make_shared<Texture>(drawn.width, drawn.height, std::move(drawn.rgba));
    texture->repeat = false;
    return texture;
}

void ItemIcons::clear_class_caches() {
    // Lets go of the cache's share only: a texture still held elsewhere lives on, and the next
    // request draws a new one.
    _textures = {};
}
