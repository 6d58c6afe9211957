#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Tween.h"

class Node;
class TweenManager;

// Owns one tween of the manager's pool; the tween is killed when the handle goes or
// is given another tween.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenManager& manager, std::size_t index, std::uint32_t generation)
        : _manager(&manager), _index(index), _generation(generation) {}
    ~TweenHandle() { kill(); }
    TweenHandle(TweenHandle&& other) noexcept { *this = std::move(other); }
    TweenHandle& operator=(TweenHandle&& other) noexcept;
    TweenHandle(const TweenHandle&) = delete;
    TweenHandle& operator=(const TweenHandle&) = delete;

    // The tween, or null once it has finished or been killed.
    Tween* get() const;
    Tween* operator->() const { return get(); }
    bool is_running() const { return get() != nullptr; }
    // Stops the tween where it is.
    void kill();

private:
    TweenManager* _manager = nullptr;
    std::size_t _index = 0;
    std::uint32_t _generation = 0;
};

// Runs every tween once per frame. The pool is reserved up front and reused (a
// finished or killed tween returns to it at once), so starting a tween during play
// allocates nothing.
class TweenManager {
public:
    explicit TweenManager(std::size_t reserve = 64);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // A new, empty tween on `owner` (which decides whether it runs while paused).
    [[nodiscard]] TweenHandle create(const Node* owner);
    void step(double delta, bool paused);

    std::size_t running_count() const;
    std::size_t pool_size() const { return _pool.size(); }

private:
    friend class TweenHandle;
    Tween* _get(std::size_t index, std::uint32_t generation);
    void _kill(std::size_t index, std::uint32_t generation);
    void _release(std::size_t index);

    // unique_ptr keeps tweens in place while the pool grows.
    std::vector<std::unique_ptr<Tween>> _pool;
    std::vector<std::size_t> _free;
};
