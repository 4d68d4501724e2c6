#pragma once
// A GL texture made from a Bitmap: keeps a copy of the pixels, uploads them once with linear
// filters, and binds with the wrap mode the show asks for (GL_CLAMP while clampTextures is set,
// GL_REPEAT otherwise). Pixels are 4 bytes (RGBA), 3 bytes (RGB) or 1 byte (grey, as luminance).
#include "effects/Bitmap.hpp"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace tovnik {

class ImageTexture {
public:
    // Copies the bitmap, takes one texture name and uploads. Needs a current GL context.
    explicit ImageTexture(const Bitmap& bitmap);
    ~ImageTexture();
    ImageTexture(const ImageTexture&) = delete;
    ImageTexture& operator=(const ImageTexture&) = delete;

    // Binds, then hands the pixels to GL; a pixel size other than 1, 3 or 4 uploads nothing.
    void upload();
    // Enables texturing, binds, and sets the wrap mode from clampTextures.
    void bind() const;

    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    GLuint textureName = 0;
    std::vector<uint8_t> pixels;
};

} // namespace tovnik
