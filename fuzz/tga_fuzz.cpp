// Arbitrary bytes through the TGA decoder: it must never read past the input, and an image it
// accepts must hold exactly the pixels its size and depth announce.
#include "scene/nodes/TgaImage.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<tovnik::TgaImage> image = tovnik::decodeTga(data, size);
    if (image) {
        const size_t expected = size_t(image->width) * size_t(image->height) * size_t(image->bytesPerPixel);
        if (image->pixels.size() != expected || expected + 18 > size) {
            std::abort();
        }
    }
    return 0;
}
