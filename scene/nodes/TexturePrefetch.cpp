#include "scene/nodes/TexturePrefetch.hpp"

#include "archive/ArchiveReader.hpp"

#include <atomic>

namespace tovnik {
namespace {

std::atomic<TexturePrefetch*> activePrefetch{nullptr};

} // namespace

TexturePrefetch::TexturePrefetch(EmbeddedArchive image, const std::vector<std::string>& fileNames) : image_(image)
{
    slots_.reserve(fileNames.size());
    for (const std::string& fileName : fileNames) {
        slots_.push_back(Slot{fileName, false, false, {}});
    }
    activePrefetch.store(this);
    worker_ = std::thread([this] { work(); });
}

TexturePrefetch::~TexturePrefetch()
{
    activePrefetch.store(nullptr);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    worker_.join();
}

TexturePrefetch* TexturePrefetch::active() { return activePrefetch.load(); }

DecodedTexture TexturePrefetch::loadNow(const EmbeddedArchive& image, const std::string& fileName)
{
    const ExtractedEntry file = extractEntry(image, fileName.c_str());
    if (!file) {
        return {};
    }
    return DecodedTexture{true, decodeTga(file.bytes.get(), file.size)};
}

void TexturePrefetch::work()
{
    for (Slot& slot : slots_) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        DecodedTexture decoded = loadNow(image_, slot.fileName);
        {
            const std::lock_guard lock(mutex_);
            slot.decoded = std::move(decoded);
            slot.ready = true;
        }
        ready_.notify_all();
    }
}

std::optional<DecodedTexture> TexturePrefetch::take(const EmbeddedArchive& image, const std::string& fileName)
{
    if (image.data != image_.data) {
        return std::nullopt;
    }
    std::unique_lock lock(mutex_);
    for (Slot& slot : slots_) {
        if (slot.taken || !archiveNamesMatch(fileName.c_str(), slot.fileName.c_str())) {
            continue;
        }
        slot.taken = true;
        ready_.wait(lock, [&slot] { return slot.ready; });
        return std::move(slot.decoded);
    }
    return std::nullopt;
}

} // namespace tovnik
