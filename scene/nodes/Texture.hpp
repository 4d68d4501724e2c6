#pragma once
// One TGA picture of a content source and the GL texture object made from it. Loading is lazy: the
// first bind takes the decoded picture from the source and uploads it with linear filters and clamping; a
// failed load is never retried and binds nothing. The decoded pixels are released once GL holds
// the image: nothing reads them afterwards. Textures of the same file of the same archive image
// share one texture object: a first bind while another holds it takes that object (its trace
// lines printed as a load prints them), and the object goes when the last holder does.
#include "scene/nodes/Node.hpp"
#include "scene/nodes/TgaImage.hpp"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovnik {

class ContentSource;
struct TextureObject;

class Texture : public Node {
public:
    // Results of load.
    static constexpr uint32_t kLoadRefused = 0; // not a TGA the decoder accepts
    static constexpr uint32_t kLoadOk = 1;
    static constexpr uint32_t kLoadNotExtracted = 0xBAD00100;

    Texture();
    // Copies name, file name, source and pixels; the copy owns no GL texture and loads again on its first bind.
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    void setFileName(std::string_view name);
    // "Loading Texture... %s\n", then the decoded picture from `content`; marks the texture loaded
    // whatever the outcome. Without a source nothing is extracted.
    uint32_t load();
    // The decoding half of load: takes width, height, depth and R, G, B(, A) pixels from TGA bytes.
    bool decode(const uint8_t* data, size_t size);
    // Makes the GL texture object from the pixels, then releases them: none without pixels, no image
    // for 2-byte pixels.
    void upload();
    // Loads and uploads on the first call, or takes the texture object of the same file when another
    // texture holds one; binds the texture object to the active unit when there is one.
    void bind();

    int loaded = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    std::vector<uint8_t> pixels; // rows in file order, R, G, B(, A); empty after the upload
    std::string fileName;
    ContentSource* content = nullptr; // where the picture comes from; not owned
    GLuint glName = 0;

private:
    // Takes size, depth and pixels of a decoded image; false when there is none.
    bool takeImage(std::optional<TgaImage> decoded);
    // The bytes of the archive image the picture comes from (what textures of one file share by), or null.
    const uint8_t* imageData() const;
    // Takes the texture object another texture of the same file holds; false when none does.
    bool takeShared();

    std::shared_ptr<const TextureObject> object_; // owns glName; shared with the textures of the same file
};

} // namespace tovnik
