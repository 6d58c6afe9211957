// The track's floor: a neon grid fixed in world x and z, coloured from the centre line
// out to the edge, with a pulse, a travelling wave and a glow along the centre. p is
// the world position, s the x in the mesh's own coordinates (the floor box is centred
// on the segment's centre line, the joint box on its seam), t the clock in seconds.

uniform vec3 line_color;
uniform vec3 edge_color;
uniform float cell_size;

// Near 1 on the borders of squares of side `cell`, 0 inside them.
float floor_grid_lines(vec2 p, float cell, float from, float to) {
    vec2 c = abs(fract(p / cell) - 0.5);
    return smoothstep(from, to, max(c.x, c.y));
}

float floor_line(vec3 p) {
    return floor_grid_lines(p.xz, cell_size, 0.44, 0.49);
}

float floor_fine(vec3 p) {
    return floor_grid_lines(p.xz, cell_size * 0.25, 0.40, 0.5) * 0.14;
}

float floor_pulse(vec3 p, float t) {
    return 0.60 + 0.40 * sin(2.5 * t - 0.35 * p.z);
}

float floor_wave(vec3 p, float t) {
    return smoothstep(0.80, 1.0, sin(0.10 * p.z + 0.05 * p.x + 2.2 * t));
}

// The line colour on the centre line, the edge colour from 3.6 out.
vec3 floor_grid_color(float s) {
    float k = clamp(abs(s) / 3.6, 0.0, 1.0);
    return mix(line_color, edge_color, k * k);
}

float floor_centre_glow(float s) {
    return exp(-1.6 * abs(s)) * 0.16;
}

vec3 floor_emission(vec3 p, float s, float t) {
    return floor_grid_color(s) * (floor_line(p) * floor_pulse(p, t) + floor_fine(p)) +
           line_color * floor_wave(p, t) * 0.18 + line_color * floor_centre_glow(s);
}
