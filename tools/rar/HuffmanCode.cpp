/*
 * Computes length-limited Huffman code lengths and canonical codes for the RAR packer.
 * buildCodeLengths builds an ordinary Huffman tree from the frequencies. While the deepest leaf is
 * longer than the limit, it flattens the weights and builds the tree again. assignCodes turns the
 * final lengths into canonical code values, and codedBits prices a set of lengths against the
 * frequencies.
 */
#include "HuffmanCode.hpp"

#include <algorithm>
#include <queue>

namespace tovnik::rarpack {

namespace {

// Plain Huffman code lengths (unlimited) for the used symbols.
std::vector<uint8_t> huffmanLengths(const std::vector<uint64_t>& weights)
{
    struct Node {
        uint64_t weight;
        int32_t left;
        int32_t right;
    };
    std::vector<Node> nodes;
    using Item = std::pair<uint64_t, int32_t>; // weight, node; ties broken by node index
    // A min-heap of (weight, node). Equal weights pop in node index order, so the lengths come out
    // the same on every run.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    std::vector<int32_t> leafOf(weights.size(), -1);
    for (size_t s = 0; s < weights.size(); ++s) {
        if (weights[s] > 0) {
            leafOf[s] = static_cast<int32_t>(nodes.size());
            nodes.push_back({weights[s], -1, -1});
            queue.push({weights[s], leafOf[s]});
        }
    }
    // Each merge appends the parent after its two children, so the root ends up as the last node.
    while (queue.size() > 1) {
        const Item a = queue.top();
        queue.pop();
        const Item b = queue.top();
        queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second});
        queue.push({a.first + b.first, static_cast<int32_t>(nodes.size() - 1)});
    }
    std::vector<uint32_t> depth(nodes.size(), 0);
    // Walking from the root back toward the leaves fills each parent's depth before its children
    // read it. A leaf's depth is its code length, and the root stays at 0.
    for (size_t i = nodes.size(); i-- > 0;) {
        if (nodes[i].left >= 0) {
            depth[nodes[i].left] = depth[i] + 1;
            depth[nodes[i].right] = depth[i] + 1;
        }
    }
    std::vector<uint8_t> lengths(weights.size(), 0);
    for (size_t s = 0; s < weights.size(); ++s) {
        if (leafOf[s] >= 0) {
            lengths[s] = static_cast<uint8_t>(std::min<uint32_t>(depth[leafOf[s]], 255));
        }
    }
    return lengths;
}

} // namespace

std::vector<uint8_t> buildCodeLengths(const std::vector<uint32_t>& frequencies, uint32_t maxLength)
{
    std::vector<uint64_t> weights(frequencies.begin(), frequencies.end());
    const auto used = std::count_if(weights.begin(), weights.end(), [](uint64_t w) { return w > 0; });
    // With no used symbols every length is 0, and no tree is built.
    if (used == 0) {
        return std::vector<uint8_t>(frequencies.size(), 0);
    }
    if (used == 1) {
        // A single used symbol would form a one-leaf tree of depth 0. So a second symbol gets
        // weight 1: symbol 0, or symbol 1 when 0 is the used one. Both then get 1-bit codes. This
        // needs at least two symbols.
        const size_t other = weights[0] == 0 ? 0 : 1;
        weights[other] = 1;
    }
    // Flatten the weights until the longest code fits: each round halves the spread.
    for (;;) {
        std::vector<uint8_t> lengths = huffmanLengths(weights);
        if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) {
            return lengths;
        }
        for (uint64_t& w : weights) {
            if (w > 0) {
                // Halving with the low bit set keeps every used weight at 1 or more. For example,
                // 1000 and 3 become 501 and 1. Repeated rounds pull all weights toward 1, where
                // the tree is as balanced as the symbol count allows.
                w = (w >> 1) | 1;
            }
        }
    }
}

std::vector<uint32_t> assignCodes(const std::vector<uint8_t>& lengths)
{
    // Lengths must stay below 32 to index these arrays.
    uint32_t count[32] = {};
    for (uint8_t length : lengths) {
        ++count[length];
    }
    // Unused symbols (length 0) are taken out of the count so they do not shift the first codes.
    count[0] = 0;
    uint32_t next[32] = {};
    uint32_t code = 0;
    for (uint32_t length = 1; length < 32; ++length) {
        // The first code of each length follows the last code of the length before, shifted left.
        // For lengths {2,1,3,3}: next[1]=0, next[2]=2, next[3]=6, so the symbols get 10, 0, 110
        // and 111.
        code = (code + count[length - 1]) << 1;
        next[length] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) {
            codes[s] = next[lengths[s]]++;
        }
    }
    return codes;
}

uint64_t codedBits(const std::vector<uint32_t>& frequencies, const std::vector<uint8_t>& lengths)
{
    uint64_t bits = 0;
    for (size_t s = 0; s < frequencies.size(); ++s) {
        // Only the Huffman codes are priced here; callers add the extra bits separately.
        bits += static_cast<uint64_t>(frequencies[s]) * lengths[s];
    }
    return bits;
}

} // namespace tovnik::rarpack
