/*
 * Uploads a texture's pixels to GL and sets how they are wrapped and filtered. The constructor
 * checks the pixel data before _upload makes the one GL name, which the destructor deletes.
 */
#include "engine/render/GpuTexture.h"

#include <epoxy/gl.h>

#include "engine/render/Texture.h"

GpuTexture::GpuTexture(const Texture& texture) {
    // The sizes are checked for being positive first, and the cast makes the product std::size_t,
    // so a large image does not overflow int.
    const bool valid =
        texture.width() > 0 && texture.height() > 0 &&
        texture.rgba().size() == static_cast<std::size_t>(texture.width()) * texture.height() * 4;
    if (!valid) {
        static constexpr std::uint8_t WHITE[4] = {255, 255, 255, 255};
        _upload(1, 1, WHITE, false, false);
        return;
    }
    _upload(texture.width(), texture.height(), texture.rgba().data(), texture.repeat,
            texture.mipmaps);
}

GpuTexture::~GpuTexture() {
    glDeleteTextures(1, &_texture);
}

// Leaves the given unit active, so later texture calls act on it.
void GpuTexture::bind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, _texture);
}

void GpuTexture::_upload(int width, int height, const std::uint8_t* rgba, bool repeat,
                         bool mipmaps) {
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // Runs after level 0 is filled, since the smaller levels are computed from it.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
