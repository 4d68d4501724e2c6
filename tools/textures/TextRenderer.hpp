#pragma once
// Sets lines of text into coverage masks with FreeType: antialiased 8-bit glyph coverage, pen
// positions in whole pixels, sizes in pixels. Fonts are TrueType files named relative to the font
// folder given at construction (the DejaVu family). Text is UTF-8.
#include "tools/textures/Image.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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
    // One letter of one font at one size, loaded once: its advance as measured (loaded without a
    // bitmap) and as drawn, and its coverage. A long line then costs a lookup a letter, however often
    // it is measured or drawn.
    struct Glyph {
        bool measured = false;
        int measuredAdvance = -1; // -1: the letter cannot be loaded
        bool rendered = false;
        int advance = -1;
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        std::vector<float> coverage; // rows × width
    };
    using Glyphs = std::unordered_map<uint32_t, Glyph>;

    FT_FaceRec_* face(const TextStyle& style);
    Glyphs& glyphs(const TextStyle& style) { return glyphs_[{style.font, style.pixelSize}]; }
    static const Glyph& measured(FT_FaceRec_* face, Glyphs& known, uint32_t code);
    static const Glyph& rendered(FT_FaceRec_* face, Glyphs& known, uint32_t code);

    std::string fontFolder_;
    std::string error_;
    FT_LibraryRec_* library_ = nullptr;
    std::map<std::string, FT_FaceRec_*> faces_;
    std::map<std::pair<std::string, int>, Glyphs> glyphs_;
};

// Code points of a UTF-8 string; a malformed byte stands for itself.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace tovnik::texturegen
