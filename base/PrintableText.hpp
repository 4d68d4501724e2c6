#pragma once
// Text from outside the program (an archive's entry names, a scene's node names, file names) as it
// may be shown on a terminal: control characters (C0, DEL and C1) and bytes that are not UTF-8 become
// \xHH, so a name can neither move the cursor nor recolour the terminal; everything else, UTF-8
// beyond ASCII included, stays as it is.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tovnik {

namespace detail {

// The length of the well-formed UTF-8 sequence at text[at] (a character from U+00A0 on), or 0.
inline size_t printableSequence(std::string_view text, size_t at)
{
    const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
    const auto continues = [&byte](size_t i, uint8_t low, uint8_t high) { return byte(i) >= low && byte(i) <= high; };
    const uint8_t lead = byte(at);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continues(at + 1, lead == 0xC2 ? 0xA0 : 0x80, 0xBF) ? 2 : 0; // C2 80..9F are C1 controls
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const uint8_t high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(at + 1, low, high) && continues(at + 2, 0x80, 0xBF) && continues(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace detail

// With `keepLines`, line feeds and tabs stay too, for text laid out in lines.
inline std::string printable(std::string_view text, bool keepLines = false)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if ((c >= 0x20 && c < 0x7F) || (keepLines && (c == '\n' || c == '\t'))) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t length = c >= 0x80 ? detail::printableSequence(text, i) : 0;
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        out += escaped;
        ++i;
    }
    return out;
}

} // namespace tovnik
