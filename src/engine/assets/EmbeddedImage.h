#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A PNG or JPEG image inside a model file, decoded to RGBA8. Its size is read from
// its header first, so that an image that would decode to more pixels than the
// caller allows is refused before a byte of it is decoded: a PNG of a megabyte can
// say it is 16384 × 16384 pixels, a gigabyte once decoded.
class EmbeddedImage {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Nothing, with `error` set, when the bytes are no image the decoder knows or the
    // image holds more than `pixel_budget` pixels.
    static std::optional<EmbeddedImage> decode(const std::uint8_t* bytes, std::size_t size,
                                               std::size_t pixel_budget, std::string& error);
};
