// The track's edge strips: dashes of light flowing toward smaller world z + x. p is the
// world position, t the clock in seconds.

uniform vec3 color;

float strip_flow(vec3 p, float t) {
    return fract(0.35 * (p.z + p.x) + 1.8 * t);
}

// 0 up to 0.35, 1 from 0.5 to 0.65, 0 again at 1. GLSL leaves a smoothstep with a
// falling edge undefined; 1 - smoothstep(0.65, 1.0, x) is the same curve.
float strip_dash(float flow) {
    return smoothstep(0.35, 0.5, flow) * (1.0 - smoothstep(0.65, 1.0, flow));
}

vec3 strip_albedo() {
    return color * 0.20;
}

vec3 strip_emission(vec3 p, float t) {
    return color * (0.7 + 2.0 * strip_dash(strip_flow(p, t)));
}
