#pragma once
// The show's 24 pictures, named as the data image lists them and built in that order from the
// words in the text folder (poem1.txt, credits.txt, ...) and the DejaVu fonts in the font folder.
#include "tools/textures/Image.hpp"

#include <string>
#include <vector>

namespace tovnik::texturegen {

struct NamedTexture {
    std::string name;
    Image image;
};

// Entry names in data-image order.
const std::vector<std::string>& textureNames();
// False with a message when a text file or a font is missing.
bool buildTextures(const std::string& textFolder, const std::string& fontFolder, std::vector<NamedTexture>& out,
                   std::string& error);
// Lines of a text file without trailing blank lines; false when the file cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines);

} // namespace tovnik::texturegen
