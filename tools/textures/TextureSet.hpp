#pragma once
// The pictures of the content list (data/content.list), named and ordered as it lists them, each
// made by its recipe at the size the list gives from the words in the text folder (poem1.txt,
// credits.txt, ...) and the DejaVu fonts in the font folder.
#include "tools/textures/Image.hpp"

#include <string>
#include <vector>

namespace tovnik::texturegen {

struct NamedTexture {
    std::string name;
    Image image;
};

// False with a message when a text file or a font is missing, when a listed picture has no recipe,
// or when a recipe makes a picture of another size than the list gives.
bool buildTextures(const std::string& textFolder, const std::string& fontFolder, std::vector<NamedTexture>& out,
                   std::string& error);
// Lines of a text file without trailing blank lines; false when the file cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines);

} // namespace tovnik::texturegen
