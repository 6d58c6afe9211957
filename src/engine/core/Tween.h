#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

class Node;
class Node3D;

// Timed animation of properties. A tween holds a few tracks, each moving one value
// (a real, a vector or a colour) from one value to another through a setter, with an
// easing curve. Tracks run one after another unless added in parallel. Tweens live in
// the TweenManager's pool and are reached through a TweenHandle, which kills its tween
// when it goes; a tween stops while the tree is paused unless its owner always runs.
class Tween {
public:
    enum class Ease { LINEAR, BACK_OUT, CUBIC_OUT };
    static constexpr std::size_t MAX_TRACKS = 8;

    // The setter gets the eased value; reals arrive in x, vectors in xyz.
    using Setter = std::function<void(const glm::vec4&)>;

    static float ease(Ease ease, float t);

    // Following tracks start together with the previous one (true) or after every track
    // so far has ended (false, the default).
    Tween& set_parallel(bool parallel = true);
    // Only the next track starts together with the previous one.
    Tween& parallel();

    Tween& tween_value(Setter setter, glm::vec4 from, glm::vec4 to, double duration,
                       Ease ease = Ease::LINEAR);
    Tween& tween_float(std::function<void(float)> setter, float from, float to, double duration,
                       Ease ease = Ease::LINEAR);
    // The node's scale (keeping its rotation) and position.
    Tween& tween_scale(Node3D& node, glm::vec3 from, glm::vec3 to, double duration,
                       Ease ease = Ease::LINEAR);
    Tween& tween_position(Node3D& node, glm::vec3 from, glm::vec3 to, double duration,
                          Ease ease = Ease::LINEAR);

    bool is_running() const { return _running; }
    double elapsed() const { return _elapsed; }
    double total_duration() const { return _end; }

private:
    friend class TweenManager;

    struct Track {
        Setter setter;
        glm::vec4 from{0.0f};
        glm::vec4 to{0.0f};
        double start = 0.0;
        double duration = 0.0;
        Ease ease = Ease::LINEAR;
        bool done = false;
    };

    void _reset(const Node* owner, std::uint32_t generation);
    // Advances by delta; false once every track has ended.
    bool _step(double delta);

    std::array<Track, MAX_TRACKS> _tracks;
    std::size_t _track_count = 0;
    double _elapsed = 0.0;
    double _group_start = 0.0;
    double _end = 0.0;
    bool _parallel = false;
    bool _next_parallel = false;
    bool _running = false;
    const Node* _owner = nullptr;
    std::uint32_t _generation = 0;
};
