#include "music/ModuleLoader.hpp"

namespace tovnik {

ModuleLoader::ModuleLoader(EmbeddedArchive image, const char* name) : name_(name)
{
    opened_ = std::async(std::launch::async, [this, image] {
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

std::optional<OpenedModule> ModuleLoader::take() { return opened_.valid() ? opened_.get() : std::nullopt; }

} // namespace tovnik
