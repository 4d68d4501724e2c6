/*
 * Wraps an OrderedWorker that runs extractEntry on each listed request, while take() claims a
 * matching listing from it or else extracts on the calling thread.
 */
#include "archive/EntryPrefetch.hpp"

#include "archive/ArchiveReader.hpp"

namespace tovnik {
namespace {

ExtractedEntry extractRequest(const EntryRequest& request) { return extractEntry(request.image, request.name.c_str()); }

} // namespace

EntryPrefetch::EntryPrefetch(const std::vector<EntryRequest>& requests)
    : worker_(requests, extractRequest, CallerMay::MakeUnbegun)
{
}

EntryPrefetch::~EntryPrefetch() = default;

ExtractedEntry EntryPrefetch::take(EmbeddedArchive image, const char* name)
{
    std::optional<ExtractedEntry> entry = worker_.take([&](const EntryRequest& request) {
        // Images are matched by their data pointer, and names as extractEntry matches them.
        return request.image.data == image.data && archiveNamesMatch(name, request.name.c_str());
    });
    // When no listing is left to claim, the caller decodes the entry itself.
    return entry ? std::move(*entry) : extractEntry(image, name);
}

} // namespace tovnik
