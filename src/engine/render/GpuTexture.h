#pragma once

#include <cstdint>

class Texture;

// The GL texture of one Texture, with its pixels taken as sRGB colours. A texture
// whose pixel data does not match its size becomes one white pixel.
class GpuTexture {
public:
    explicit GpuTexture(const Texture& texture);
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    void bind(int unit) const;
    std::uint32_t id() const { return _texture; }

private:
    void _upload(int width, int height, const std::uint8_t* rgba, bool repeat, bool mipmaps);

    std::uint32_t _texture = 0;
};
