/*
 * Builds the triangle meshes of the basic shapes. Each generator clamps its parameters, feeds
 * vertices and triangles to a SurfaceBuilder and ends with finish, which moves the collected
 * surface into a new mesh. Curved shapes first lay down a row-major grid of vertices and then
 * index it with grid_triangles, while flat faces go through quad or flat_triangle, which choose
 * the winding from the normal. Triangles refer to vertices by index, so vertices must be added in
 * exactly the order that the index arithmetic expects.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace primitives {
namespace {

constexpr float TAU = 6.28318530717958647692f;

// Collects one surface's vertices and triangles.
class SurfaceBuilder {
public:
    // Returns the new vertex's index. Calls in a row give consecutive indices, which the quads,
    // grids and caps rely on.
    std::uint32_t vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
        _surface.vertices.push_back({position, normal, uv});
        return static_cast<std::uint32_t>(_surface.vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        _surface.indices.insert(_surface.indices.end(), {a, b, c});
    }
    // A flat quad whose corners go around in either direction; it faces `normal`.
    void quad(const glm::vec3 (&corners)[4], const glm::vec3& normal) {
        // V grows downward: for corners that go counter-clockwise from the bottom left, the bottom
        // edge gets v = 1 and the top edge v = 0.
        static constexpr glm::vec2 UVS[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // The cross product of two edges from corner 0 points to the side from which the corners
        // run counter-clockwise. If that is not the side of the normal, the corners are walked
        // backward as 3, 2, 1, 0.
        const bool counter_clockwise =
            glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0;
        std::uint32_t first = 0;
        for (int i = 0; i < 4; ++i) {
            const int corner = counter_clockwise ? i : 3 - i;
            const std::uint32_t index = vertex(corners[corner], normal, UVS[i]);
            if (i == 0) first = index;
        }
        // Both triangles share the diagonal from the first to the third vertex.
        triangle(first, first + 1, first + 2);
        triangle(first, first + 2, first + 3);
    }
    // A flat triangle facing `normal`.
    void flat_triangle(const glm::vec3& a, glm::vec3 b, glm::vec3 c, const glm::vec3& normal) {
        // Exchanging two corners reverses the winding; b and c are taken by value, so the caller's
        // points stay as they were.
        if (glm::dot(glm::cross(b - a, c - a), normal) < 0) std::swap(b, c);
        const std::uint32_t first = vertex(a, normal, {0.0f, 1.0f});
        vertex(b, normal, {1.0f, 1.0f});
        vertex(c, normal, {0.5f, 0.0f});
        triangle(first, first + 1, first + 2);
    }
    // A grid of (rows + 1) × (columns + 1) vertices, row-major, whose quads run
    // counter-clockwise in the order (row, column) → (row + 1, column) → (row + 1,
    // column + 1). Triangles that collapse because a whole row sits on one point (a
    // pole or an apex) are left out.
    void grid_triangles(std::uint32_t first, int rows, int columns,
                        const std::vector<bool>& collapsed_rows) {
        // A row holds columns + 1 vertices because the seam is stored twice. With 64 columns, row
        // 1 starts at first + 65.
        const auto at = [&](int row, int column) {
            return first + static_cast<std::uint32_t>(row * (columns + 1) + column);
        };
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const std::uint32_t a = at(row, column), b = at(row + 1, column),
                                    c = at(row + 1, column + 1), d = at(row, column + 1);
                // This triangle has its edge b–c on the lower row and the next one has a–d on the
                // upper row, so each depends on a different flag. Under a pole at the top only (a,
                // b, c) is left, above one at the bottom only (a, c, d). The flags need rows + 1
                // entries.
                if (!collapsed_rows[row + 1]) triangle(a, b, c);
                if (!collapsed_rows[row]) triangle(a, c, d);
            }
        }
    }

    // Moves the surface out, so a builder makes one mesh and is not used again.
    std::shared_ptr<Mesh> finish(std::shared_ptr<Material> material) {
        _surface.material = std::move(material);
        return std::make_shared<Mesh>(std::move(_surface));
    }

private:
    Mesh::Surface _surface;
};

float non_negative(float value) {
    return std::max(value, 0.0f);
}
glm::vec3 non_negative(const glm::vec3& value) {
    return glm::max(value, glm::vec3(0.0f));
}

// The unit vector around the Y axis at angle `phi`, starting at +Z and turning
// toward +X.
glm::vec3 around_y(float phi) {
    return {std::sin(phi), 0.0f, std::cos(phi)};
}

}  // namespace

std::shared_ptr<Mesh> sphere(const SphereParams& params, std::shared_ptr<Material> material) {
    const int segments = std::max(params.radial_segments, 3);
    // The minimum of one ring gives two bands. With a single band both of its rows would be poles,
    // and grid_triangles would leave out every triangle.
    const int bands = std::max(params.rings, 1) + 1;
    const float radius = non_negative(params.radius);
    const float half_height = non_negative(params.height) * 0.5f;
    SurfaceBuilder builder;
    std::vector<bool> collapsed(bands + 1, false);
    // The poles are flagged by hand, since the sine of a rounded half turn need not come out as
    // exactly 0.
    collapsed.front() = collapsed.back() = true;
    for (int row = 0; row <= bands; ++row) {
        const float v = static_cast<float>(row) / bands;
        const float polar = v * TAU * 0.5f;
        const float y = std::cos(polar), ring = std::sin(polar);
        // The last column repeats the first one's place with u = 1, so that the texture does not
        // run backward across the seam.
        for (int column = 0; column <= segments; ++column) {
            const float u = static_cast<float>(column) / segments;
            const glm::vec3 unit = around_y(u * TAU) * ring + glm::vec3(0.0f, y, 0.0f);
            const glm::vec3 position(unit.x * radius, unit.y * half_height, unit.z * radius);
            // The ellipsoid's normal is the unit sphere's scaled by the inverse radii.
            glm::vec3 normal(unit.x * half_height, unit.y * radius, unit.z * half_height);
            // Multiplying by the other radius, rather than dividing by its own, gives the same
            // direction without dividing by 0. If both are 0 the vector has no length and
            // normalize would give NaN, hence the fallback along Y.
            normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : glm::vec3(0, y, 0);
            builder.vertex(position, normal, {u, v});
        }
    }
    builder.grid_triangles(0, bands, segments, collapsed);
    return builder.finish(std::move(material));
}

std::shared_ptr<Mesh> box(const BoxParams& params, std::shared_ptr<Material> material) {
    const glm::vec3 half = non_negative(params.size) * 0.5f;
    // In each row right × up equals the normal, so the corners below already run counter-clockwise
    // from the bottom left, and quad keeps their order.
    static constexpr glm::vec3 FACES[6][3] = {
        // normal, right, up as seen from outside
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    SurfaceBuilder builder;
    for (const auto& [normal, right, up] : FACES) {
        // Each sum has ±1 on every axis, which half then scales. For size (2, 4, 6) the first
        // corner of the +X face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
        const glm::vec3 corners[4] = {
            (normal - right - up) * half,
            (normal + right - up) * half,
            (normal + right + up) * half,
            (normal - right + up) * half,
        };
        builder.quad(corners, normal);
    }
    return builder.finish(std::move(material));
}

std::shared_ptr<Mesh> cylinder(const CylinderParams& params, std::shared_ptr<Material> material) {
    const int segments = std::max(params.radial_segments, 3);
    const int bands = std::max(params.rings, 0) + 1;
    const float top = non_negative(params.top_radius);
    const float bottom = non_negative(params.bottom_radius);
    const float height = non_negative(params.height);
    const float half_height = height * 0.5f;
    // The side leans by this much outward per unit of height going down.
    const float slope = height > 0 ? (bottom - top) / height : 0.0f;
    SurfaceBuilder builder;
    std::vector<bool> collapsed(bands + 1);
    for (int row = 0; row <= bands; ++row) {
        const float v = static_cast<float>(row) / bands;
        const float radius = top + (bottom - top) * v;
        // A radius of 0 puts the whole row on the axis. Its vertices are still added, one per
        // column, because each has its own normal and the grid needs full rows.
        collapsed[row] = radius <= 0.0f;
        for (int column = 0; column <= segments; ++column) {
            const float u = static_cast<float>(column) / segments;
            const glm::vec3 outward = around_y(u * TAU);
            const glm::vec3 position = outward * radius + glm::vec3(0, half_height - height * v, 0);
            const glm::vec3 normal = glm::normalize(outward + glm::vec3(0.0f, slope, 0.0f));
            builder.vertex(position, normal, {u, v});
        }
    }
    builder.grid_triangles(0, bands, segments, collapsed);
    // The caps get vertices of their own, since at the rim their normals differ from the side's.
    for (const float side : {1.0f, -1.0f}) {
        const float radius = side > 0 ? top : bottom;
        // A cap without a radius has no area; this is how a cone goes without its top.
        if (radius <= 0.0f) continue;
        const glm::vec3 normal(0.0f, side, 0.0f);
        const std::uint32_t centre = builder.vertex(normal * half_height, normal, {0.5f, 0.5f});
        for (int column = 0; column <= segments; ++column) {
            const glm::vec3 outward = around_y(static_cast<float>(column) / segments * TAU);
            // The rim maps to a circle of radius 0.5 around the middle of the texture.
            builder.vertex(outward * radius + normal * half_height, normal,
                           {0.5f + 0.5f * outward.x, 0.5f - 0.5f * side * outward.z});
        }
        for (int column = 0; column < segments; ++column) {
            // Rim vertices follow the centre directly. For the last column b is the repeated seam
            // vertex, so no wrap-around is needed.
            const std::uint32_t a = centre + 1 + column, b = a + 1;
            // Going around toward +X faces up.
            if (side > 0) {
                builder.triangle(centre, a, b);
            } else {
                builder.triangle(centre, b, a);
            }
        }
    }
    return builder.finish(std::move(material));
}

std::shared_ptr<Mesh> cone(float radius, float height, int radial_segments, int rings,
                           std::shared_ptr<Material> material) {
    // With a top radius of 0, cylinder leaves out the top cap and the triangles that would
    // collapse at the apex; it also clamps the other values.
    return cylinder({.top_radius = 0.0f,
                     .bottom_radius = radius,
                     .height = height,
                     .radial_segments = radial_segments,
                     .rings = rings},
                    std::move(material));
}

std::shared_ptr<Mesh> torus(const TorusParams& params, std::shared_ptr<Material> material) {
    const int rings = std::max(params.rings, 3);
    const int segments = std::max(params.ring_segments, 3);
    // Sorting the radii lets them come in either order.
    const float inner = non_negative(std::min(params.inner_radius, params.outer_radius));
    const float outer = non_negative(std::max(params.inner_radius, params.outer_radius));
    // Radii 0.5 and 1 give a centre circle of radius 0.75 and a tube of radius 0.25.
    const float major = (inner + outer) * 0.5f;
    const float minor = (outer - inner) * 0.5f;
    SurfaceBuilder builder;
    for (int ring = 0; ring <= rings; ++ring) {
        const float u = static_cast<float>(ring) / rings;
        const glm::vec3 outward = around_y(u * TAU);
        for (int segment = 0; segment <= segments; ++segment) {
            const float v = static_cast<float>(segment) / segments;
            const float angle = v * TAU;
            // Angle 0 points away from the Y axis and a quarter turn points up. The vertex lies on
            // the centre circle, moved by the tube's radius along this normal.
            const glm::vec3 normal = outward * std::cos(angle) + glm::vec3(0, std::sin(angle), 0);
            builder.vertex(outward * major + normal * minor, normal, {u, v});
        }
    }
    // Each row is a circle around the tube, not a pole, so no row is flagged.
    builder.grid_triangles(0, rings, segments, std::vector<bool>(rings + 1, false));
    return builder.finish(std::move(material));
}

std::shared_ptr<Mesh> prism(const PrismParams& params, std::shared_ptr<Material> material) {
    const glm::vec3 half = non_negative(params.size) * 0.5f;
    const float share = std::clamp(params.left_to_right, 0.0f, 1.0f);
    // With a width of 2 and a share of 0.25 the apex is at -1 + 0.25 * 2 * 1 = -0.5.
    const float apex_x = -half.x + share * 2.0f * half.x;
    SurfaceBuilder builder;
    for (const float side : {1.0f, -1.0f}) {
        const float z = side * half.z;
        // The same corner order serves front and back; flat_triangle turns the back one around.
        builder.flat_triangle(glm::vec3(-half.x, -half.y, z), glm::vec3(half.x, -half.y, z),
                              glm::vec3(apex_x, half.y, z), {0.0f, 0.0f, side});
    }
    // The slanted sides lean away from the apex's foot: their normals are the edges
    // turned a quarter outward in the XY plane.
    const auto slant = [&](float base_x, float outward) {
        // For width 2, height 2 and a centred apex, the left edge is (1, 2) and its normal (-2, 1)
        // before normalizing.
        const glm::vec2 edge(apex_x - base_x, 2.0f * half.y);
        glm::vec3 normal(edge.y * outward, -edge.x * outward, 0.0f);
        // The edge has no length when the height is 0 and the apex is right over this base corner;
        // the normal then points straight sideways.
        normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : glm::vec3(outward, 0, 0);
        // This order runs counter-clockwise for the left side and clockwise for the right, which
        // quad evens out.
        const glm::vec3 corners[4] = {
            glm::vec3(base_x, -half.y, half.z), glm::vec3(apex_x, half.y, half.z),
            glm::vec3(apex_x, half.y, -half.z), glm::vec3(base_x, -half.y, -half.z)};
        builder.quad(corners, normal);
    };
    slant(-half.x, -1.0f);
    slant(half.x, 1.0f);
    const glm::vec3 bottom[4] = {
        glm::vec3(-half.x, -half.y, half.z), glm::vec3(half.x, -half.y, half.z),
        glm::vec3(half.x, -half.y, -half.z), glm::vec3(-half.x, -half.y, -half.z)};
    // The corners are listed as seen from above, so quad reverses them to face down.
    builder.quad(bottom, {0.0f, -1.0f, 0.0f});
    return builder.finish(std::move(material));
}

}  // namespace primitives
