// tovnik-scenebuild OUT_DIR SOURCE...: turns each scene source (NAME.scene) into OUT_DIR/NAME.qiv.
#include "tools/scenes/QivEmitter.hpp"
#include "tools/scenes/SceneSource.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tovnik-scenebuild OUT_DIR SOURCE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tovnik-scenebuild: cannot read %s\n", argv[i]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        tovnik::scenebuild::SceneModel model;
        std::string error;
        if (!tovnik::scenebuild::parseSceneSource(text.str(), argv[i], model, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes = tovnik::scenebuild::emitQiv(model);
        const std::string path = std::string(argv[1]) + "/" + model.name + ".qiv";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "tovnik-scenebuild: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
