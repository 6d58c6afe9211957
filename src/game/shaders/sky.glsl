// The star sky behind the track: a dark gradient, two nebula bands, a warm core and
// four layers of stars. `sky(direction)` gives the linear colour along a unit
// direction; the clock plays no part, so the renderer bakes it once.

// Falls from 1 to 0 when e0 > e1 (GLSL's own smoothstep leaves that case undefined).
float sky_smoothstep(float e0, float e1, float x) {
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

float sky_hash(vec3 q) {
    vec3 a = fract(q * 0.1031);
    a += dot(a, a.zyx + 31.32);
    return fract((a.x + a.y) * a.z);
}

vec3 sky_hash3(vec3 q) {
    vec3 a = fract(q * vec3(0.1031, 0.1030, 0.0973));
    a += dot(a, a.yxz + 33.33);
    return fract((a.xxy + a.yxx) * a.zyx);
}

float sky_value_noise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float x00 = mix(sky_hash(i), sky_hash(i + vec3(1.0, 0.0, 0.0)), f.x);
    float x10 = mix(sky_hash(i + vec3(0.0, 1.0, 0.0)), sky_hash(i + vec3(1.0, 1.0, 0.0)), f.x);
    float x01 = mix(sky_hash(i + vec3(0.0, 0.0, 1.0)), sky_hash(i + vec3(1.0, 0.0, 1.0)), f.x);
    float x11 = mix(sky_hash(i + vec3(0.0, 1.0, 1.0)), sky_hash(i + vec3(1.0, 1.0, 1.0)), f.x);
    return mix(mix(x00, x10, f.y), mix(x01, x11, f.y), f.z);
}

float sky_fbm(vec3 p) {
    float v = 0.0;
    float amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        v += amplitude * sky_value_noise(p);
        p = p * 2.13 + vec3(7.7);
        amplitude *= 0.5;
    }
    return v;
}

float sky_star_layer(vec3 d, float scale, float density, float seed) {
    vec3 p = d * scale;
    vec3 id = floor(p) + seed;
    vec3 f = fract(p) - 0.5;
    vec3 r = sky_hash3(id);
    if (r.z > density) return 0.0;
    vec3 offset = (r - 0.5) * 0.7;
    float star = sky_smoothstep(0.10, 0.02, length(f - offset));
    return star * (0.65 + 0.35 * r.x);
}

// From the colour straight down to the colour straight up.
vec3 sky_base(vec3 d) {
    return mix(vec3(0.008, 0.010, 0.040), vec3(0.040, 0.018, 0.080),
               clamp(0.5 * d.y + 0.5, 0.0, 1.0));
}

// 1 along the core's direction, falling off as the 24th power of the cosine.
float sky_core(vec3 d) {
    return pow(max(dot(d, normalize(vec3(0.55, 0.35, -0.75))), 0.0), 24.0);
}

vec3 sky(vec3 d) {
    vec3 col = sky_base(d);
    float band = exp(-3.5 * abs(dot(d, normalize(vec3(0.35, 0.85, 0.25)))));
    float band2 = exp(-5.0 * abs(dot(d, normalize(vec3(-0.6, 0.45, 0.65)))));
    float neb1 = sky_fbm(5.0 * d);
    float neb2 = sky_fbm(9.0 * d + vec3(3.1));
    vec3 c = mix(vec3(0.45, 0.15, 0.65), vec3(0.10, 0.35, 0.80), sky_fbm(2.5 * d + vec3(11.0)));
    c = mix(c, vec3(0.95, 0.35, 0.55), 0.6 * neb2);
    col += band * (1.5 * neb1 + 0.15) * c;
    col += band2 * (0.9 * neb2 + 0.05) * vec3(0.15, 0.45, 0.75);
    col += band * band * band * vec3(1.0, 0.85, 0.75) * neb1 * 0.9;
    float core = sky_core(d);
    col += core * vec3(1.0, 0.75, 0.45) * 1.4;
    col *= 1.0 - band * sky_smoothstep(0.55, 0.8, neb2) * 0.55;
    col += vec3(1.0, 0.95, 0.9) * sky_star_layer(d, 22.0, 0.10, 0.0) * 0.9;
    col += vec3(0.8, 0.9, 1.0) * sky_star_layer(d, 45.0, 0.12, 2.0) * 0.6;
    col += vec3(0.9, 0.8, 1.0) * sky_star_layer(d, 90.0, 0.15, 4.0) * 0.35;
    col += vec3(1.0, 0.9, 0.8) * sky_star_layer(d, 33.0, 0.22, 6.0) * 2.0 * core;
    return col;
}
