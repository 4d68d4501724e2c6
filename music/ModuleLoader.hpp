#pragma once
// Extraction and opening of a module ahead of need: while it lives, a worker thread extracts the
// named entry from an archive image and opens it as a module (unpacking its samples), so the work
// overlaps whatever the caller does meanwhile. The destructor waits for the worker.
#include "archive/Archive.hpp"
#include "audio/OpenedModule.hpp"

#include <future>
#include <optional>
#include <string>

namespace tovnik {

class ModuleLoader {
public:
    ModuleLoader(EmbeddedArchive image, const char* name);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Waits for the worker and hands its module over: nothing when the entry could not be
    // extracted (and after the first take), an empty module when the entry is no module.
    std::optional<OpenedModule> take();

private:
    std::string name_;
    std::future<std::optional<OpenedModule>> opened_;
};

} // namespace tovnik
