// libFuzzer driver for the config store's parser: any bytes must parse or be refused
// without a crash, and whatever parses must write out and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ConfigFile::parse(text);
    if (!parsed) return 0;
    const std::string written = parsed->to_text();
    const auto again = ConfigFile::parse(written);
    if (!again || !(*again == *parsed) || again->to_text() != written) __builtin_trap();
    return 0;
}
