// What a save costs: parsing and writing the text of a typical save file, and the whole
// atomic write (temporary file, fsync, rename, directory fsync) that every save_game does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/ConfigFile.h"

namespace {

const std::string TYPICAL =
    "[device]\nid=\"0123456789abcdef0123456789abcdef\"\n\n"
    "[progress]\nhigh_score=5120\ncoins=777\nactive_skin=\"ruby\"\n"
    "owned_skins=[\"ruby\",\"sky\",\"gold\",\"core\"]\nplayer_username=\"u7202601010930\"\n\n"
    "[settings]\nmusic_muted=false\nsfx_muted=true\ncontrol_mode=\"drag\"\n"
    "drag_sensitivity=1.7\ngyro_sensitivity=0.9\n\n"
    "[auth]\nuser_id=42\nusername=\"علی\"\nis_guest=true\n";

void BM_Parse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigFile::parse(TYPICAL));
}
BENCHMARK(BM_Parse);

// A damaged or hand-made file with many distinct keys, or many sections: the cost per
// line must stay flat as the file grows (compare the per-line time across sizes).
std::string many_lines(int count, bool sections) {
    std::string text = "[progress]\n";
    for (int i = 0; i < count; ++i) {
        text += sections ? "[s" + std::to_string(i) + "]\nk=1\n" : "k" + std::to_string(i) + "=1\n";
    }
    return text;
}

void BM_ParseManyKeys(benchmark::State& state) {
    const std::string text = many_lines(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigFile::parse(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseManyKeys)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_ParseManySections(benchmark::State& state) {
    const std::string text = many_lines(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigFile::parse(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseManySections)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_ToText(benchmark::State& state) {
    const ConfigFile file = *ConfigFile::parse(TYPICAL);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.to_text());
}
BENCHMARK(BM_ToText);

void BM_AtomicSave(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(pattern) / "save.cfg";
    const ConfigFile file = *ConfigFile::parse(TYPICAL);
    for (auto _ : state) {
        if (!file.save(path)) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_AtomicSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
