// Enciphered entries: what the packer enciphers the reader and unar decipher with the password, and a
// wrong or missing password fails the entry cleanly.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveTestSupport.hpp"

namespace tovnik::test {
namespace {

using rarpack::PackEntry;
using rarpack::PackOptions;

// Builds pack options that encipher with the given password; store and solid are the two settings
// the cases vary, and everything else keeps its default.
PackOptions withPassword(const std::string& password, bool store, bool solid)
{
    PackOptions options;
    options.password = password;
    options.store = store;
    options.encoder.solid = solid;
    return options;
}

// Each of the three packings must give back every entry byte-exact with the right password and
// refuse every near miss.
TEST(EntryCipher, PackedWithAPasswordExtractsWithItOnly)
{
    struct Case {
        const char* label;
        PackOptions options;
    };
    const std::string password = "s3cret pw";
    const Case cases[] = {
        {"compressed", withPassword(password, false, false)},
        {"stored", withPassword(password, true, false)},
        {"solid", withPassword(password, false, true)},
    };
    // 333 bytes are not a whole number of cipher blocks; the empty entry has nothing to encipher.
    const std::vector<PackEntry> entries = {
        {"a.txt", textBytes(20000)}, {"b.bin", randomBytes(333, 6)}, {"c.bin", {}}, {"d.txt", textBytes(700)}};
    for (const Case& c : cases) {
        const Bytes image = pack(entries, c.options);
        for (const PackEntry& entry : entries) {
            // An optional compared with bytes is true only when it holds a value and that value
            // matches.
            const std::optional<Bytes> got = extract(image, entry.name.c_str(), password.c_str());
            ASSERT_TRUE(got.has_value()) << c.label << " " << entry.name;
            EXPECT_TRUE(*got == entry.data) << c.label << " " << entry.name;
            // Only entries with data are checked against wrong passwords.
            if (entry.data.empty()) {
                continue;
            }
            // The near misses are no password, an empty one, the last letter in the other case,
            // and a trailing space; each must give no value rather than wrong bytes.
            for (const char* wrong : {static_cast<const char*>(nullptr), "", "s3cret pW", "s3cret pw "}) {
                EXPECT_FALSE(extract(image, entry.name.c_str(), wrong).has_value())
                    << c.label << " " << entry.name << " with " << (wrong ? wrong : "none");
            }
        }
        expectUnarExtracts(image, entries, password);
    }
}

// The entry is packed with 300 bytes of password. It extracts with the first 255 alone, so the
// rest are ignored. With 254 it fails, so the 255th byte still counts.
TEST(EntryCipher, OnlyThe255FirstPasswordBytesCount)
{
    const std::string password(300, 'k');
    const std::vector<PackEntry> entries = {{"a.txt", textBytes(900)}};
    const Bytes image = pack(entries, withPassword(password, false, false));
    EXPECT_TRUE(extract(image, "a.txt", password.substr(0, 255).c_str()) == entries[0].data);
    EXPECT_FALSE(extract(image, "a.txt", password.substr(0, 254).c_str()).has_value());
}

} // namespace
} // namespace tovnik::test
