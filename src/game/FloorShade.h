#pragma once

#include <memory>

class Material;
class Mesh;
class MeshInstance3D;

// A soft dark pool on the floor under an obstacle or a booster pad, like the shadow of
// a light overhead: it darkens the bright grid around the object, so the object stands
// out from the floor in every light. One mesh and one material for the whole class.
class FloorShade {
public:
    FloorShade() = delete;

    static constexpr float LIFT = 0.02f;  // above the floor's top, against z-fighting
    static constexpr float DARKNESS = 0.9f;
    static constexpr float HIGH_CONTRAST_DARKNESS = 0.95f;
    // Seen from the chase camera the floor runs away from the eye: the pool reaches
    // further along the track than across it, so it frames the object on screen.
    static constexpr float ALONG = 1.6f;

    // A pool `radius` wide across the track around the object's origin, which stands on
    // the floor.
    static std::unique_ptr<MeshInstance3D> make(float radius);
    // Resizes a pool made by `make`, for a slot that shows objects of several sizes.
    static void set_radius(MeshInstance3D& shade, float radius);
    // Darker with the high-contrast setting; applies to every pool at once.
    static void set_high_contrast(bool high);
    static void clear_class_caches();

private:
    static void _build();

    static inline std::shared_ptr<Mesh> _mesh;
    static inline std::shared_ptr<Material> _material;
    static inline bool _high_contrast = false;
};
