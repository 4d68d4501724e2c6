/*
 * Opens a module from memory through libopenmpt with dither turned off, its log silenced and its
 * errors ignored; the module is freed with openmpt_module_destroy when its owner drops it.
 */
#include "audio/OpenedModule.hpp"

#include <libopenmpt/libopenmpt.h>

namespace tovnik {
namespace {

// No dither: the same module gives the same samples on every run.
const openmpt_module_initial_ctl kModuleSettings[] = {
    {"dither", "0"},
    {nullptr, nullptr},
};

} // namespace

OpenedModule OpenedModule::open(const void* data, size_t size)
{
    OpenedModule opened;
    // Null data or a zero size gives an empty result without calling libopenmpt.
    if (data != nullptr && size != 0) {
        opened.module_.reset(openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                                kModuleSettings));
    }
    return opened;
}

void OpenedModule::Destroyer::operator()(openmpt_module* module) const { openmpt_module_destroy(module); }

} // namespace tovnik
