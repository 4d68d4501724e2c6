#pragma once
// The Unicode name field of a file header (flag 0x0200): the name field holds a byte name, a zero byte,
// then the name's UTF-16 code units in a compact encoding. The reader decodes it to UTF-8; the packer
// encodes names that are not plain ASCII. Header-only, so that both share the one description.
//
// The encoding: one byte gives the high byte h shared by many units; then, per group of four units or
// runs, a flags byte whose bit pairs (most significant first) choose how each is coded:
//   0: one byte b, the unit b;   1: one byte b, the unit (h << 8) | b;   2: two bytes, the unit little-endian;
//   3: a run of units taken from the byte name at the same positions: a byte n, n + 2 units as they
//      are, or with bit 0x80 set, a correction byte c and (n & 0x7F) + 2 units (h << 8) | ((byte + c) & 0xFF).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovnik::rar {

namespace unicode_name {

inline void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD.
inline std::string utf8FromUnits(const std::vector<uint16_t>& units)
{
    constexpr uint32_t kReplacement = 0xFFFD;
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// UTF-8 to UTF-16; nothing when the bytes are not well-formed UTF-8.
inline std::optional<std::vector<uint16_t>> unitsFromUtf8(const std::string& text)
{
    std::vector<uint16_t> units;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // Continuation bytes that follow the lead byte; 4 marks a byte that cannot lead.
        const size_t extra = lead < 0x80             ? 0
                             : (lead & 0xE0) == 0xC0 ? 1
                             : (lead & 0xF0) == 0xE0 ? 2
                             : (lead & 0xF8) == 0xF0 ? 3
                                                     : 4;
        if (extra == 4 || i + extra >= text.size()) {
            return std::nullopt;
        }
        uint32_t codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) {
            return std::nullopt;
        }
        if (codePoint >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(codePoint));
        }
        i += extra + 1;
    }
    return units;
}

} // namespace unicode_name

// Decodes the encoded part of a name field to UTF-8, at most maxUnits code units. Codes that run past
// the field, or runs that reach past the byte name, end the name there.
inline std::string decodeUnicodeName(const uint8_t* byteName, size_t byteNameSize, const uint8_t* encoded,
                                     size_t encodedSize, size_t maxUnits)
{
    std::vector<uint16_t> units;
    if (encodedSize == 0) {
        return {};
    }
    const uint32_t high = uint32_t{encoded[0]} << 8;
    size_t at = 1;
    uint8_t flags = 0;
    int flagBits = 0;
    while (at < encodedSize && units.size() < maxUnits) {
        if (flagBits == 0) {
            flags = encoded[at++];
            flagBits = 8;
            if (at >= encodedSize) {
                break;
            }
        }
        flagBits -= 2;
        const uint32_t first = encoded[at++];
        switch ((flags >> flagBits) & 3) {
        case 0: units.push_back(static_cast<uint16_t>(first)); break;
        case 1: units.push_back(static_cast<uint16_t>(high | first)); break;
        case 2:
            if (at >= encodedSize) {
                return unicode_name::utf8FromUnits(units);
            }
            units.push_back(static_cast<uint16_t>(first | uint32_t{encoded[at++]} << 8));
            break;
        default: {
            const bool corrected = (first & 0x80) != 0;
            if (corrected && at >= encodedSize) {
                return unicode_name::utf8FromUnits(units);
            }
            const uint32_t correction = corrected ? encoded[at++] : 0;
            for (uint32_t n = (first & 0x7F) + 2; n > 0 && units.size() < maxUnits; --n) {
                if (units.size() >= byteNameSize) {
                    return unicode_name::utf8FromUnits(units);
                }
                const uint32_t b = byteName[units.size()];
                units.push_back(static_cast<uint16_t>(corrected ? high | ((b + correction) & 0xFF) : b));
            }
            break;
        }
        }
    }
    return unicode_name::utf8FromUnits(units);
}

// The name field for a name: the name itself when it is plain ASCII (or not UTF-8 at all), otherwise
// a byte name with '_' for every unit beyond ASCII, a zero byte and the encoded units. Runs of ASCII
// are taken from the byte name. Nothing when the name needs no Unicode field.
inline std::optional<std::vector<uint8_t>> encodeUnicodeName(const std::string& name)
{
    const std::optional<std::vector<uint16_t>> units = unicode_name::unitsFromUtf8(name);
    if (!units) {
        return std::nullopt;
    }
    uint32_t high = 0;
    bool ascii = true;
    for (const uint16_t u : *units) {
        if (u >= 0x80) {
            ascii = false;
        }
        if (u >= 0x100) {
            high = u >> 8;
            break;
        }
    }
    if (ascii) {
        return std::nullopt;
    }
    std::vector<uint8_t> field;
    for (const uint16_t u : *units) {
        field.push_back(u < 0x80 ? static_cast<uint8_t>(u) : '_');
    }
    field.push_back(0);
    field.push_back(static_cast<uint8_t>(high));

    size_t flagsAt = 0;
    int codes = 0;
    auto code = [&](uint8_t mode) {
        if (codes % 4 == 0) {
            flagsAt = field.size();
            field.push_back(0);
        }
        field[flagsAt] |= static_cast<uint8_t>(mode << (6 - 2 * (codes % 4)));
        ++codes;
    };
    constexpr size_t kLongestRun = 0x7F + 2;
    for (size_t i = 0; i < units->size();) {
        size_t run = 0;
        while (i + run < units->size() && (*units)[i + run] < 0x80 && run < kLongestRun) {
            ++run;
        }
        const uint16_t u = (*units)[i];
        if (run >= 2) {
            code(3);
            field.push_back(static_cast<uint8_t>(run - 2));
            i += run;
            continue;
        }
        if (u < 0x100) {
            code(0);
            field.push_back(static_cast<uint8_t>(u));
        } else if ((u >> 8) == high) {
            code(1);
            field.push_back(static_cast<uint8_t>(u));
        } else {
            code(2);
            field.push_back(static_cast<uint8_t>(u));
            field.push_back(static_cast<uint8_t>(u >> 8));
        }
        ++i;
    }
    return field;
}

} // namespace tovnik::rar
