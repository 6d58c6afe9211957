// Start-up of the real program in a window on an X server of its own (Xvfb with Mesa
// llvmpipe): from the moment the process is started to its first drawn frame, and to
// the opening of the menu. The program says both on stdout when ZARVEL_STARTUP_REPORT
// is set, and the time is taken when the line arrives. The build's own backend serves
// (the default one never resolves, so the sign-in ends at once without a request).
//     build/bench/startup_bench
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with extra environment entries; its standard output comes through a
// pipe.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extra_env) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> env(extra_env);
        for (char** entry = environ; *entry; ++entry)
            env.emplace_back(*entry);
        std::vector<char*> argv, envp;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _out = out[0];
    }
    ~Child() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_out >= 0) close(_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return _pid > 0; }

    // The next line of its output, or none once `deadline` has passed or it closed it.
    std::optional<std::string> read_line(Clock::time_point deadline) {
        while (true) {
            if (const auto end = _buffer.find('\n'); end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd wait{_out, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(_out, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            _buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
};

// An X server for the whole program, on the first free display.
class XServer {
public:
    XServer()
        : _server({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten",
                   "tcp"},
                  {}) {
        if (const auto number = _server.read_line(Clock::now() + std::chrono::seconds(10)))
            display = ":" + *number;
    }

    std::string display;

private:
    Child _server;
};

// A data folder of the benchmark's own, removed at the end.
struct DataHome {
    DataHome() {
        char folder[] = "/tmp/zarvel-startup-XXXXXX";
        if (mkdtemp(folder)) path = folder;
    }
    ~DataHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

struct Times {
    double first_frame_seconds = 0.0;
    double menu_seconds = 0.0;
};

std::optional<Times> start_once(const std::string& display, const std::string& data_home) {
    const auto started = Clock::now();
    Child game({ZARVEL_BINARY},
               {"DISPLAY=" + display, "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=x11",
                "ZARVEL_STARTUP_REPORT=1", "XDG_DATA_HOME=" + data_home});
    if (!game.started()) return std::nullopt;
    const auto give_up = started + std::chrono::seconds(30);
    std::optional<double> first_frame;
    while (const auto line = game.read_line(give_up)) {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (*line == "[startup] first frame drawn") first_frame = seconds;
        if (*line == "[startup] menu open" && first_frame) return Times{*first_frame, seconds};
    }
    return std::nullopt;
}

// Manual time: process start to the menu; the first drawn frame as a counter.
void BM_StartUpToTheMenu(benchmark::State& state) {
    static XServer x_server;
    if (x_server.display.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // One player's data across the starts: the first one makes the save file.
    static const DataHome data_home;
    double first_frame_ms = 0.0;
    for (auto _ : state) {
        const std::optional<Times> times = start_once(x_server.display, data_home.path);
        if (!times) {
            state.SkipWithError("the program did not reach the menu");
            return;
        }
        state.SetIterationTime(times->menu_seconds);
        first_frame_ms = times->first_frame_seconds * 1e3;
    }
    state.counters["first_frame_ms"] = first_frame_ms;
}
BENCHMARK(BM_StartUpToTheMenu)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(false)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
