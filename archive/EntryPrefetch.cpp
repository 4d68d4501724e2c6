#include "archive/EntryPrefetch.hpp"

#include <atomic>

#include "archive/ArchiveReader.hpp"

namespace tovnik {
namespace {

std::atomic<EntryPrefetch*> activePrefetch{nullptr};

} // namespace

EntryPrefetch::EntryPrefetch(const std::vector<EntryRequest>& requests)
{
    slots_.reserve(requests.size());
    for (const EntryRequest& request : requests) {
        slots_.push_back(Slot{request, State::Waiting, {}});
    }
    activePrefetch.store(this);
    worker_ = std::thread([this] { work(); });
}

EntryPrefetch::~EntryPrefetch()
{
    activePrefetch.store(nullptr);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    worker_.join();
}

EntryPrefetch* EntryPrefetch::active() { return activePrefetch.load(); }

void EntryPrefetch::work()
{
    for (Slot& slot : slots_) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (slot.state != State::Waiting) {
                continue;
            }
            slot.state = State::Extracting;
        }
        ExtractedEntry entry = extractEntryNow(slot.request.image, slot.request.name.c_str());
        {
            const std::lock_guard lock(mutex_);
            slot.entry = std::move(entry);
            slot.state = State::Ready;
        }
        ready_.notify_all();
    }
}

ExtractedEntry EntryPrefetch::take(EmbeddedArchive image, const char* name)
{
    {
        std::unique_lock lock(mutex_);
        for (Slot& slot : slots_) {
            if (slot.state == State::Taken || slot.request.image.data != image.data ||
                !archiveNamesMatch(name, slot.request.name.c_str())) {
                continue;
            }
            if (slot.state == State::Waiting) {
                slot.state = State::Taken;
                break;
            }
            ready_.wait(lock, [&slot] { return slot.state == State::Ready; });
            slot.state = State::Taken;
            return std::move(slot.entry);
        }
    }
    return extractEntryNow(image, name);
}

} // namespace tovnik
