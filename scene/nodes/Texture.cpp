/*
 * Loads a texture's TGA picture from its content source, uploads it to GL and shares the resulting
 * texture object among textures of the same file of the same archive image. bind drives
 * everything. On the first bind it tries takeShared through the function-static weak map, and
 * otherwise runs load, then upload, then registers the new object. Later binds only bind glName.
 * Each TextureObject deletes its GL name when the last shared_ptr to it goes, and the map holds
 * weak pointers so it never keeps one alive.
 */
#include "scene/nodes/Texture.hpp"

#include "base/Trace.hpp"
#include "scene/ContentSource.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tovnik {
namespace {

constexpr GLint kRgbComponents = 3;
constexpr GLint kRgbaComponents = 4;
constexpr const char* kLoadingLine = "Loading Texture... %s\n";
constexpr const char* kLoadedLine = "Loaded Texture : %s\n";

} // namespace

// A texture object with the size of its image; deleted with the last texture that holds it.
struct TextureObject {
    GLuint name = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;

    TextureObject(GLuint newName, int32_t newWidth, int32_t newHeight, int32_t newBytesPerPixel)
        : name(newName), width(newWidth), height(newHeight), bytesPerPixel(newBytesPerPixel)
    {
    }
    TextureObject(const TextureObject&) = delete;
    TextureObject& operator=(const TextureObject&) = delete;
    ~TextureObject() { glDeleteTextures(1, &name); }
};

namespace {

// The texture objects textures hold now, by archive image and file name; used on the GL thread only.
using SharedKey = std::pair<const uint8_t*, std::string>;
std::map<SharedKey, std::weak_ptr<const TextureObject>>& sharedTextures()
{
    // Entries whose object has gone stay in the map until a lookup finds them expired or a new
    // registration overwrites them.
    static std::map<SharedKey, std::weak_ptr<const TextureObject>> objects;
    return objects;
}

} // namespace

Texture::Texture() { nodeType = qiv::kNodeTypeTexture; }

Texture::Texture(const Texture& other)
    : Node(other), width(other.width), height(other.height), bytesPerPixel(other.bytesPerPixel), pixels(other.pixels),
      fileName(other.fileName), content(other.content)
{
}

Texture::~Texture() = default;

void Texture::setFileName(std::string_view name) { fileName = name; }

const uint8_t* Texture::imageData() const { return content != nullptr ? content->image().data : nullptr; }

uint32_t Texture::load()
{
    trace(kLoadingLine, fileName.c_str());
    // Set before anything can fail, so bind never retries a failed load.
    loaded = 1;

    DecodedTexture decoded = content != nullptr ? content->picture(fileName) : DecodedTexture{};
    if (!decoded.extracted) {
        return kLoadNotExtracted;
    }
    if (!takeImage(std::move(decoded.image))) {
        return kLoadRefused;
    }
    trace(kLoadedLine, fileName.c_str());
    return kLoadOk;
}

bool Texture::decode(const uint8_t* data, size_t size) { return takeImage(decodeTga(data, size)); }

bool Texture::takeImage(std::optional<TgaImage> decoded)
{
    if (!decoded) {
        return false;
    }
    width = decoded->width;
    height = decoded->height;
    bytesPerPixel = decoded->bytesPerPixel;
    pixels = std::move(decoded->pixels);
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
        // For example, an RGB row of width 5 is 15 bytes, which the default alignment of 4 would
        // read as 16. The previous alignment is restored afterwards so later uploads keep theirs.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum format = bytesPerPixel == kRgbaComponents ? GL_RGBA : GL_RGB;
        // The internal format is given as the component count, 3 or 4, which fixed-function GL
        // accepts.
        glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel, width, height, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    }

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Assigning a fresh vector releases the storage, which clear() would keep.
    pixels = std::vector<uint8_t>();
    // From here object_ owns glName, so the GL name lives as long as any texture sharing it.
    object_ = std::make_shared<const TextureObject>(glName, width, height, bytesPerPixel);
}

bool Texture::takeShared()
{
    // bind registers only keys with non-null image data, so a texture without a content source
    // never finds an object here.
    const auto found = sharedTextures().find(SharedKey(imageData(), fileName));
    if (found == sharedTextures().end()) {
        return false;
    }
    std::shared_ptr<const TextureObject> object = found->second.lock();
    if (!object) {
        // The last holder is gone and its GL name deleted, so the stale entry is dropped and the
        // caller loads anew.
        sharedTextures().erase(found);
        return false;
    }
    // Both trace lines are printed as load prints them, so the output is the same whether the
    // texture was loaded or shared.
    trace(kLoadingLine, fileName.c_str());
    loaded = 1;
    trace(kLoadedLine, fileName.c_str());
    width = object->width;
    height = object->height;
    bytesPerPixel = object->bytesPerPixel;
    glName = object->name;
    object_ = std::move(object);
    return true;
}

void Texture::bind()
{
    // loaded becomes 1 in both load and takeShared, so this branch runs at most once per texture.
    if (loaded == 0 && !takeShared()) {
        load();
        upload();
        // Registers only when upload made an object and there is an archive image to key it by.
        if (object_ && imageData() != nullptr) {
            sharedTextures()[SharedKey(imageData(), fileName)] = object_;
        }
    }
    // glName stays 0 when upload had no pixels, so a failed load binds nothing.
    if (glName != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, glName);
    }
}

} // namespace tovnik
