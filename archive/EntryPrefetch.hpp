#pragma once
// Extraction ahead of need: while it lives, a worker thread extracts the file entries of the given
// images, in archive order, and extractEntry hands out those entries instead of decoding them again.
// An entry the worker has not begun is extracted by the caller itself and skipped by the worker, one
// the worker is decoding is waited for; each is handed out once. The caller's order of requests, and
// so of everything it prints, stays its own.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/Archive.hpp"

namespace tovnik {

class EntryPrefetch {
public:
    // Starts the worker and makes this the prefetch that extractEntry consults; one at a time.
    explicit EntryPrefetch(const std::vector<EmbeddedArchive>& images);
    // Stops the worker after its current entry and frees what nobody took.
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The entry of `image` named `name` (as extractEntry matches names): the prefetched one, or else
    // an extraction on the calling thread.
    ExtractedEntry take(EmbeddedArchive image, const char* name);

    // The prefetch alive now, or null.
    static EntryPrefetch* active();

private:
    enum class State { Waiting, Extracting, Ready, Taken };
    struct Slot {
        EmbeddedArchive image;
        std::string name;
        State state = State::Waiting;
        ExtractedEntry entry;
    };

    void work();

    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tovnik
