/*
 * Wraps one GL texture name around a copy of a bitmap's pixels. The constructor takes the name and
 * uploads, bind sets the wrap mode from the render state, and the destructor frees the name. All
 * the texture calls act on the current GL context, whose existence the constructor asserts.
 */
#include "effects/ImageTexture.hpp"

#include "gl/RenderState.hpp"

#include <cassert>
#include <cstddef>

namespace tovnik {
namespace {

struct PixelLayout {
    int bytesPerPixel;
    GLint components;
    GLenum format;
};

// This table is looked up by bytes per pixel, and each pixel size appears once, so at most one
// upload happens.
constexpr PixelLayout kLayouts[] = {
    {4, 4, GL_RGBA},
    {3, 3, GL_RGB},
    {1, 1, GL_LUMINANCE},
};

} // namespace

ImageTexture::ImageTexture(const Bitmap& bitmap)
    : width(bitmap.width), height(bitmap.height), bytesPerPixel(bitmap.bytesPerPixel), pixels(bitmap.pixels)
{
    assert(glGetString(GL_VERSION) != nullptr && "an ImageTexture needs a current GL context");
    glGenTextures(1, &textureName);
    upload();
}

ImageTexture::~ImageTexture()
{
    if (textureName != 0) {
        glDeleteTextures(1, &textureName);
    }
    textureName = 0;
    pixels.clear();
    width = 0;
    height = 0;
    bytesPerPixel = 0;
}

void ImageTexture::upload()
{
    bind();
    glEnable(GL_TEXTURE_2D);
    const size_t expectedSize =
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
    for (const PixelLayout& layout : kLayouts) {
        // The buffer must match width x height x pixel size exactly, for example 256 bytes for 8 x
        // 8 RGBA; otherwise no image is given, but the filters are still set.
        if (layout.bytesPerPixel == bytesPerPixel && !pixels.empty() && pixels.size() == expectedSize) {
            // Rows of 1 or 3 bytes per pixel are not padded to 4 bytes.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, layout.components, width, height, 0, layout.format, GL_UNSIGNED_BYTE,
                         pixels.data());
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // These settings override the wrap mode that bind just set; the next bind sets it again from
    // the render state.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void ImageTexture::bind() const
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName);
    const GLint wrap = textureWrapMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

} // namespace tovnik
