/*
 * Small helpers that let a test read, write and list files and measure a PNG without decoding it.
 * Text goes through binary streams, so line ends survive a round trip unchanged. A file that
 * cannot be opened reads as an empty string.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reads and writes for test set-up and checks.
inline std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Names of the entries of a directory, sorted.
inline std::string list_directory(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator promises no order, so sorting is what makes the joined string fit for
    // comparison.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// Width and height from a PNG's header chunk; zero when the file is no PNG.
inline std::array<std::uint32_t, 2> png_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const std::string signature(header.begin(), header.begin() + 8);
    // A file shorter than 24 bytes fails the read and gives zeros too.
    if (!in || signature != "\x89PNG\r\n\x1a\n") return {0, 0};
    const auto big_endian = [&](std::size_t at) {
        // PNG stores numbers high byte first: 0, 0, 1, 44 give 256 + 44 = 300. Widening comes
        // before the shift, since a byte of 128 or more shifted by 24 would overflow an int.
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | std::uint32_t{header[at + 3]};
    };
    return {big_endian(16), big_endian(20)};
}
