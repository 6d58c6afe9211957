/*
 * Decodes PNG and JPEG bytes held in memory to tightly packed RGBA. The leading signature bytes
 * choose the decoder, never a file name or a stated type. Both decoders keep the same order: read
 * the header, hold the size against the pixel budget, and only then allocate and decode.
 */
#include "engine/assets/EmbeddedImage.h"

#include <png.h>
#include <turbojpeg.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

// Decoded by libpng and libjpeg-turbo, which are fuzzed without end upstream; the
// stb_image of the system rebuilt a JPEG's Huffman tables past their end.
namespace {

constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool starts_with(const std::uint8_t* bytes, std::size_t size, const std::uint8_t (&signature)[N]) {
    // The size test comes first, so input shorter than the signature, even empty input, is never
    // read.
    return size >= N && std::memcmp(bytes, signature, N) == 0;
}

bool within(std::size_t width, std::size_t height, std::size_t pixel_budget, std::string& error) {
    if (width > 0 && height > 0 && width * height <= pixel_budget) return true;
    char why[128];
    std::snprintf(why, sizeof why, "image of %zu x %zu pixels, more than the %zu left", width,
                  height, pixel_budget);
    // A zero side is reported as a broken image, since the message about the budget would make no
    // sense for it.
    error = width == 0 || height == 0 ? "image could not be decoded" : why;
    return false;
}

std::optional<EmbeddedImage> decode_png(const std::uint8_t* bytes, std::size_t size,
                                        std::size_t pixel_budget, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // libpng fills in width and height here without decoding pixels, which is what lets the budget
    // be checked in between.
    if (!png_image_begin_read_from_memory(&png, bytes, size)) {
        error = "image could not be decoded";
        return std::nullopt;
    }
    if (!within(png.width, png.height, pixel_budget, error)) {
        // Leaving between the two read calls means the reader's state has to be released by hand;
        // a finished read releases it itself.
        png_image_free(&png);
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert grey, palette and 16-bit images, so the buffer is four
    // bytes per pixel: 10 x 10 takes 400.
    png.format = PNG_FORMAT_RGBA;
    EmbeddedImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        error = "image could not be decoded";
        return std::nullopt;
    }
    return image;
}

std::optional<EmbeddedImage> decode_jpeg(const std::uint8_t* bytes, std::size_t size,
                                         std::size_t pixel_budget, std::string& error) {
    // The general message is set up front for the early returns; within() replaces it when the
    // budget is exceeded, and success clears it.
    error = "image could not be decoded";
    // The library takes the size as unsigned long, which is narrower than size_t on some
    // platforms.
    if (size > ULONG_MAX) return std::nullopt;
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    if (!decoder) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    if (tjDecompressHeader3(decoder.get(), bytes, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colour_space) != 0) {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) return std::nullopt;
    if (!within(static_cast<std::size_t>(width), static_cast<std::size_t>(height), pixel_budget,
                error)) {
        return std::nullopt;
    }
    EmbeddedImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // A progressive file of thousands of scans takes minutes to decode; none needs 500.
    if (tjDecompress2(decoder.get(), bytes, static_cast<unsigned long>(size), image.rgba.data(),
                      width, 0, height, TJPF_RGBA, TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING) != 0) {
        // Stopping on warnings brings a damaged file here, where it would otherwise come back
        // partly decoded.
        return std::nullopt;
    }
    error.clear();
    return image;
}

}  // namespace

std::optional<EmbeddedImage> EmbeddedImage::decode(const std::uint8_t* bytes, std::size_t size,
                                                   std::size_t pixel_budget, std::string& error) {
    if (starts_with(bytes, size, PNG_SIGNATURE))
        return decode_png(bytes, size, pixel_budget, error);
    if (starts_with(bytes, size, JPEG_SIGNATURE)) {
        return decode_jpeg(bytes, size, pixel_budget, error);
    }
    error = "image is neither PNG nor JPEG";
    return std::nullopt;
}
