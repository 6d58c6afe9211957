// zarvel-replay-check: the server's checker of uploaded replays. It reads one replay
// on stdin, re-simulates it with the game's own simulation, headless, and prints one
// line: "verified score=N coins=M" (exit 0), where the run differs (exit 1), or why the
// replay is refused (exit 2). It runs as a child of zarvel-server, which sets its CPU
// budget; past it the kernel ends it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/ReplayVerifier.h"
#include "game/BuildIdentity.h"
#include "game/Replay.h"

namespace {
// Reads stdin up to one byte past the largest replay, so a larger one is told apart.
bool read_input(std::string& bytes) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > Replay::MAX_FILE_SIZE) return true;
    }
}
}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: zarvel-replay-check < REPLAY\n");
        return 2;
    }
    std::string bytes;
    if (!read_input(bytes)) {
        std::printf("cannot read the replay\n");
        return 2;
    }
    const Replay::Loaded loaded = Replay::from_bytes(bytes, BuildIdentity::simulation());
    if (!loaded) {
        std::printf("%s\n", loaded.error.c_str());
        return 2;
    }
    const ReplayPlayer::Verdict verdict = ReplayVerifier::verify(*loaded.replay);
    std::printf("%s\n", verdict.message.c_str());
    return verdict.verified ? 0 : 1;
}
