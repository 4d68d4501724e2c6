// tovnik-texturegen OUT_DIR TEXT_DIR FONT_DIR: writes the pictures of the content list into OUT_DIR as TGA files.
#include "base/WholeFile.hpp"
#include "tools/textures/TextureSet.hpp"
#include "tools/textures/TgaFile.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    // Exactly three arguments must follow the program name. A wrong count exits with 2, while
    // build and write failures exit with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: tovnik-texturegen OUT_DIR TEXT_DIR FONT_DIR\n");
        return 2;
    }
    std::vector<tovnik::texturegen::NamedTexture> textures;
    std::string error;
    if (!tovnik::texturegen::buildTextures(argv[2], argv[3], textures, error)) {
        std::fprintf(stderr, "tovnik-texturegen: %s\n", error.c_str());
        return 1;
    }
    // Files are written in list order. The first failing write stops the run, and files already
    // written stay in place.
    for (const auto& texture : textures) {
        const std::string path = std::string(argv[1]) + "/" + texture.name;
        std::string reason;
        if (!tovnik::writeWholeFile(path, tovnik::texturegen::encodeTga(texture.image), reason)) {
            std::fprintf(stderr, "tovnik-texturegen: cannot write %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
    }
    return 0;
}
