// tovnik-scenebuild OUT_DIR SOURCE...: turns each scene source (NAME.scene) into OUT_DIR/NAME.qiv.
#include "base/WholeFile.hpp"
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <cstdio>
#include <string>

// argv[1] is the output directory and each later argument a source; the first read, parse or write
// failure exits with 1, leaving files written for earlier sources, and a short command line exits
// with 2.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tovnik-scenebuild OUT_DIR SOURCE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::string reason;
        const std::optional<std::vector<uint8_t>> source = tovnik::readWholeFile(argv[i], reason);
        if (!source) {
            std::fprintf(stderr, "tovnik-scenebuild: cannot read %s: %s\n", argv[i], reason.c_str());
            return 1;
        }
        tovnik::scenebuild::SceneModel model;
        std::string error;
        if (!tovnik::scenebuild::parseSceneSource(std::string(source->begin(), source->end()), argv[i], model, error)) {
            std::fprintf(stderr, "tovnik-scenebuild: %s\n", error.c_str());
            return 1;
        }
        // The output is named after the scene name the parser found, not the source file name, so
        // two sources declaring one scene name target the same path.
        const std::string path = std::string(argv[1]) + "/" + model.name + ".qiv";
        if (!tovnik::writeWholeFile(path, tovnik::scenebuild::emitQiv(model), reason)) {
            std::fprintf(stderr, "tovnik-scenebuild: cannot write %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
    }
    return 0;
}
