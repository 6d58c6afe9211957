// libFuzzer driver for the replay reader: any bytes must load or be refused with a
// reason, never crash; whatever loads must write out to the very same bytes, and its
// event stream must read to the end without an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/Replay.h"
#include "game/ReplayEventReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Replay::Loaded loaded = Replay::from_bytes(bytes, {});
    if (!loaded) {
        if (!loaded.refusal || loaded.error.empty() ||
            loaded.error.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    if (loaded.replay->to_bytes() != bytes) __builtin_trap();
    ReplayEventReader events(loaded.replay->events, loaded.replay->ticks);
    std::uint32_t last_tick = 0;
    while (events.has_event()) {
        if (events.event().tick < last_tick || events.event().tick > loaded.replay->ticks) {
            __builtin_trap();
        }
        last_tick = events.event().tick;
        events.advance();
    }
    if (!events.error().empty()) __builtin_trap();
    return 0;
}
