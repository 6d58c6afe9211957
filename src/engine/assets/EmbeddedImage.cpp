#include "engine/assets/EmbeddedImage.h"

#include <climits>
#include <cstdio>
#include <memory>

// Compiled here, with only what models use, and with internal linkage: the copy in
// the tinygltf library never decodes for this program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

std::optional<EmbeddedImage> EmbeddedImage::decode(const std::uint8_t* bytes, std::size_t size,
                                                   std::size_t pixel_budget, std::string& error) {
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        error = "image could not be decoded";
        return std::nullopt;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels) || width <= 0 ||
        height <= 0) {
        error = "image could not be decoded";
        return std::nullopt;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > pixel_budget) {
        char why[128];
        std::snprintf(why, sizeof why, "image of %d x %d pixels, more than the %zu left", width,
                      height, pixel_budget);
        error = why;
        return std::nullopt;
    }
    const std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
    if (!decoded || static_cast<std::size_t>(width) * static_cast<std::size_t>(height) != pixels) {
        error = "image could not be decoded";
        return std::nullopt;
    }
    EmbeddedImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(decoded.get(), decoded.get() + pixels * 4);
    return image;
}
