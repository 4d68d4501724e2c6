/*
 * Extracts and opens an archive entry as a module on a std::async task started by the constructor.
 * take hands that result over once. The destructor waits for the task, so the task's use of this
 * and name_ never outlives the object.
 */
#include "music/ModuleLoader.hpp"

#include "base/WorkerThreads.hpp"

namespace tovnik {

ModuleLoader::ModuleLoader(EmbeddedArchive image, const char* name) : name_(name)
{
    // Without worker threads the module opens when it is taken.
    constexpr auto kLaunch = kWorkerThreads ? std::launch::async : std::launch::deferred;
    // The image is captured by value. name_ is read through this.
    opened_ = std::async(kLaunch, [this, image] {
        const ExtractedEntry entry = extractEntry(image, name_.c_str());
        return entry ? std::optional(OpenedModule::open(entry.bytes.get(), entry.size)) : std::nullopt;
    });
}

ModuleLoader::~ModuleLoader()
{
    if (opened_.valid()) {
        opened_.wait();
    }
}

// get leaves the future invalid, so any later take returns nothing.
std::optional<OpenedModule> ModuleLoader::take() { return opened_.valid() ? opened_.get() : std::nullopt; }

} // namespace tovnik
