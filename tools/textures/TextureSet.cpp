/*
 * Maps each picture named in content::kTextures to the function that draws it, and runs those
 * functions in list order. buildTextures first reads the eight text files into Words, failing
 * before any drawing if one is unreadable or if syllables.txt does not hold exactly eight lines.
 * It then looks each listed name up among the recipes and draws it at the listed size with one
 * shared TextRenderer. A picture of any other size is rejected. Font trouble does not stop the
 * drawing and is reported only after every picture is made.
 */
#include "tools/textures/TextureSet.hpp"

#include "tools/textures/Backdrops.hpp"
#include "tools/textures/Figure.hpp"
#include "tools/textures/TextCards.hpp"

#include "content/ContentList.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

namespace tovnik::texturegen {

namespace {

// Tile i is drawn from line i of syllables.txt. buildTextures checks the line count against this
// array's size, so w.syllables[i] always exists.
constexpr const char* kSyllableFiles[] = {"_ca.tga", "_lo.tga", "_x.tga",  "_do.tga",
                                          "_mo.tga", "_oj.tga", "_ui.tga", "_ce.tga"};

// The words of the text folder, one list of lines per file.
struct Words {
    std::vector<std::string> poem1, poem2, poem3, credits, greets, greet1, tiled, syllables;
};

// One picture's recipe: its entry name and how it is made at the size the content list gives.
struct Recipe {
    std::string name;
    // Fixed-size makers ignore width and height, and the size check in buildTextures then catches
    // a list entry that disagrees with them.
    std::function<Image(TextRenderer& text, const Words& words, int width, int height)> make;
};

std::vector<Recipe> recipes()
{
    std::vector<Recipe> all = {
        {"greets.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makeCard(t, w.greets, x, y); }},
        {"black.tga", [](TextRenderer&, const Words&, int, int) { return makeBlack(); }},
        {"blood0.tga", [](TextRenderer&, const Words&, int, int) { return makeBlood(0); }},
        {"blood1.tga", [](TextRenderer&, const Words&, int, int) { return makeBlood(1); }},
        {"blood2.tga", [](TextRenderer&, const Words&, int, int) { return makeBlood(2); }},
        {"credits.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makeCard(t, w.credits, x, y); }},
        {"glogo_256_256.tga", [](TextRenderer& t, const Words&, int, int) { return makeLogo(t, false); }},
        {"glogobare_256_256.tga", [](TextRenderer& t, const Words&, int, int) { return makeLogo(t, true); }},
        {"tovnikman_256_512.tga", [](TextRenderer&, const Words&, int, int) { return makeFigure(); }},
        {"greet1.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makeCard(t, w.greet1, x, y); }},
        {"background_1024_512.tga", [](TextRenderer&, const Words&, int, int) { return makeBackground(); }},
        {"noise_hi.tga", [](TextRenderer&, const Words&, int, int) { return makeNoiseHi(); }},
        {"poem1_512_256.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makePoem(t, w.poem1, x, y); }},
        {"poem2_256_512.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makePoem(t, w.poem2, x, y); }},
        {"poem3_256_512.tga", [](TextRenderer& t, const Words& w, int x, int y) { return makePoem(t, w.poem3, x, y); }},
        {"tiledwords_256_256.tga",
         [](TextRenderer& t, const Words& w, int, int) { return makeTiledWords(t, w.tiled); }},
    };
    // One tile per line of syllables.txt, in the order of the tiles' names.
    for (size_t i = 0; i < std::size(kSyllableFiles); ++i) {
        // i is captured by value, so each tile keeps its own index after the loop ends.
        all.push_back({kSyllableFiles[i], [i](TextRenderer& t, const Words& w, int, int) {
                           return makeSyllableTile(t, w.syllables[i], static_cast<int>(i));
                       }});
    }
    return all;
}

} // namespace

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    // The list is cleared only after the file opens, so a failed read leaves the caller's lines
    // untouched.
    lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        // Strips the carriage return of CRLF files, so they give the same lines as LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // Only trailing blank lines are removed; blank lines within the text stay, and an all-blank
    // file yields an empty list.
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return true;
}

bool buildTextures(const std::string& textFolder, const std::string& fontFolder, std::vector<NamedTexture>& out,
                   std::string& error)
{
    Words words;
    // Each file name is paired with the field it fills, so a new text file needs one entry here
    // plus one field in Words.
    const std::pair<const char*, std::vector<std::string>*> sources[] = {
        {"poem1", &words.poem1},      {"poem2", &words.poem2},        {"poem3", &words.poem3},
        {"credits", &words.credits},  {"greets", &words.greets},      {"greet1", &words.greet1},
        {"tiledwords", &words.tiled}, {"syllables", &words.syllables}};
    for (const auto& [source, lines] : sources) {
        const std::string path = textFolder + "/" + source + ".txt";
        if (!readLines(path, *lines)) {
            error = "cannot read " + path;
            return false;
        }
    }
    if (words.syllables.size() != std::size(kSyllableFiles)) {
        error = "syllables.txt must hold one syllable for each of the eight tiles";
        return false;
    }

    const std::vector<Recipe> known = recipes();
    TextRenderer text(fontFolder);
    out.clear();
    for (const content::TextureEntry& entry : content::kTextures) {
        // This is a linear search by file name; if two recipes shared a name, the first would win.
        const auto recipe =
            std::find_if(known.begin(), known.end(), [&entry](const Recipe& r) { return r.name == entry.file; });
        // On this or any later failure, out keeps the pictures made so far.
        if (recipe == known.end()) {
            error = std::string("no recipe for ") + entry.file;
            return false;
        }
        Image image = recipe->make(text, words, entry.width, entry.height);
        if (image.width() != entry.width || image.height() != entry.height) {
            error = std::string(entry.file) + " is made " + std::to_string(image.width()) + " x " +
                    std::to_string(image.height()) + ", the content list says " + std::to_string(entry.width) + " x " +
                    std::to_string(entry.height);
            return false;
        }
        out.push_back({entry.file, std::move(image)});
    }
    // This is checked last because a missing font does not fail a draw call; the text simply comes
    // out empty. Only the most recent font error is reported.
    if (!text.ok()) {
        error = text.error();
        return false;
    }
    return true;
}

} // namespace tovnik::texturegen
