#include "tools/textures/TextureSet.hpp"

#include "tools/textures/Backdrops.hpp"
#include "tools/textures/Figure.hpp"
#include "tools/textures/TextCards.hpp"

#include <fstream>
#include <tuple>

namespace tovnik::texturegen {

namespace {

constexpr const char* kSyllableFiles[] = {"_ca.tga", "_lo.tga", "_x.tga",  "_do.tga",
                                          "_mo.tga", "_oj.tga", "_ui.tga", "_ce.tga"};

} // namespace

const std::vector<std::string>& textureNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"greets.tga",
                                   "black.tga",
                                   "blood0.tga",
                                   "blood1.tga",
                                   "blood2.tga",
                                   "credits.tga",
                                   "glogo_256_256.tga",
                                   "glogobare_256_256.tga",
                                   "tovnikman_256_512.tga",
                                   "greet1.tga",
                                   "background_1024_512.tga",
                                   "noise_hi.tga",
                                   "poem1_512_256.tga",
                                   "poem2_256_512.tga",
                                   "poem3_256_512.tga",
                                   "tiledwords_256_256.tga"};
        for (const char* file : kSyllableFiles) {
            n.emplace_back(file);
        }
        return n;
    }();
    return names;
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return true;
}

bool buildTextures(const std::string& textFolder, const std::string& fontFolder, std::vector<NamedTexture>& out,
                   std::string& error)
{
    const char* sources[] = {"poem1", "poem2", "poem3", "credits", "greets", "greet1", "tiledwords", "syllables"};
    std::vector<std::vector<std::string>> words;
    for (const char* source : sources) {
        std::vector<std::string> lines;
        const std::string path = textFolder + "/" + source + ".txt";
        if (!readLines(path, lines)) {
            error = "cannot read " + path;
            return false;
        }
        words.push_back(std::move(lines));
    }
    const auto& [poem1, poem2, poem3, credits, greets, greet1, tiled, syllables] =
        std::tie(words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]);
    if (syllables.size() != std::size(kSyllableFiles)) {
        error = "syllables.txt must hold one syllable for each of the eight tiles";
        return false;
    }

    TextRenderer text(fontFolder);
    out.clear();
    out.push_back({"greets.tga", makeCard(text, greets, 512, 256)});
    out.push_back({"black.tga", makeBlack()});
    for (int variant = 0; variant < 3; ++variant) {
        out.push_back({"blood" + std::to_string(variant) + ".tga", makeBlood(variant)});
    }
    out.push_back({"credits.tga", makeCard(text, credits, 512, 512)});
    out.push_back({"glogo_256_256.tga", makeLogo(text, false)});
    out.push_back({"glogobare_256_256.tga", makeLogo(text, true)});
    out.push_back({"tovnikman_256_512.tga", makeFigure()});
    out.push_back({"greet1.tga", makeCard(text, greet1, 256, 256)});
    out.push_back({"background_1024_512.tga", makeBackground()});
    out.push_back({"noise_hi.tga", makeNoiseHi()});
    out.push_back({"poem1_512_256.tga", makePoem(text, poem1, 512, 256)});
    out.push_back({"poem2_256_512.tga", makePoem(text, poem2, 256, 512)});
    out.push_back({"poem3_256_512.tga", makePoem(text, poem3, 256, 512)});
    out.push_back({"tiledwords_256_256.tga", makeTiledWords(text, tiled)});
    for (size_t i = 0; i < syllables.size(); ++i) {
        out.push_back({kSyllableFiles[i], makeSyllableTile(text, syllables[i], static_cast<int>(i))});
    }
    if (!text.ok()) {
        error = text.error();
        return false;
    }
    return true;
}

} // namespace tovnik::texturegen
