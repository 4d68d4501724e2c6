#pragma once
// Decoding ahead of need: while it lives, a worker thread extracts and decodes the TGA entries it was
// given, in the order given (the order the textures will ask for them), and take() hands each
// decoded image out instead of its caller extracting and decoding on its own thread. A listed image not yet
// decoded is waited for; each listing is handed out once, and the extracted bytes are freed on the
// worker as soon as they are decoded. The textures' order of loads, and so of their trace lines,
// stays their own.
#include "archive/Archive.hpp"
#include "base/OrderedWorker.hpp"
#include "scene/nodes/TgaImage.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tovnik {

// What loading one TGA entry gave: whether it was extracted and, if so, the decoded image or
// nothing when the decoder refused it.
struct DecodedTexture {
    bool extracted = false;
    std::optional<TgaImage> image;
};

class TexturePrefetch {
public:
    // Starts the worker on the entries `fileNames` of `image`.
    TexturePrefetch(EmbeddedArchive image, const std::vector<std::string>& fileNames);
    // Stops the worker after its current image and frees what nobody took.
    ~TexturePrefetch();
    TexturePrefetch(const TexturePrefetch&) = delete;
    TexturePrefetch& operator=(const TexturePrefetch&) = delete;

    // The decoded image of the first listing of `fileName` in `image` (names matched as extraction
    // matches them) not yet handed out, once the worker has it; nothing when none is listed.
    std::optional<DecodedTexture> take(const EmbeddedArchive& image, const std::string& fileName);

    // Extraction and decoding on the calling thread, as the worker does it.
    static DecodedTexture loadNow(const EmbeddedArchive& image, const std::string& fileName);

private:
    EmbeddedArchive image_;
    OrderedWorker<std::string, DecodedTexture> worker_;
};

} // namespace tovnik
