/*
 * Turns display colours into what a viewer with a colour-vision deficiency sees, and measures how
 * far apart two colours look. simulate() decodes sRGB to linear light, applies the matrix of the
 * deficiency and encodes the result again; the image version does this pixel by pixel. To compare
 * two colours, pass each through lab() and give both results to ciede2000(), which expects Lab
 * values and not RGB. The functions share no state.
 */
#include "support/ColourVision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/ColorSpace.h"

namespace colour_vision {

namespace {

// Rows of Machado et al.'s matrices for severity 1.0, applied to linear RGB.
glm::mat3 matrix(Deficiency deficiency) {
    // glm::mat3 takes columns, so the rows as written must be transposed; otherwise the product
    // would mix the wrong coefficients.
    const auto rows = [](glm::vec3 r, glm::vec3 g, glm::vec3 b) {
        return glm::transpose(glm::mat3(r, g, b));
    };
    switch (deficiency) {
        case Deficiency::PROTANOPIA:
            // The rows of these matrices each sum to 1 within rounding, so greys and white come
            // out unchanged. A mistyped coefficient would tint them.
            return rows({0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f},
                        {-0.003882f, -0.048116f, 1.051998f});
        case Deficiency::DEUTERANOPIA:
            return rows({0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f},
                        {-0.011820f, 0.042940f, 0.968881f});
        case Deficiency::TRITANOPIA:
            return rows({1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f},
                        {0.004733f, 0.691367f, 0.303900f});
        case Deficiency::NONE:
            break;
    }
    return glm::mat3(1.0f);
}

float linear_to_srgb(float value) {
    // The matrices can leave the range: pure green under PROTANOPIA gives a red of 1.052583, and
    // pure red gives a blue of -0.003882.
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

double lab_f(double t) {
    constexpr double DELTA = 6.0 / 29.0;
    // Both branches meet at t = (6/29)^3, about 0.008856, where each gives 6/29. At t = 0 the
    // result is 4/29, which makes the lightness of black 116 * 4/29 - 16 = 0.
    return t > DELTA * DELTA * DELTA ? std::cbrt(t) : t / (3.0 * DELTA * DELTA) + 4.0 / 29.0;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

glm::vec3 simulate(const glm::vec3& srgb, Deficiency deficiency) {
    const glm::vec3 seen = matrix(deficiency) * color_space::srgb_to_linear(srgb);
    return {linear_to_srgb(seen.r), linear_to_srgb(seen.g), linear_to_srgb(seen.b)};
}

Image simulate(const Image& image, Deficiency deficiency) {
    // The copy brings the dimensions and the alpha bytes along; only the three colour bytes of
    // each pixel are overwritten.
    Image seen = image;
    // Written as i + 3 < size because size - 3 would wrap around for an empty image.
    for (std::size_t i = 0; i + 3 < seen.rgba.size(); i += 4) {
        const glm::vec3 colour = simulate(
            glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f, deficiency);
        for (int c = 0; c < 3; ++c)
            seen.rgba[i + c] = static_cast<std::uint8_t>(std::lround(colour[c] * 255.0f));
    }
    return seen;
}

glm::vec3 lab(const glm::vec3& srgb) {
    const glm::vec3 l = color_space::srgb_to_linear(srgb);
    // Each row adds up to the white point: 0.95047, 1 and 1.08883. White therefore gives fx = fy =
    // fz = 1, which is a lightness of 100 with a and b at 0, within rounding.
    const double x = 0.4124564 * l.r + 0.3575761 * l.g + 0.1804375 * l.b;
    const double y = 0.2126729 * l.r + 0.7151522 * l.g + 0.0721750 * l.b;
    const double z = 0.0193339 * l.r + 0.1191920 * l.g + 0.9503041 * l.b;
    const double fx = lab_f(x / 0.95047), fy = lab_f(y), fz = lab_f(z / 1.08883);
    return {static_cast<float>(116.0 * fy - 16.0), static_cast<float>(500.0 * (fx - fy)),
            static_cast<float>(200.0 * (fy - fz))};
}

// Sharma, Wu and Dalal's formulation, with kL = kC = kH = 1.
double ciede2000(const glm::vec3& lab1, const glm::vec3& lab2) {
    const double L1 = lab1.x, a1 = lab1.y, b1 = lab1.z;
    const double L2 = lab2.x, a2 = lab2.y, b2 = lab2.z;
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
    const double C_bar = (C1 + C2) / 2.0;
    const double C7 = std::pow(C_bar, 7.0);
    // Stretches the a axis for dull colours: G is 0.5 at zero chroma, about 0.146 at 25 and close
    // to 0 for vivid colours.
    const double G = 0.5 * (1.0 - std::sqrt(C7 / (C7 + std::pow(25.0, 7.0))));
    const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
    const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
    // Gives degrees from 0 up to 360, so -90 becomes 270. A grey has no hue and gets 0, which the
    // mean hue below relies on.
    const auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    double dhp = 0.0;
    if (C1p * C2p != 0.0) {
        dhp = h2p - h1p;
        // Takes the short way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        if (dhp > 180.0) dhp -= 360.0;
        if (dhp < -180.0) dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(radians(dhp / 2.0));
    const double Lp_bar = (L1 + L2) / 2.0;
    const double Cp_bar = (C1p + C2p) / 2.0;
    double hp_bar = h1p + h2p;
    // If either colour is grey, the sum stays undivided: the grey adds 0, so the mean is the other
    // colour's hue.
    if (C1p * C2p != 0.0) {
        if (std::abs(h1p - h2p) <= 180.0) {
            hp_bar /= 2.0;
        } else {
            // Hues more than 180 apart are averaged across 0: 20 and 300 give (320 + 360) / 2 =
            // 340, not 160.
            hp_bar = h1p + h2p < 360.0 ? (hp_bar + 360.0) / 2.0 : (hp_bar - 360.0) / 2.0;
        }
    }
    const double T = 1.0 - 0.17 * std::cos(radians(hp_bar - 30.0)) +
                     0.24 * std::cos(radians(2.0 * hp_bar)) +
                     0.32 * std::cos(radians(3.0 * hp_bar + 6.0)) -
                     0.20 * std::cos(radians(4.0 * hp_bar - 63.0));
    // Peaks at 30 for a mean hue of 275 and fades quickly on both sides, so the cross term R_T
    // matters mainly for blues.
    const double d_theta = 30.0 * std::exp(-std::pow((hp_bar - 275.0) / 25.0, 2.0));
    const double Cp7 = std::pow(Cp_bar, 7.0);
    const double R_C = 2.0 * std::sqrt(Cp7 / (Cp7 + std::pow(25.0, 7.0)));
    const double L50 = (Lp_bar - 50.0) * (Lp_bar - 50.0);
    const double S_L = 1.0 + 0.015 * L50 / std::sqrt(20.0 + L50);
    const double S_C = 1.0 + 0.045 * Cp_bar;
    const double S_H = 1.0 + 0.015 * Cp_bar * T;
    const double R_T = -std::sin(radians(2.0 * d_theta)) * R_C;
    const double l = dLp / S_L, c = dCp / S_C, h = dHp / S_H;
    return std::sqrt(l * l + c * c + h * h + R_T * c * h);
}

}  // namespace colour_vision
