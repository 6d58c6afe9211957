// Model files crafted to crash the game or exhaust it, each loaded in a child process
// whose address space may grow by at most 256 MiB: a crash, a stack overflow or an
// allocation beyond the limit shows as the child's death. Each must be reported once
// and load as missing. Under AddressSanitizer, which reserves terabytes of address
// space up front, the children run without the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "support/GlbWriter.h"
#include "support/ModelFixtures.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZARVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr std::size_t GROWTH_LIMIT = 256u << 20;

struct ContainedLoad {
    bool ended_normally = false;  // returned from the load, not killed by a signal
    bool loaded = false;
    std::string output;
    // How far the child's address space and resident memory grew at their peak.
    long peak_address_kib = 0;
    long peak_resident_kib = 0;
};

// A field of /proc/self/status, in KiB.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

void limit_address_space_growth(std::size_t growth) {
#ifndef ZARVEL_UNDER_ASAN
    const rlim_t limit = static_cast<rlim_t>(status_kib("VmSize")) * 1024 + growth;
    const rlimit bounds{limit, limit};
    setrlimit(RLIMIT_AS, &bounds);
#else
    (void)growth;
#endif
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    return text;
}

// The child's high-water marks start at its size when forked.
ContainedLoad load_contained(const std::filesystem::path& file) {
    int output[2], figures[2];
    if (pipe(output) != 0 || pipe(figures) != 0) return {};
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(output[0]);
        close(figures[0]);
        dup2(output[1], STDOUT_FILENO);
        const long address_kib = status_kib("VmSize");
        const long resident_kib = status_kib("VmRSS");
        limit_address_space_growth(GROWTH_LIMIT);
        bool loaded = false;
        try {
            loaded = GltfLoader::load(file.string()) != nullptr;
        } catch (...) {
            _exit(40);  // an exception out of the loader is a failure too, never a test's
        }
        std::fflush(stdout);
        const std::string grown = std::to_string(status_kib("VmPeak") - address_kib) + " " +
                                  std::to_string(status_kib("VmHWM") - resident_kib);
        if (write(figures[1], grown.data(), grown.size()) < 0) _exit(30);
        _exit(loaded ? 10 : 20);
    }
    close(output[1]);
    close(figures[1]);
    ContainedLoad result;
    result.output = read_all(output[0]);
    std::istringstream(read_all(figures[0])) >> result.peak_address_kib >> result.peak_resident_kib;
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.ended_normally = code == 10 || code == 20;
    result.loaded = code == 10;
    return result;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    GlbWriter::save_bytes(path, bytes);
}

// A file of `size` bytes that takes no room on the disk, after `start`.
void write_sparse_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& start,
                       std::uintmax_t size) {
    write_file(path, start);
    std::filesystem::resize_file(path, size);
}

}  // namespace

TEST(GltfLoaderLimits, CraftedFilesAreReportedOnceAndLoadAsMissing) {
    const TempDir dir;
    const std::vector<std::uint8_t> glb_header = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 0, 0, 0, 0xC0};
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const char* reason;
    } cases[] = {
        {"an image whose view runs past its buffer",
         [](const auto& path) { write_file(path, model_fixtures::image_view_past_buffer()); },
         "buffer view runs past its buffer"},
        {"15000 nested arrays in extras",
         [](const auto& path) { write_file(path, model_fixtures::nested_extras(15000)); },
         "JSON nests deeper than 64 levels"},
        {"a chain of 30000 nodes",
         [](const auto& path) { write_file(path, model_fixtures::node_chain(30000)); },
         "nodes nest deeper than 128 levels"},
        {"200000 empty nodes",
         [](const auto& path) { write_file(path, model_fixtures::many_nodes(200000)); },
         "JSON holds more than 100000 elements"},
        {"20000 primitives sharing 65536 vertices",
         [](const auto& path) {
             write_file(path, model_fixtures::primitives_sharing_vertices(65536, 20000));
         },
         "more than 1048576 vertices"},
        {"a texture of 16384 x 16384 pixels",
         [](const auto& path) { write_file(path, model_fixtures::square_texture(16384)); },
         "image of 16384 x 16384 pixels, more than the 8388608 left"},
        {"a JPEG whose Huffman table holds more than 256 codes",
         [](const auto& path) { write_file(path, model_fixtures::overfull_jpeg_huffman_table()); },
         "image could not be decoded"},
        {"a 3 GB file of zeros", [](const auto& path) { write_sparse_file(path, {}, 3ull << 30); },
         "file is larger than 32 MiB"},
        {"a 3 GB file with a glTF header",
         [&](const auto& path) { write_sparse_file(path, glb_header, 3ull << 30); },
         "file is larger than 32 MiB"},
        {"20 MB of text",
         [](const auto& path) {
             write_sparse_file(path, {'h', 'e', 'l', 'l', 'o'}, 20u << 20);
         },
         "not a glTF binary"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / ("crafted_" + std::to_string(index++) + ".glb");
        c.write(path);
        const ContainedLoad load = load_contained(path);
        EXPECT_TRUE(load.ended_normally) << load.output;
        EXPECT_FALSE(load.loaded);
        EXPECT_EQ(load.output, "Model load failed: " + path.string() + ": " + c.reason + "\n");
        std::printf("[ peak ] %s: address space +%ld KiB, resident +%ld KiB\n", c.name,
                    load.peak_address_kib, load.peak_resident_kib);
    }
}

// The limits leave room for every model a game like this one has: a texture of
// 2048 x 2048 loads within the same address-space limit.
TEST(GltfLoaderLimits, AModelWellWithinTheLimitsLoads) {
    const TempDir dir;
    const auto path = dir.path() / "textured.glb";
    write_file(path, model_fixtures::square_texture(2048));
    const ContainedLoad load = load_contained(path);
    EXPECT_TRUE(load.ended_normally) << load.output;
    EXPECT_TRUE(load.loaded) << load.output;
    std::printf("[ peak ] a 2048 x 2048 texture: address space +%ld KiB, resident +%ld KiB\n",
                load.peak_address_kib, load.peak_resident_kib);

    std::string error;
    const auto scene =
        GltfLoader::load_from_memory(model_fixtures::square_texture(2048), "Textured", error);
    ASSERT_TRUE(scene) << error;
    const auto& texture = scene->nodes()[1].mesh->surfaces[0].material->albedo_texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2048);
    EXPECT_EQ(texture->rgba().size(), 2048u * 2048u * 4u);
}
