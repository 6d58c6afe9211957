/*
 * Looks up and presses keys through one X display connection, opened by the constructor and closed
 * by the destructor. Without a connection a lookup gives 0 and a press does nothing; switching the
 * layout runs setxkbmap as a separate process instead.
 */
#include "XKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace {
Display* as_display(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

XKeyboard::XKeyboard() : _display(XOpenDisplay(nullptr)) {}

XKeyboard::~XKeyboard() {
    if (_display) XCloseDisplay(as_display(_display));
}

int XKeyboard::key_code(const std::string& keysym) const {
    if (!_display) return 0;
    XSync(as_display(_display), False);
    return XKeysymToKeycode(as_display(_display), XStringToKeysym(keysym.c_str()));
}

bool XKeyboard::set_layout(const std::string& layout) {
    // The name is the test's own, never outside input.
    return std::system(("setxkbmap -layout " + layout).c_str()) == 0;
}

void XKeyboard::hold(int key_code, bool down) {
    if (!_display) return;
    XTestFakeKeyEvent(as_display(_display), static_cast<unsigned>(key_code), down ? True : False,
                      CurrentTime);
    // Sends the event out of Xlib's buffer and waits until the server has processed it, so later
    // steps find the key already pressed or released.
    XSync(as_display(_display), False);
}
