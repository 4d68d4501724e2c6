#pragma once
// Extraction ahead of need: while it lives, a worker thread extracts the entries it was given, in
// the order given (the order the caller will ask for them), and take() hands out those entries
// instead of decoding them again. A listed entry the worker has not begun is extracted by the caller
// itself and skipped by the worker, one the worker is decoding is waited for; each listing is handed
// out once and its bytes leave the prefetch with it. A request off the list is extracted by the
// caller. The caller's order of requests, and so of everything it prints, stays its own.
#include <string>
#include <vector>

#include "archive/Archive.hpp"
#include "base/OrderedWorker.hpp"

namespace tovnik {

// One entry to extract ahead: its image and its name (as extractEntry matches names).
struct EntryRequest {
    EmbeddedArchive image;
    std::string name;
};

class EntryPrefetch {
public:
    // Starts the worker on `requests`.
    explicit EntryPrefetch(const std::vector<EntryRequest>& requests);
    // Stops the worker after its current entry and frees what nobody took.
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The entry of `image` named `name`: the first listing of it not yet handed out, or else an
    // extraction on the calling thread.
    ExtractedEntry take(EmbeddedArchive image, const char* name);

private:
    OrderedWorker<EntryRequest, ExtractedEntry> worker_;
};

} // namespace tovnik
