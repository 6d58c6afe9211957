#pragma once

#include <string>
#include <string_view>

// Text from outside (a backend's answer, a model file) made safe for one log line:
// control characters (C0, DEL and C1) and bytes that are not UTF-8 become \xNN, so
// the text can neither start a new line nor send the terminal an escape sequence.
// Everything else, Persian and joiners included, stays as it is.
class LogText {
public:
    static std::string escaped(std::string_view text);
};
