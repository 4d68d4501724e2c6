#include "archive/EntryPrefetch.hpp"

#include <atomic>

#include "archive/ArchiveReader.hpp"

namespace tovnik {
namespace {

std::atomic<EntryPrefetch*> activePrefetch{nullptr};

ExtractedEntry extractRequest(const EntryRequest& request)
{
    return extractEntryNow(request.image, request.name.c_str());
}

} // namespace

EntryPrefetch::EntryPrefetch(const std::vector<EntryRequest>& requests)
    : worker_(requests, extractRequest, CallerMay::MakeUnbegun)
{
    activePrefetch.store(this);
}

EntryPrefetch::~EntryPrefetch() { activePrefetch.store(nullptr); }

EntryPrefetch* EntryPrefetch::active() { return activePrefetch.load(); }

ExtractedEntry EntryPrefetch::take(EmbeddedArchive image, const char* name)
{
    std::optional<ExtractedEntry> entry = worker_.take([&](const EntryRequest& request) {
        return request.image.data == image.data && archiveNamesMatch(name, request.name.c_str());
    });
    return entry ? std::move(*entry) : extractEntryNow(image, name);
}

} // namespace tovnik
