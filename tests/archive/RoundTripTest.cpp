// Packer and reader together: every archive the packer writes extracts byte-exact with the reader
// and with unar.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.hpp"

namespace tovnik::test {
namespace {

using rarpack::PackEntry;
using rarpack::PackOptions;

// One parameter set: the label names the test instance, and the entries are packed with the
// options and must all come back.
struct RoundTripCase {
    const char* label;
    std::vector<PackEntry> entries;
    PackOptions options;
};

PackOptions storeOptions()
{
    PackOptions options;
    options.store = true;
    return options;
}
PackOptions solidOptions()
{
    PackOptions options;
    options.encoder.solid = true;
    return options;
}
PackOptions audioOptions(uint32_t channels, bool solid = false)
{
    PackOptions options;
    options.encoder.audioChannels = channels;
    options.encoder.solid = solid;
    return options;
}

// Builds n bytes: a third text, a third noise, and the rest padded with 0x5A. For 0x180000 that is
// text up to 0x7FFFF, noise up to 0xFFFFF, then padding.
Bytes mixed(size_t n)
{
    Bytes out = textBytes(n / 3);
    const Bytes noise = randomBytes(n / 3, 99);
    out.insert(out.end(), noise.begin(), noise.end());
    out.resize(n, 0x5A);
    // Repeat the start far back so that matches reach across most of the window.
    for (size_t i = 0; i + 0xF0000 < n && i < 4096; ++i) {
        out[i + 0xF0000] = out[i];
    }
    return out;
}

std::vector<RoundTripCase> cases()
{
    const Bytes text = textBytes(40000);
    // The cases cover empty, one-byte, run, noise and text entries. solid_empty_first puts an
    // empty entry first, and the solid entries after it continue from the decoder state it leaves.
    return {
        {"empty", {{"empty.bin", {}}}, {}},
        {"one_byte", {{"one.bin", {0x42}}}, {}},
        {"text", {{"text.txt", text}}, {}},
        {"random", {{"random.bin", randomBytes(70000, 1)}}, {}},
        {"long_runs", {{"runs.bin", Bytes(300000, 0)}, {"runs2.bin", Bytes(1000, 0xFF)}}, {}},
        {"window_wraps", {{"big.bin", mixed(0x180000)}}, {}},
        {"several", {{"a.txt", text}, {"b.bin", randomBytes(5000, 2)}, {"c.bin", {}}, {"d.txt", textBytes(900)}}, {}},
        {"solid",
         {{"a.txt", text}, {"b.bin", randomBytes(3000, 3)}, {"c.bin", {}}, {"d.txt", text}, {"e.bin", {7}}},
         solidOptions()},
        {"solid_empty_first", {{"a.bin", {}}, {"b.txt", text}, {"c.txt", text}}, solidOptions()},
        {"stored", {{"a.txt", text}, {"b.bin", {}}, {"c.bin", randomBytes(999, 4)}}, storeOptions()},
        {"audio_1", {{"w1.raw", waveBytes(20000, 1)}}, audioOptions(1)},
        {"audio_2", {{"w2.raw", waveBytes(20000, 2)}}, audioOptions(2)},
        {"audio_3", {{"w3.raw", waveBytes(20001, 3)}}, audioOptions(3)},
        {"audio_4", {{"w4.raw", waveBytes(20002, 4)}}, audioOptions(4)},
        {"audio_solid", {{"w2.raw", waveBytes(5000, 2)}, {"w3.raw", waveBytes(7000, 3)}}, audioOptions(3, true)},
    };
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReaderAndUnarGetEveryEntryBack)
{
    const RoundTripCase& c = GetParam();
    // Each entry is looked up by name in the packed image and must match byte for byte. After
    // that, unar must extract the same set.
    const Bytes image = pack(c.entries, c.options);
    for (const auto& entry : c.entries) {
        const std::optional<Bytes> got = extract(image, entry.name.c_str());
        ASSERT_TRUE(got.has_value()) << entry.name;
        EXPECT_TRUE(*got == entry.data) << entry.name;
    }
    expectUnarExtracts(image, c.entries);
}

// Labels become test names, and gtest allows only letters, digits and underscores in them, hence
// the underscores in the labels.
INSTANTIATE_TEST_SUITE_P(Archive, RoundTrip, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.label; });

// Only audio = true is set, with no channel count, on two-channel wave data. The result must be
// smaller than the LZ image and must still extract correctly with both readers.
TEST(RoundTripChoice, AudioModeIsChosenWhereItPays)
{
    const Bytes wave = waveBytes(60000, 2);
    PackOptions lz;
    PackOptions audio;
    audio.encoder.audio = true;
    const std::vector<PackEntry> entries = {{"w.raw", wave}};
    const Bytes withAudio = pack(entries, audio);
    EXPECT_LT(withAudio.size(), pack(entries, lz).size());
    EXPECT_TRUE(extract(withAudio, "w.raw") == wave);
    expectUnarExtracts(withAudio, entries);
}

TEST(RoundTripChoice, SameInputGivesTheSameImage)
{
    const std::vector<PackEntry> entries = {{"a.txt", textBytes(5000)}, {"b.bin", randomBytes(100, 5)}};
    // Packing must be deterministic: the same entries with default options must give identical
    // images byte for byte.
    EXPECT_EQ(pack(entries), pack(entries));
}

} // namespace
} // namespace tovnik::test
