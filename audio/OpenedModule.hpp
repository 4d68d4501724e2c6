#pragma once
// An Impulse Tracker module opened by libopenmpt from its bytes (its samples unpacked), owned and
// not yet playing. Opening may run on any thread; a Mixer then takes the module over.
#include <cstddef>
#include <memory>

struct openmpt_module;

namespace tovnik {

class OpenedModule {
public:
    OpenedModule() = default;
    // Opens a copy of the bytes; empty when they are no module libopenmpt can play.
    static OpenedModule open(const void* data, size_t size);

    explicit operator bool() const { return module_ != nullptr; }
    // Hands the module over to its new owner, who destroys it with openmpt_module_destroy.
    openmpt_module* release() { return module_.release(); }

private:
    struct Destroyer {
        void operator()(openmpt_module* module) const;
    };
    std::unique_ptr<openmpt_module, Destroyer> module_;
};

} // namespace tovnik
