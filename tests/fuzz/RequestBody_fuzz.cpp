// libFuzzer driver for the server's request reading: any bytes are read as a body or
// refused with a message, never a crash; every field reader copes with whatever the
// body holds; names are checked and keyed without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/accounts/NameRules.h"
#include "server/http/RequestBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RequestBody body = RequestBody::parse(text);
    if (!body.ok() && body.problem().empty()) __builtin_trap();
    if (body.ok()) {
        const std::string name = body.text("username", false);
        body.integer("score", 0, 2147483647);
        body.record("extra");
        body.text("game");
        if (!body.ok() && body.problem().empty()) __builtin_trap();
        if (!NameRules::problem(name) && NameRules::key(name).empty()) __builtin_trap();
    }
    if (!NameRules::problem(text)) NameRules::key(text);
    return 0;
}
