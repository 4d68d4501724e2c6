#pragma once
// Sets lines of text into coverage masks with FreeType: antialiased 8-bit glyph coverage, pen
// positions in whole pixels, sizes in pixels. Fonts are TrueType files named relative to the font
// folder given at construction (the DejaVu family). Text is UTF-8.
#include "tools/textures/Image.hpp"

#include <map>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace tovnik::texturegen {

enum class Align { Left, Centre };

struct TextStyle {
    std::string font = "DejaVuSans.ttf";
    int pixelSize = 24;
    float lineHeight = 1.3f; // distance between baselines, in multiples of pixelSize
    Align align = Align::Centre;
    int tracking = 0; // extra pixels after every letter
};

class TextRenderer {
public:
    explicit TextRenderer(std::string fontFolder);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when FreeType or a font could not be opened; the error says which.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    int lineWidth(const std::string& line, const TextStyle& style);
    int blockHeight(size_t lineCount, const TextStyle& style) const;
    // Sets `lines` with the top of the block at `top`; each line is centred on x (Centre) or starts
    // at x (Left). With `wrap` the glyphs wrap around the mask's edges, for tiling pictures.
    void draw(Mask& mask, const std::vector<std::string>& lines, const TextStyle& style, int x, int top,
              bool wrap = false);

private:
    FT_FaceRec_* face(const TextStyle& style);

    std::string fontFolder_;
    std::string error_;
    FT_LibraryRec_* library_ = nullptr;
    std::map<std::string, FT_FaceRec_*> faces_;
};

// Code points of a UTF-8 string; a malformed byte stands for itself.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace tovnik::texturegen
