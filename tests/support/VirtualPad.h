#pragma once

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

// A controller of SDL's virtual joystick driver: SDL reports and updates it as it does a
// real one. With `mapped`, it declares the standard controller layout (SDL maps it
// itself); without, it is a plain joystick that needs a mapping.
class VirtualPad {
public:
    explicit VirtualPad(bool mapped, bool rumbles = true) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = mapped ? SDL_CONTROLLER_AXIS_MAX : 3;
        desc.nbuttons = mapped ? SDL_CONTROLLER_BUTTON_MAX : 4;
        desc.vendor_id = 0x1209;
        desc.product_id = mapped ? 0x0001 : 0x0002;
        desc.name = mapped ? "Virtual pad" : "Virtual stick";
        desc.userdata = this;
        if (rumbles) desc.Rumble = &VirtualPad::rumble;
        _index = SDL_JoystickAttachVirtualEx(&desc);
        _joystick = SDL_JoystickOpen(_index);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return _joystick != nullptr; }
    SDL_JoystickID instance() const { return SDL_JoystickInstanceID(_joystick); }
    std::string guid() const {
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(_joystick), text, sizeof text);
        return text;
    }
    void set_axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(_joystick, axis, value); }
    void unplug() {
        if (!_joystick) return;
        SDL_JoystickClose(_joystick);
        SDL_JoystickDetachVirtual(_index);
        _joystick = nullptr;
    }

    std::vector<std::pair<Uint16, Uint16>> rumbles;  // strong (low), weak (high)

private:
    static int SDLCALL rumble(void* self, Uint16 low, Uint16 high) {
        static_cast<VirtualPad*>(self)->rumbles.emplace_back(low, high);
        return 0;
    }

    int _index = -1;
    SDL_Joystick* _joystick = nullptr;
};
