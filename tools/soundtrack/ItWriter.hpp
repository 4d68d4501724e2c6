#pragma once
// Writes an ItModule as an Impulse Tracker 2.14 file ("IMPM"): header, orders, instruments
// with volume envelopes, 16-bit signed sample headers and data, and patterns packed with the
// channel-mask scheme (a mask per channel, with "same as last" bits for repeated values).
// Malformed modules are refused with a message; nothing is written then.
#include "tools/soundtrack/ItModule.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::soundtrack {

class ItWriter {
public:
    // Checks every field against the format's ranges; returns an empty string when valid.
    static std::string validate(const ItModule& module);
    // On success fills out and returns true; on failure leaves out empty and sets error.
    static bool write(const ItModule& module, std::vector<uint8_t>& out, std::string& error);
    // The packed body of one pattern (without its 8-byte header).
    static std::vector<uint8_t> packPattern(const ItPattern& pattern, int channelCount);
};

} // namespace tovnik::soundtrack
