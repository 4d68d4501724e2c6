// Arbitrary text through the scene source reader: it must never crash or read out of bounds, and a
// source it accepts must give a file whose chunks end exactly at the end of the file.
#include "scene/ChunkFormat.hpp"
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    tovnik::scenebuild::SceneModel model;
    std::string error;
    if (!tovnik::scenebuild::parseSceneSource(text, "fuzz.scene", model, error)) {
        if (error.rfind("fuzz.scene:", 0) != 0) {
            std::abort(); // every refusal names the file and line
        }
        return 0;
    }
    const std::vector<uint8_t> file = tovnik::scenebuild::emitQiv(model);
    size_t at = tovnik::qiv::kFileHeaderSize;
    while (at + tovnik::qiv::kChunkHeaderSize <= file.size()) {
        const size_t bodySize = size_t(file[at + 8]) | size_t(file[at + 9]) << 8 | size_t(file[at + 10]) << 16 |
                                size_t(file[at + 11]) << 24;
        at += tovnik::qiv::kChunkHeaderSize + bodySize;
    }
    if (at != file.size()) {
        std::abort();
    }
    return 0;
}
