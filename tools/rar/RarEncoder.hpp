#pragma once
// The RAR 2.0 compressor: LZ77 over the 1 MiB window with hash chains and lazy parsing, every match
// kind of the format (length slots, repeat of the last match, the four recent distances, short
// matches), Huffman tables limited to 15 bits and a new table set wherever the statistics shift;
// optionally audio blocks coded with the unpacker's own predictor, per entry where they pay. In a
// solid archive the dictionary, the match state and the tables carry from one entry to the next.
#include <cstdint>
#include <vector>

namespace tovnik::rarpack {

struct EncoderOptions {
    bool solid = false;
    bool audio = false;         // try audio blocks for each entry
    uint32_t audioChannels = 0; // 1..4 forces audio blocks with that many channels; 0 chooses
    uint32_t maxChainLength = 256;
};

// The packed bytes of each entry, in order.
std::vector<std::vector<uint8_t>> encodeEntries(const std::vector<std::vector<uint8_t>>& entries,
                                                const EncoderOptions& options);

} // namespace tovnik::rarpack
