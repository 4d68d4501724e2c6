#include "display/DriverPinning.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <initializer_list>

namespace tovnik {
namespace {

bool isDriverObject(const char* path)
{
    for (const char* marker : {"dri", "mesa", "gallium", "LLVM", "libGL", "libEGL", "glapi"}) {
        if (std::strstr(path, marker) != nullptr) {
            return true;
        }
    }
    return false;
}

int pinObject(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' && isDriverObject(info->dlpi_name)) {
        // Takes one more reference that is never dropped; RTLD_NODELETE keeps it mapped for good.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

} // namespace

void pinGLDrivers() { dl_iterate_phdr(pinObject, nullptr); }

} // namespace tovnik
