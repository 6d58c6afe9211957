/*
 * Lends tweens from a reused pool and advances the running ones. A handle names a slot by index
 * and generation, and a lookup succeeds only while the generation matches and the slot is running.
 * Finishing and killing both go through _release, which advances the generation and returns the
 * index to the free list. Handles keep a plain pointer to the manager, so it must outlive them.
 */
#include "engine/core/TweenManager.h"

#include "engine/core/Node.h"

TweenHandle& TweenHandle::operator=(TweenHandle&& other) noexcept {
    if (this == &other) return *this;
    kill();
    _manager = other._manager;
    _index = other._index;
    _generation = other._generation;
    // The emptied handle's destructor then has nothing to kill; otherwise it would stop the tween
    // just taken over.
    other._manager = nullptr;
    return *this;
}

Tween* TweenHandle::get() const {
    return _manager ? _manager->_get(_index, _generation) : nullptr;
}

void TweenHandle::kill() {
    if (!_manager) return;
    _manager->_kill(_index, _generation);
    _manager = nullptr;
}

TweenManager::TweenManager(std::size_t reserve) {
    _pool.reserve(reserve);
    _free.reserve(reserve);
    for (std::size_t i = 0; i < reserve; ++i) {
        _pool.push_back(std::make_unique<Tween>());
        // Pushed in reverse because create takes from the back: slot 0 is lent first.
        _free.push_back(reserve - 1 - i);
    }
}

TweenHandle TweenManager::create(const Node* owner) {
    if (_free.empty()) {
        _pool.push_back(std::make_unique<Tween>());
        _free.push_back(_pool.size() - 1);
    }
    const std::size_t index = _free.back();
    _free.pop_back();
    Tween& tween = *_pool[index];
    // Generation 0 marks a free slot, so a live tween never has it.
    std::uint32_t generation = tween._generation + 1;
    if (generation == 0) generation = 1;
    tween._reset(owner, generation);
    return TweenHandle(*this, index, generation);
}

void TweenManager::step(double delta, bool paused) {
    // A setter may create tweens and so grow the pool during the loop; an index survives that,
    // where an iterator would not.
    for (std::size_t i = 0; i < _pool.size(); ++i) {
        Tween& tween = *_pool[i];
        if (!tween._running) continue;
        if (paused && !(tween._owner && tween._owner->runs_while_paused())) continue;
        // A tween with no tracks yet waits for them.
        if (tween._track_count == 0) continue;
        // A finished tween goes back to the pool at once; its handle goes stale.
        if (!tween._step(delta)) _release(i);
    }
}

std::size_t TweenManager::running_count() const {
    std::size_t count = 0;
    for (const auto& tween : _pool)
        count += tween->_running ? 1 : 0;
    return count;
}

Tween* TweenManager::_get(std::size_t index, std::uint32_t generation) {
    if (index >= _pool.size()) return nullptr;
    Tween& tween = *_pool[index];
    if (tween._generation != generation || !tween._running) return nullptr;
    return &tween;
}

void TweenManager::_kill(std::size_t index, std::uint32_t generation) {
    if (index >= _pool.size()) return;
    // A tween that has already ended is left alone, so its index cannot enter the free list twice.
    if (_pool[index]->_generation != generation || !_pool[index]->_running) return;
    _release(index);
}

void TweenManager::_release(std::size_t index) {
    Tween& tween = *_pool[index];
    // Saved first because _reset sets it to 0. A tween released at generation 5 leaves the slot at
    // 6, and the next create makes it 7.
    const std::uint32_t generation = tween._generation;
    tween._reset(nullptr, 0);
    // A generation that no handle holds: stale handles stay stale.
    tween._generation = generation + 1 == 0 ? 1 : generation + 1;
    _free.push_back(index);
}
