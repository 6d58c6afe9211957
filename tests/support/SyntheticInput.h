#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>

#include "engine/core/SceneTree.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/Control.h"

// Player input made up as SDL events and sent through the same path as the real
// ones: SdlInput translates them and the scene tree routes them (UI first, then the
// game). Positions are in pixels of the visible view.
class SyntheticInput {
public:
    explicit SyntheticInput(SceneTree& tree, glm::vec2 view_size = {800.0f, 1280.0f})
        : _tree(tree), _sdl(tree) {
        tree.input().set_view_size(view_size);
    }

    SdlInput& sdl() { return _sdl; }

    void key(SDL_Scancode physical_key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = physical_key;
        event.key.repeat = repeat ? 1 : 0;
        _sdl.handle_event(event);
    }

    void touch_down(SDL_FingerID finger, glm::vec2 at) { _finger(SDL_FINGERDOWN, finger, at); }
    void touch_up(SDL_FingerID finger, glm::vec2 at) { _finger(SDL_FINGERUP, finger, at); }
    void touch_move(SDL_FingerID finger, glm::vec2 at) { _finger(SDL_FINGERMOTION, finger, at); }

    // With `from_touch`, the event is marked as SDL marks the mouse events it makes up
    // from touches.
    void mouse_button(bool down, glm::vec2 at, bool from_touch = false,
                      Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        _sdl.handle_event(event);
        _mouse = at;
    }
    // A press and release at the middle of a control (a layer of scale 1).
    void click(const Control& control) {
        const Rect2 rect = control.get_global_rect();
        const glm::vec2 centre = rect.position + rect.size * 0.5f;
        mouse_button(true, centre);
        mouse_button(false, centre);
    }
    void mouse_move(glm::vec2 at, bool from_touch = false) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
        event.motion.x = static_cast<Sint32>(at.x);
        event.motion.y = static_cast<Sint32>(at.y);
        event.motion.xrel = static_cast<Sint32>(at.x - _mouse.x);
        event.motion.yrel = static_cast<Sint32>(at.y - _mouse.y);
        _sdl.handle_event(event);
        _mouse = at;
    }

private:
    void _finger(Uint32 type, SDL_FingerID finger, glm::vec2 at) {
        const glm::vec2 view = _tree.input().view_size();
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = at.x / view.x;
        event.tfinger.y = at.y / view.y;
        _sdl.handle_event(event);
    }

    SceneTree& _tree;
    SdlInput _sdl;
    glm::vec2 _mouse{0.0f};
};
