/*
 * Owns a GL framebuffer with a colour buffer and, on request, a depth buffer. ensure allocates
 * them through _create, retrying with simpler settings when the driver refuses, and bind,
 * resolve_into and read_pixels then work on the result. An object name of 0 means there is none,
 * so ensure has to come first: before it, bind would select the default framebuffer. All of this
 * needs a current GL context.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/render/Image.h"

namespace {

GLenum internal_format(RenderTarget::Format format) {
    switch (format) {
        case RenderTarget::Format::RGBA16F:
            return GL_RGBA16F;
        case RenderTarget::Format::RGB11F:
            return GL_R11F_G11F_B10F;
        case RenderTarget::Format::RGBA8:
            break;
    }
    return GL_RGBA8;
}

int max_samples() {
    // Stays at 1 if the query writes nothing.
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return std::max(samples, 1);
}

}  // namespace

RenderTarget::RenderTarget(Format format, bool depth, int samples)
    : _format(format), _wanted_format(format), _depth(depth), _samples(std::max(samples, 1)) {}

RenderTarget::~RenderTarget() {
    _release();
}

void RenderTarget::_release() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
    if (_color_buffer) glDeleteRenderbuffers(1, &_color_buffer);
    if (_depth_buffer) glDeleteRenderbuffers(1, &_depth_buffer);
    // Zeroed names keep a second release from deleting anything, and _create fills in just those
    // it needs.
    _framebuffer = _texture = _color_buffer = _depth_buffer = 0;
}

void RenderTarget::ensure(glm::ivec2 size, int samples) {
    size = glm::max(size, glm::ivec2(1));
    samples = std::clamp(samples, 1, max_samples());
    if (_framebuffer && size == _size && samples == _samples) return;
    _release();
    _size = size;
    _samples = samples;
    // An earlier call may have fallen back to RGBA8, so each new allocation starts from the format
    // first asked for.
    _format = _wanted_format;
    // Float targets and multisampling are optional on some drivers (GLES 3.0).
    if (_create()) return;
    // A failed attempt leaves objects behind, so they are released before the next one. RGBA16F
    // with 4 samples is followed by RGBA16F with one, then RGBA8 with one.
    _release();
    _samples = 1;
    if (_create()) return;
    _release();
    _format = Format::RGBA8;
    _create();
}

bool RenderTarget::_create() {
    const GLenum format = internal_format(_format);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // Multisampled colour goes into a renderbuffer, which leaves _texture at 0.
    if (_samples > 1) {
        glGenRenderbuffers(1, &_color_buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _color_buffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, format, _size.x, _size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  _color_buffer);
    } else {
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        // No pixels are uploaded, yet GLES still requires the layout and type to be a valid match
        // for the internal format.
        const GLenum type = _format == Format::RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
        const GLenum layout = _format == Format::RGB11F ? GL_RGB : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, format, _size.x, _size.y, 0, layout, type, nullptr);
        // The default minifying filter expects mipmaps; without them the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    }
    if (_depth) {
        glGenRenderbuffers(1, &_depth_buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth_buffer);
        // Colour and depth must have the same number of samples for the framebuffer to be
        // complete; 0 asks for plain storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples > 1 ? _samples : 0,
                                         GL_DEPTH_COMPONENT24, _size.x, _size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  _depth_buffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The check applies to the bound framebuffer, so it comes before unbinding.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A failed allocation leaves an error behind; it is handled by the fallback.
    while (glGetError() != GL_NO_ERROR) {
    }
    return complete;
}

void RenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _size.x, _size.y);
}

void RenderTarget::resolve_into(const RenderTarget& other) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, other._framebuffer);
    // A multisample resolve must keep the size.
    const GLenum filter = other._size == _size ? GL_NEAREST : GL_LINEAR;
    // Copies colour only; the depth of the other target is left alone.
    glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, other._size.x, other._size.y,
                      GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image RenderTarget::read_pixels() const {
    Image image;
    image.width = _size.x;
    image.height = _size.y;
    // Widening before the multiplication keeps large sizes from overflowing int.
    image.rgba.resize(static_cast<std::size_t>(_size.x) * _size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    // Rows are packed without padding, whatever alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom up.
    const std::size_t row = static_cast<std::size_t>(_size.x) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 trade places, and row 2
    // stays.
    for (int y = 0; y < _size.y / 2; ++y) {
        std::uint8_t* top = image.rgba.data() + y * row;
        std::uint8_t* bottom = image.rgba.data() + (_size.y - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    // Alpha is every fourth byte, starting at 3.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}
