/*
 * Serves a scene's archive entries and decoded pictures from prefetch workers while they exist,
 * and otherwise makes them on the calling thread.
 */
#include "scene/ContentSource.hpp"

#include <optional>

namespace tovnik {

ContentSource::ContentSource(EmbeddedArchive image) : image_(image) {}

ContentSource::ContentSource(EmbeddedArchive image, const std::vector<std::string>& files,
                             const std::vector<std::string>& pictures)
    : image_(image)
{
    std::vector<EntryRequest> requests;
    for (const std::string& name : files) {
        requests.push_back(EntryRequest{image, name});
    }
    files_ = std::make_unique<EntryPrefetch>(requests);
    pictures_ = std::make_unique<TexturePrefetch>(image, pictures);
}

ExtractedEntry ContentSource::file(const char* name)
{
    // With no worker, from the one-argument constructor or after stopWorkingAhead, the entry is
    // extracted here directly.
    return files_ ? files_->take(image_, name) : extractEntry(image_, name);
}

DecodedTexture ContentSource::picture(const std::string& fileName)
{
    std::optional<DecodedTexture> decoded = pictures_ ? pictures_->take(image_, fileName) : std::nullopt;
    // If there is no worker, or the worker hands back nothing, the picture is decoded on this
    // thread.
    return decoded ? std::move(*decoded) : TexturePrefetch::loadNow(image_, fileName);
}

void ContentSource::stopWorkingAhead()
{
    files_.reset();
    pictures_.reset();
}

} // namespace tovnik
