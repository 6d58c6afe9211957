#pragma once

// One input event on its way from the platform to the UI and then to the game.
// A receiver that acts on it marks it handled, and it goes no further.
class InputEvent {
public:
    enum class Kind {
        KEY,
        MOUSE_BUTTON,
        MOUSE_MOTION,
        MOUSE_WHEEL,
        SCREEN_TOUCH,
        SCREEN_DRAG,
        JOYPAD_BUTTON,
        JOYPAD_MOTION,
    };

    explicit InputEvent(Kind kind) : kind(kind) {}
    virtual ~InputEvent() = default;

    // The event as its concrete type, or null when it is of another kind.
    template <typename T>
    T* as() {
        return kind == T::KIND ? static_cast<T*>(this) : nullptr;
    }
    template <typename T>
    const T* as() const {
        return kind == T::KIND ? static_cast<const T*>(this) : nullptr;
    }

    Kind kind;
    bool handled = false;
};
