#include "scene/nodes/Texture.hpp"

#include "base/Trace.hpp"
#include "scene/nodes/TgaImage.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace tovnik {
namespace {

constexpr GLint kRgbComponents = 3;
constexpr GLint kRgbaComponents = 4;

} // namespace

Texture::Texture() { nodeType = qiv::kNodeTypeTexture; }

Texture::Texture(const Texture& other)
    : Node(other), width(other.width), height(other.height), bytesPerPixel(other.bytesPerPixel), pixels(other.pixels),
      fileName(other.fileName), image(other.image)
{
}

Texture::~Texture()
{
    if (glName != 0) {
        glDeleteTextures(1, &glName);
    }
}

void Texture::setFileName(std::string_view name) { fileName = name; }

uint32_t Texture::load()
{
    trace("Loading Texture... %s\n", fileName.c_str());
    loaded = 1;

    const ExtractedEntry file = extractEntry(image, fileName.c_str());
    if (!file) {
        return kLoadNotExtracted;
    }
    if (!decode(file.bytes.get(), file.size)) {
        return kLoadRefused;
    }
    trace("Loaded Texture : %s\n", fileName.c_str());
    return kLoadOk;
}

bool Texture::decode(const uint8_t* data, size_t size)
{
    std::optional<TgaImage> image = decodeTga(data, size);
    if (!image) {
        return false;
    }
    width = image->width;
    height = image->height;
    bytesPerPixel = image->bytesPerPixel;
    pixels = std::move(image->pixels);
    return true;
}

void Texture::upload()
{
    if (pixels.empty()) {
        return;
    }
    glGenTextures(1, &glName);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_TEXTURE_2D);

    if (bytesPerPixel == kRgbComponents || bytesPerPixel == kRgbaComponents) {
        // Rows of 3-byte pixels follow each other without padding.
        GLint previousAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum format = bytesPerPixel == kRgbaComponents ? GL_RGBA : GL_RGB;
        glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel, width, height, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    }

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    pixels = std::vector<uint8_t>();
}

void Texture::bind()
{
    if (loaded == 0) {
        load();
        upload();
    }
    if (glName != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, glName);
    }
}

} // namespace tovnik
