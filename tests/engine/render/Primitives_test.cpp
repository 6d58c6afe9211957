/*
 * Builds meshes with the primitives functions and checks them against a table of hand-computed
 * expectations. Each table row is run through three parameterized tests: counts and bounds, vertex
 * normals, and triangle winding. A row also carries a way to find an interior point, which the
 * normal test uses to tell outward from inward. Separate tests at the end cover the cone's apex,
 * raised segment counts and the material.
 */
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace {

// A point inside the solid from which every outward normal points away; for the
// torus, the nearest point of the tube's centre circle.
using InsidePoint = std::function<glm::vec3(const glm::vec3& surface_point)>;

// Enough for a convex solid, where one interior point lies behind every face.
InsidePoint fixed(glm::vec3 point) {
    return [point](const glm::vec3&) { return point; };
}

// A fixed point fails for a torus, because normals on the inner side of the tube point towards the
// axis. The point is projected onto the XZ plane and scaled to the major radius, so (1, 0, 0) with
// radius 1.5 gives (1.5, 0, 0). A point on the Y axis would make normalize divide by zero.
InsidePoint tube_centre(float major_radius) {
    return [major_radius](const glm::vec3& p) {
        const glm::vec2 flat(p.x, p.z);
        const glm::vec2 centre = glm::normalize(flat) * major_radius;
        return glm::vec3(centre.x, 0.0f, centre.y);
    };
}

struct PrimitiveCase {
    std::string name;
    // Deferred, so each test builds its own mesh.
    std::function<std::shared_ptr<Mesh>()> make;
    std::size_t vertices;
    std::size_t indices;
    glm::vec3 min;
    glm::vec3 max;
    InsidePoint inside;
};

std::vector<PrimitiveCase> cases() {
    using namespace primitives;
    // A sphere has rings + 2 rows of radial_segments + 1 vertices, the extra one closing the seam.
    // Bands touching a pole need one triangle per segment, the others two: 3 rings make 4 bands,
    // hence 8 * (1 + 2 + 2 + 1) = 48 triangles. With 4 rings no row sits on the equator, so the
    // rock's widest radius is sin 72° = 0.9511, and 7 segments make its X and Z bounds asymmetric.
    return {
        {"sphere",
         [] { return sphere({.radius = 1, .height = 2, .radial_segments = 8, .rings = 3}); },
         5 * 9,
         8 * 6 * 3,
         {-1, -1, -1},
         {1, 1, 1},
         fixed({0, 0, 0})},
        {"ellipsoid",
         [] { return sphere({.radius = 1, .height = 1, .radial_segments = 8, .rings = 3}); },
         5 * 9,
         8 * 6 * 3,
         {-1, -0.5f, -1},
         {1, 0.5f, 1},
         fixed({0, 0, 0})},
        {"low_poly_rock",
         [] { return sphere({.radius = 1, .height = 2, .radial_segments = 7, .rings = 4}); },
         6 * 8,
         7 * 8 * 3,
         {-0.9272f, -1, -0.8569f},
         {0.9272f, 1, 0.9511f},
         fixed({0, 0, 0})},
        {"box",
         [] {
             // Four vertices per face, since corners cannot be shared between different normals.
             return box({.size = {2, 1, 3}});
         },
         24,
         36,
         {-1, -0.5f, -1.5f},
         {1, 0.5f, 1.5f},
         fixed({0, 0, 0})},
        {"cylinder",
         [] {
             // Three side rows of 9, plus two caps of 9 rim vertices and a centre.
             return cylinder({.top_radius = 0.5f,
                              .bottom_radius = 1,
                              .height = 2,
                              .radial_segments = 8,
                              .rings = 1});
         },
         3 * 9 + 2 * 10,
         (8 * 2 * 2 + 2 * 8) * 3,
         {-1, -1, -1},
         {1, 1, 1},
         fixed({0, 0, 0})},
        {"cone",
         [] { return cone(1, 2, 8, 0); },
         2 * 9 + 10,
         (8 + 8) * 3,
         {-1, -1, -1},
         {1, 1, 1},
         fixed({0, -0.5f, 0})},
        {"torus",
         [] {
             // The tube's centre circle has radius (1 + 2) / 2 = 1.5.
             return torus({.inner_radius = 1, .outer_radius = 2, .rings = 8, .ring_segments = 4});
         },
         9 * 5,
         8 * 4 * 2 * 3,
         {-2, -0.5f, -2},
         {2, 0.5f, 2},
         tube_centre(1.5f)},
        {"prism",
         [] {
             // Two triangular ends and three quads: 2 * 3 + 3 * 4 = 18 vertices.
             return prism({.size = {2, 1, 1}});
         },
         18,
         24,
         {-1, -0.5f, -0.5f},
         {1, 0.5f, 0.5f},
         fixed({0, -1.0f / 6, 0})},
        {"prism_leaning_left",
         [] {
             // The apex sits above the left edge, moving the centroid to x = (-1 - 1 + 1) / 3.
             return prism({.size = {2, 1, 1}, .left_to_right = 0});
         },
         18,
         24,
         {-1, -0.5f, -0.5f},
         {1, 0.5f, 0.5f},
         fixed({-1.0f / 3, -1.0f / 6, 0})},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrimitiveCase.
void PrintTo(const PrimitiveCase& c, std::ostream* out) {
    *out << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// GoogleTest requires these names to be unique and free of spaces and punctuation.
std::string case_name(const ::testing::TestParamInfo<PrimitiveCase>& info) {
    return info.param.name;
}

void expect_near(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    for (int axis = 0; axis < 3; ++axis) {
        // The tolerance absorbs the four-decimal rounding of the table's bounds.
        EXPECT_NEAR(actual[axis], expected[axis], 1e-3f) << what << " axis " << axis;
    }
}

}  // namespace

TEST_P(PrimitiveTest, HasTheExpectedCountsAndBounds) {
    const auto mesh = GetParam().make();
    // ASSERT stops here, before surfaces[0] is read from an empty list.
    ASSERT_EQ(mesh->surfaces.size(), 1u);
    const Mesh::Surface& surface = mesh->surfaces[0];
    EXPECT_EQ(surface.vertices.size(), GetParam().vertices);
    EXPECT_EQ(surface.indices.size(), GetParam().indices);
    const AABB box = mesh->aabb();
    expect_near(box.position, GetParam().min, "min");
    expect_near(box.end(), GetParam().max, "max");
}

TEST_P(PrimitiveTest, NormalsAreUnitAndPointOutward) {
    const auto mesh = GetParam().make();
    for (const Vertex& vertex : mesh->surfaces[0].vertices) {
        EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
        const glm::vec3 away = vertex.position - GetParam().inside(vertex.position);
        EXPECT_GT(glm::dot(vertex.normal, away), 0.0f)
            << "at " << vertex.position.x << ", " << vertex.position.y << ", " << vertex.position.z;
    }
}

// Back-face culling keeps a triangle whose corners run counter-clockwise seen from
// outside: its winding normal must agree with its vertex normals.
TEST_P(PrimitiveTest, TrianglesRunCounterClockwiseSeenFromOutside) {
    const auto mesh = GetParam().make();
    const Mesh::Surface& surface = mesh->surfaces[0];
    for (std::size_t i = 0; i + 2 < surface.indices.size(); i += 3) {
        const Vertex& a = surface.vertices.at(surface.indices[i]);
        const Vertex& b = surface.vertices.at(surface.indices[i + 1]);
        const Vertex& c = surface.vertices.at(surface.indices[i + 2]);
        const glm::vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
        // A collapsed triangle has no direction to compare, so it must fail first.
        ASSERT_GT(glm::length(winding), 1e-6f) << "degenerate triangle " << i / 3;
        // Only the sign matters, so the summed normals need no averaging.
        EXPECT_GT(glm::dot(winding, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest, ::testing::ValuesIn(cases()), case_name);

TEST(Primitives, ConeEndsInOnePointAtTheTop) {
    const auto mesh = primitives::cone(1.0f, 2.0f, 6, 0);
    for (const Vertex& vertex : mesh->surfaces[0].vertices) {
        if (vertex.position.y > 0.99f) expect_near(vertex.position, {0, 1, 0}, "apex");
    }
}

TEST(Primitives, SegmentCountsBelowTheMinimumAreRaised) {
    const auto mesh =
        primitives::sphere({.radius = 1, .height = 2, .radial_segments = 0, .rings = -3});
    // 3 segments around, 2 bands.
    EXPECT_EQ(mesh->surfaces[0].vertices.size(), 3u * 4u);
    // Both bands touch a pole, so each segment adds one triangle per band.
    EXPECT_EQ(mesh->surfaces[0].indices.size(), 3u * 2u * 3u);
}

TEST(Primitives, TheMaterialGoesOnTheSurface) {
    auto material = std::make_shared<Material>();
    const auto mesh = primitives::box({}, material);
    // Compares pointers: the surface must refer to this very material, not an equal copy.
    EXPECT_EQ(mesh->surfaces[0].material, material);
}
