/*
 * Runs an ordered worker that applies loadNow to the listed file names of one archive image, and
 * answers take() from the worker's results only for that same image. loadNow is the single routine
 * for extraction and decoding, whether it runs on the worker or a caller runs it directly.
 */
#include "scene/nodes/TexturePrefetch.hpp"

#include "archive/ArchiveReader.hpp"

namespace tovnik {

TexturePrefetch::TexturePrefetch(EmbeddedArchive image, const std::vector<std::string>& fileNames)
    : image_(image),
      worker_(
          fileNames, [image](const std::string& fileName) { return loadNow(image, fileName); }, CallerMay::OnlyWait)
{
}

TexturePrefetch::~TexturePrefetch() = default;

DecodedTexture TexturePrefetch::loadNow(const EmbeddedArchive& image, const std::string& fileName)
{
    const ExtractedEntry file = extractEntry(image, fileName.c_str());
    if (!file) {
        // A missing entry reports extracted as false, which keeps it apart from a present entry
        // that the decoder refused.
        return {};
    }
    return DecodedTexture{true, decodeTga(file.bytes.get(), file.size)};
}

std::optional<DecodedTexture> TexturePrefetch::take(const EmbeddedArchive& image, const std::string& fileName)
{
    // Images are compared by data pointer, so a different image, even one with equal bytes, gets
    // nothing from here.
    if (image.data != image_.data) {
        return std::nullopt;
    }
    return worker_.take(
        [&fileName](const std::string& listed) { return archiveNamesMatch(fileName.c_str(), listed.c_str()); });
}

} // namespace tovnik
