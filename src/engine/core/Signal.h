#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A typed event. Handlers run at once, inside emit(), in the order they subscribed.
// Connecting allocates; emitting does not. A handler may disconnect itself or others
// while the signal is being emitted; handlers connected during an emit first run on
// the next one.
template <typename... Args>
class Signal {
    // The handler lives on the heap so that it stays put while it runs, even if it
    // connects other handlers (growing the list) or disconnects itself.
    struct Slot {
        std::size_t id;
        bool alive;
        std::unique_ptr<std::function<void(Args...)>> handler;
    };
    struct Slots {
        std::vector<Slot> slots;
        std::size_t next_id = 1;
        int emitting = 0;
        bool has_gaps = false;

        void disconnect(std::size_t id) {
            for (Slot& slot : slots) {
                if (slot.id != id) continue;
                slot.alive = false;
                has_gaps = true;
            }
            if (emitting == 0) compact();
        }
        void compact() {
            if (!has_gaps) return;
            std::erase_if(slots, [](const Slot& slot) { return !slot.alive; });
            has_gaps = false;
        }
    };

public:
    // Disconnects when destroyed, so a subscriber never outlives its subscription.
    class Connection {
    public:
        Connection() = default;
        Connection(std::weak_ptr<Slots> slots, std::size_t id)
            : _slots(std::move(slots)), _id(id) {}
        Connection(Connection&& other) noexcept { *this = std::move(other); }
        Connection& operator=(Connection&& other) noexcept {
            if (this == &other) return *this;
            disconnect();
            _slots = std::move(other._slots);
            _id = std::exchange(other._id, 0);
            return *this;
        }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection() { disconnect(); }

        void disconnect() {
            if (auto slots = _slots.lock(); slots && _id != 0) slots->disconnect(_id);
            _slots.reset();
            _id = 0;
        }
        bool connected() const { return _id != 0 && !_slots.expired(); }

    private:
        std::weak_ptr<Slots> _slots;
        std::size_t _id = 0;
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler) {
        const std::size_t id = _slots->next_id++;
        _slots->slots.push_back(
            {id, true, std::make_unique<std::function<void(Args...)>>(std::move(handler))});
        return Connection(_slots, id);
    }

    void emit(Args... args) {
        // Keep the slot list alive even if a handler destroys the signal's owner.
        const std::shared_ptr<Slots> slots = _slots;
        ++slots->emitting;
        const std::size_t count = slots->slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!slots->slots[i].alive) continue;
            std::function<void(Args...)>& handler = *slots->slots[i].handler;
            handler(args...);
        }
        if (--slots->emitting == 0) slots->compact();
    }

    std::size_t connection_count() const {
        std::size_t count = 0;
        for (const Slot& slot : _slots->slots)
            count += slot.alive ? 1 : 0;
        return count;
    }

private:
    std::shared_ptr<Slots> _slots = std::make_shared<Slots>();
};
