#pragma once

#include <string>

// The X server's own keyboard: its layout (setxkbmap) and real key presses (XTest),
// which reach the focused window as a player's would. Keys are X key codes, that is
// places on the keyboard.
class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool connected() const { return _display != nullptr; }
    // Where the key that types `keysym` ("a", "Left", "Arabic_sheen") sits now; 0 when
    // no key types it.
    int key_code(const std::string& keysym) const;
    // Switches the server to the XKB layout, as `setxkbmap -layout NAME`.
    bool set_layout(const std::string& layout);
    void hold(int key_code, bool down);

private:
    void* _display;  // Display*
};
