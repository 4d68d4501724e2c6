/*
 * Turns UTF-8 lines into glyph coverage with FreeType and stamps that coverage into a Mask. The
 * FreeType library and one face per font file are opened on first use and kept until destruction.
 * Each face is resized whenever it is looked up, and per-letter data is cached per font and pixel
 * size so measuring and drawing reuse it. draw measures each line with lineWidth to place it, then
 * renders its letters, keeping the brighter of the old and new coverage at every pixel. Failures
 * are recorded in error_ rather than thrown, and leave lines zero-wide or undrawn.
 */
#include "tools/textures/TextRenderer.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace tovnik::texturegen {

namespace {

// Shifting a 26.6 value right by this many bits drops the fraction, so 650 (10.15625 px) becomes
// 10.
constexpr int kFixedShift = 6; // FreeType's 26.6 fixed point

// Modulo that always lands in [0, size). For size 256, -3 gives 253 rather than C++'s -3, so a
// glyph leaving one edge reappears at the other.
int wrapped(int v, int size)
{
    const int r = v % size;
    return r < 0 ? r + size : r;
}

} // namespace

std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        uint32_t code = lead;
        // A lead byte from F0 to F7 starts four bytes, E0 and up three, and C0 and up two.
        // Anything below C0, including a stray continuation byte, stands alone. Bytes F8 and up
        // fall into the three-byte branch and are undone below.
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        }
        // The sequence needs bytes i+1 to i+extra. If the last of those is past the end, the lead
        // is emitted as itself and decoding resumes at the next byte.
        const bool truncated = extra > 0 && i + static_cast<size_t>(extra) >= text.size();
        if (lead >= 0xF8 || truncated) {
            extra = 0;
            code = lead;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 =
            // 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // On a bad continuation only the lead is consumed, so the byte after it is decoded afresh.
        if (!valid) {
            extra = 0;
            code = lead;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextRenderer::TextRenderer(std::string fontFolder) : fontFolder_(std::move(fontFolder))
{
    // With library_ left null, face() returns null and every later measure or draw yields nothing.
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error_ = "FreeType did not initialise";
    }
}

TextRenderer::~TextRenderer()
{
    // Faces are released before the library that owns them.
    for (auto& entry : faces_) {
        FT_Done_Face(entry.second);
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

FT_FaceRec_* TextRenderer::face(const TextStyle& style)
{
    if (library_ == nullptr) {
        return nullptr;
    }
    auto found = faces_.find(style.font);
    FT_Face f = nullptr;
    // A font that fails to open is not cached, so each later call retries it and rewrites error_.
    if (found == faces_.end()) {
        const std::string path = fontFolder_ + "/" + style.font;
        if (FT_New_Face(library_, path.c_str(), 0, &f) != 0) {
            error_ = "cannot open font " + path;
            return nullptr;
        }
        faces_[style.font] = f;
    } else {
        f = found->second;
    }
    // One face serves every size of a font, so the requested size is set on each call before the
    // caller loads glyphs.
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(style.pixelSize));
    return f;
}

const TextRenderer::Glyph& TextRenderer::measured(FT_FaceRec_* face, Glyphs& known, uint32_t code)
{
    // operator[] creates an empty entry on first sight. measured and rendered share that entry but
    // keep separate flags, so a letter measured first is still rendered later.
    Glyph& glyph = known[code];
    if (!glyph.measured) {
        glyph.measured = true;
        // Loading without rendering is enough for the advance. A failed load leaves
        // measuredAdvance at -1 and, with the flag already set, is never retried.
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0) {
            glyph.measuredAdvance = static_cast<int>(face->glyph->advance.x >> kFixedShift);
        }
    }
    return glyph;
}

const TextRenderer::Glyph& TextRenderer::rendered(FT_FaceRec_* face, Glyphs& known, uint32_t code)
{
    Glyph& glyph = known[code];
    if (glyph.rendered) {
        return glyph;
    }
    glyph.rendered = true;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
        return glyph;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Maps raw gray levels onto 0 to 1: with 256 levels, a byte of 255 becomes 1.0.
    const float scale = bitmap.num_grays > 1 ? 1.0f / static_cast<float>(bitmap.num_grays - 1) : 1.0f;
    glyph.advance = static_cast<int>(slot->advance.x >> kFixedShift);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
    for (int gy = 0; gy < glyph.rows; ++gy) {
        for (int gx = 0; gx < glyph.width; ++gx) {
            // pitch is the byte stride of a bitmap row and can differ from its width, hence the
            // separate index.
            glyph.coverage[static_cast<size_t>(gy * glyph.width + gx)] =
                static_cast<float>(bitmap.buffer[gy * bitmap.pitch + gx]) * scale;
        }
    }
    return glyph;
}

int TextRenderer::lineWidth(const std::string& line, const TextStyle& style)
{
    FT_Face f = face(style);
    if (f == nullptr) {
        return 0;
    }
    Glyphs& known = glyphs(style);
    // Each loadable letter adds its advance plus tracking, and the trailing tracking is taken off
    // at the end. Three letters of advance 10 with tracking 2 give 36 - 2 = 34, and an empty line
    // gives max(0, -2) = 0.
    int pen = 0;
    for (uint32_t code : decodeUtf8(line)) {
        const int advance = measured(f, known, code).measuredAdvance;
        // Letters that failed to load (-1) take no space, matching draw, which skips them.
        if (advance >= 0) {
            pen += advance + style.tracking;
        }
    }
    return std::max(0, pen - style.tracking);
}

int TextRenderer::blockHeight(size_t lineCount, const TextStyle& style) const
{
    if (lineCount == 0) {
        return 0;
    }
    const float step = static_cast<float>(style.pixelSize) * style.lineHeight;
    // n lines span n-1 baseline steps plus one pixel size. At size 24 with line height 1.3, three
    // lines give lround(62.4) + 24 = 86.
    return static_cast<int>(std::lround(step * static_cast<float>(lineCount - 1))) + style.pixelSize;
}

void TextRenderer::draw(Mask& mask, const std::vector<std::string>& lines, const TextStyle& style, int x, int top,
                        bool wrap)
{
    const float step = static_cast<float>(style.pixelSize) * style.lineHeight;
    for (size_t row = 0; row < lines.size(); ++row) {
        const int width = lineWidth(lines[row], style);
        FT_Face f = face(style);
        // A face that cannot be opened ends the whole draw, leaving any lines already set in the
        // mask.
        if (f == nullptr) {
            return;
        }
        const int ascender = static_cast<int>(f->size->metrics.ascender >> kFixedShift);
        const int descender = static_cast<int>(-(f->size->metrics.descender >> kFixedShift));
        // Centre the ascender-to-descender box on the pixel size so blocks sit where they are asked.
        const int baseline = top + static_cast<int>(std::lround(step * static_cast<float>(row))) +
                             (style.pixelSize + ascender - descender) / 2;
        // Centre starts half the width left of x, so a 34-pixel line at x = 128 starts at 111.
        int pen = style.align == Align::Centre ? x - width / 2 : x;
        Glyphs& known = glyphs(style);
        for (uint32_t code : decodeUtf8(lines[row])) {
            const Glyph& glyph = rendered(f, known, code);
            if (glyph.advance < 0) {
                continue;
            }
            for (int gy = 0; gy < glyph.rows; ++gy) {
                // Glyph top is the bitmap's height above the baseline, so bitmap row gy lands at
                // baseline - top + gy.
                int py = baseline - glyph.top + gy;
                if (wrap) {
                    py = wrapped(py, mask.height());
                } else if (py < 0 || py >= mask.height()) {
                    continue;
                }
                for (int gx = 0; gx < glyph.width; ++gx) {
                    int px = pen + glyph.left + gx;
                    if (wrap) {
                        px = wrapped(px, mask.width());
                    } else if (px < 0 || px >= mask.width()) {
                        continue;
                    }
                    // Keeping the maximum means overlapping letters or lines never add past full
                    // coverage, and the drawing order does not matter.
                    mask.at(px, py) =
                        std::max(mask.at(px, py), glyph.coverage[static_cast<size_t>(gy * glyph.width + gx)]);
                }
            }
            pen += glyph.advance + style.tracking;
        }
    }
}

} // namespace tovnik::texturegen
