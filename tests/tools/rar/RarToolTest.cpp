// tovnik-rar given bad input: missing, unreadable, directory, empty, truncated and huge images and
// files, wrong passwords, and outputs that cannot be written or run out of room. Each case ends with
// one line on standard error and a non-zero exit, and leaves no output file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveTestSupport.hpp"
#include "support/ToolRun.hpp"

namespace tovnik::test {
namespace {

namespace fs = std::filesystem;

const std::string kTool = buildProgram("tools/rar/tovnik-rar");

uint32_t readLe32(const Bytes& bytes, size_t at)
{
    // Assembles a little-endian 32-bit value from four bytes. The top byte is cast before its
    // 24-bit shift so that a byte of 0x80 or more cannot overflow a signed int. For example, the
    // bytes 10 27 00 00 (hex) give 0x2710, that is 10000.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(RarToolBadInput, EveryCaseSaysWhyInOneLineAndLeavesNoFile)
{
    const TempFolder dir;
    // 200,000 bytes is more than the 64 KiB small disk holds, so extracting or packing this file
    // there must run out of room part way through.
    const Bytes big = randomBytes(200000, 17);
    writeFileBytes(dir / "a.txt", textBytes(5000));
    writeFileBytes(dir / "big.bin", big);
    writeFileBytes(dir / "empty", {});
    fs::create_directories(dir / "folder");
    const Bytes good = pack({{"a.txt", textBytes(5000)}, {"big.bin", big}});
    writeFileBytes(dir / "good.rar", good);
    // Keeps only the first half of a valid two-entry image, so the tool meets a real signature and
    // real headers before the data stops.
    writeFileBytes(dir / "truncated.rar", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    // Plain text under a .rar name: the extension alone must not make the tool accept it.
    writeFileBytes(dir / "text.rar", textBytes(300));
    rarpack::PackOptions enciphered;
    enciphered.password = "right";
    writeFileBytes(dir / "secret.rar", pack({{"a.txt", textBytes(5000)}}, enciphered));
    {
        // Creates the file empty; the stream closes at the end of this block, before the file is
        // resized.
        std::ofstream huge(dir / "huge.bin");
    }
    // 5 << 30 is 5,368,709,120 bytes, past the 4,294,967,296 that a 32-bit size can state, which
    // is what both over-4 GiB cases rely on.
    fs::resize_file(dir / "huge.bin", (uint64_t{5} << 30)); // sparse: no room taken
    const SmallDisk small(dir / "small");
    // EXPECT rather than ASSERT, so when the mount fails the remaining cases still run.
    EXPECT_TRUE(small.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";

    // Most cases share this one output path, and the successful extraction at the end writes to it
    // as well.
    const fs::path out = dir / "out.bin";
    // Each entry gives a label, the tool's arguments and the path that must not exist afterwards;
    // cases that name no output file, or that write to /dev/full, which always exists, pass an
    // empty path.
    expectCleanRefusals(
        kTool, "tovnik-rar",
        {
            {"list: missing image", "list " + quoted(dir / "nothing.rar"), {}},
            {"list: directory", "list " + quoted(dir / "folder"), {}},
            {"list: empty image", "list " + quoted(dir / "empty"), {}},
            {"list: not an archive", "list " + quoted(dir / "text.rar"), {}},
            {"list: image over 4 GiB", "list " + quoted(dir / "huge.bin"), {}},
            {"extract: missing image", "extract " + quoted(dir / "nothing.rar") + " a.txt " + quoted(out), out},
            {"extract: directory", "extract " + quoted(dir / "folder") + " a.txt " + quoted(out), out},
            {"extract: empty image", "extract " + quoted(dir / "empty") + " a.txt " + quoted(out), out},
            {"extract: truncated image", "extract " + quoted(dir / "truncated.rar") + " big.bin " + quoted(out), out},
            {"extract: no such entry", "extract " + quoted(dir / "good.rar") + " b.txt " + quoted(out), out},
            {"extract: no password", "extract " + quoted(dir / "secret.rar") + " a.txt " + quoted(out), out},
            {"extract: wrong password",
             "extract " + quoted(dir / "secret.rar") + " a.txt " + quoted(out) + " --password wrong", out},
            {"extract: output folder missing",
             "extract " + quoted(dir / "good.rar") + " a.txt " + quoted(dir / "none" / "a.txt"),
             dir / "none" / "a.txt"},
            {"extract: output device full", "extract " + quoted(dir / "good.rar") + " a.txt /dev/full", {}},
            {"extract: output disk full",
             "extract " + quoted(dir / "good.rar") + " big.bin " + quoted(dir / "small" / "big.bin"),
             dir / "small" / "big.bin"},
            {"pack: missing input", "pack " + quoted(out) + " " + quoted(dir / "nothing.txt"), out},
            {"pack: directory input", "pack " + quoted(out) + " " + quoted(dir / "folder"), out},
            {"pack: input over 4 GiB", "pack " + quoted(out) + " --store " + quoted(dir / "huge.bin"), out},
            {"pack: output folder missing", "pack " + quoted(dir / "none" / "o.rar") + " " + quoted(dir / "a.txt"),
             dir / "none" / "o.rar"},
            {"pack: output device full", "pack /dev/full " + quoted(dir / "a.txt"), {}},
            {"pack: output disk full",
             "pack " + quoted(dir / "small" / "o.rar") + " --store " + quoted(dir / "big.bin"),
             dir / "small" / "o.rar"},
        });
    // The same tool with good input succeeds, so the cases above fail for their own reason.
    EXPECT_EQ(runTool(kTool, "extract " + quoted(dir / "secret.rar") + " a.txt " + quoted(out) + " --password right")
                  .exitStatus,
              0);
    // Compares the bytes as well as the exit status, so the right password must yield exactly the
    // 5000-byte text that was packed.
    EXPECT_TRUE(readFileBytes(out) == textBytes(5000));
}

// An image cut anywhere, or with a header whose bytes no longer match its CRC, is a failure with one
// line, never a shorter listing; an entry before the damage still extracts.
TEST(RarToolBadInput, CutAndDamagedImagesFailWithOneLine)
{
    const TempFolder dir;
    const Bytes good = pack({{"a.txt", textBytes(5000)}, {"b.bin", randomBytes(3000, 5)}});
    // The 7-byte marker and the main header fill the first 20 bytes, so the first file header
    // starts at offset 20.
    const size_t firstHeader = 20;
    // The second header follows the first header's 32 fixed bytes, the 5 bytes of the name "a.txt"
    // and that entry's packed data, whose length is the little-endian word at offset 7 of the
    // first header.
    const size_t secondHeader = firstHeader + 32 + 5 + readLe32(good, firstHeader + 7);
    // The end block is the image's last 7 bytes.
    const size_t endBlock = good.size() - 7;
    // Byte 2 of a block holds its type, so checking both located blocks confirms the offset
    // arithmetic before any case is built on it.
    ASSERT_EQ(good[secondHeader + 2], 0x74);
    ASSERT_EQ(good[endBlock + 2], 0x7B);
    const auto cut = [&good](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    // Copies the image and flips one bit, 0x10, of a single byte, so the header holding that byte
    // no longer matches its CRC.
    const auto flipped = [&good](size_t at) {
        Bytes damaged = good;
        damaged[at] ^= 0x10;
        return damaged;
    };
    Bytes randomAfterMarker = randomBytes(400, 9);
    // Puts the real 7-byte marker at the front, so the image passes the signature check and fails
    // only on the bytes that follow.
    std::copy(good.begin(), good.begin() + 7, randomAfterMarker.begin());

    struct Case {
        const char* label;
        Bytes image;
        bool secondEntryWhole; // b.bin still extracts
    };
    // Only the two cases that damage the end block leave both entries' headers and data intact, so
    // only those two expect b.bin to extract.
    const std::vector<Case> cases = {
        {"cut in the main header", cut(12), false},
        {"cut in the first file header", cut(firstHeader + 20), false},
        {"cut in the first name", cut(firstHeader + 34), false},
        {"cut in the first entry's data", cut(firstHeader + 60), false},
        {"cut in the second file header", cut(secondHeader + 3), false},
        {"cut in the second entry's data", cut(endBlock - 5), false},
        {"cut in the end block", cut(endBlock + 4), true},
        {"main header flags flipped", flipped(7 + 3), false},
        {"first size byte flipped", flipped(firstHeader + 11), false},
        {"first header size flipped", flipped(firstHeader + 5), false},
        {"second name flipped", flipped(secondHeader + 33), false},
        {"first block type flipped", flipped(firstHeader + 2), false},
        {"end block flags flipped", flipped(endBlock + 3), true},
        {"random bytes after the marker", randomAfterMarker, false},
    };
    std::vector<BadInputCase> refusals;
    // Every damaged image is listed as a refusal. The extraction run in this loop is checked only
    // when b.bin should be whole; otherwise the same command joins the refusals.
    for (size_t i = 0; i < cases.size(); ++i) {
        const fs::path image = dir / ("damaged" + std::to_string(i) + ".rar");
        writeFileBytes(image, cases[i].image);
        refusals.push_back({cases[i].label, "list " + quoted(image), {}});
        const fs::path out = dir / ("b" + std::to_string(i));
        const ToolOutcome extracted = runTool(kTool, "extract " + quoted(image) + " b.bin " + quoted(out));
        if (cases[i].secondEntryWhole) {
            EXPECT_EQ(extracted.exitStatus, 0) << cases[i].label << ": " << extracted.errors;
        } else {
            refusals.push_back({cases[i].label, "extract " + quoted(image) + " b.bin " + quoted(out), out});
        }
    }
    expectCleanRefusals(kTool, "tovnik-rar", refusals);

    writeFileBytes(dir / "good.rar", good);
    EXPECT_EQ(runTool(kTool, "list " + quoted(dir / "good.rar")).exitStatus, 0);
    // damaged4 is cut 3 bytes into the second file header, so the message names the last entry
    // that was read whole, a.txt.
    const ToolOutcome cutList = runTool(kTool, "list " + quoted(dir / "damaged4.rar"));
    EXPECT_EQ(cutList.errors,
              "tovnik-rar: " + (dir / "damaged4.rar").string() + ": the image is cut short after \"a.txt\"\n");
    // damaged8 has a bit flipped in byte 11 of the first file header, so the message blames that
    // header by its entry's name.
    const ToolOutcome damagedList = runTool(kTool, "list " + quoted(dir / "damaged8.rar"));
    EXPECT_EQ(damagedList.errors,
              "tovnik-rar: " + (dir / "damaged8.rar").string() + ": the header of \"a.txt\" is damaged\n");
}

// The real archives list whole (their comments lie outside the header checks), and so do the
// show's own images; an image that unar finds damaged is refused here too.
TEST(RarToolBadInput, HeaderChecksAgreeWithUnar)
{
    // The fixtures are read in place from the source tree.
    const fs::path fixtures = fs::path(TOVNIK_SOURCE_DIR) / "tests" / "fixtures" / "rar";
    for (const char* name : {"zxtune-test_v2.rar", "rarfile-rar202-comment-nopsw.rar", "rarfile-rar202-comment-psw.rar",
                             "rarfile-rar2-unix-owner.rar"}) {
        const ToolOutcome listed = runTool(kTool, "list " + quoted(fixtures / name));
        EXPECT_EQ(listed.exitStatus, 0) << name << ": " << listed.errors;
    }
    // These names are passed to the tool unquoted, exactly as written, and must list just as the
    // fixture files do.
    for (const char* image : {"@data", "@music"}) {
        EXPECT_EQ(runTool(kTool, std::string("list ") + image).exitStatus, 0) << image;
    }
    // Without unar the comparison below cannot run, so the test ends after the checks that need
    // only this tool.
    if (!unarPresent()) {
        return;
    }
    const TempFolder dir;
    Bytes damaged = readFileBytes(fixtures / "zxtune-test_v2.rar");
    damaged[20 + 11] ^= 0x10; // p0.bin's unpacked size
    writeFileBytes(dir / "damaged.rar", damaged);
    // unar's lister, testing every entry, finds the same image damaged and the whole one sound.
    const std::string lsar = (fs::path(kUnar).parent_path() / "lsar").string();
    // lsar is expected beside the unar binary, and -t makes it test every entry. The whole fixture
    // must pass, so its failure on the damaged copy is down to the flipped bit.
    EXPECT_EQ(runQuietly(lsar + " -t " + quoted(fixtures / "zxtune-test_v2.rar")), 0);
    EXPECT_NE(runQuietly(lsar + " -t " + quoted(dir / "damaged.rar")), 0);
    // This tool must refuse the same entry that lsar reports as damaged.
    EXPECT_NE(runTool(kTool, "extract " + quoted(dir / "damaged.rar") + " p0.bin " + quoted(dir / "p0.bin")).exitStatus,
              0);
}

// Names from the image are shown with their control characters escaped; names beyond ASCII stay.
TEST(RarToolBadInput, NamesArePrintedSafely)
{
    const TempFolder dir;
    // The first name carries terminal escape sequences and a bell. The second is valid UTF-8 whose
    // C2 9B pair encodes a C1 control character.
    writeFileBytes(dir / "names.rar", pack({{"clear\x1b[2J\x1b[31mred\x07.txt", textBytes(10)},
                                            {"caf\xc3\xa9\xc2\x9b.txt", textBytes(10)}}));
    const std::string listing = commandOutput(kTool + " list " + quoted(dir / "names.rar"));
    // Control bytes must appear as a backslash, an x and two hex digits, so the raw bytes never
    // reach the terminal.
    EXPECT_NE(listing.find("clear\\x1b[2J\\x1b[31mred\\x07.txt"), std::string::npos) << listing;
    // The é is printed raw, while the two bytes of the C1 control are escaped one by one.
    EXPECT_NE(listing.find("caf\xc3\xa9\\xc2\\x9b.txt"), std::string::npos) << listing;
    // No raw escape or bell byte may remain anywhere in the listing.
    EXPECT_EQ(listing.find('\x1b'), std::string::npos);
    EXPECT_EQ(listing.find('\x07'), std::string::npos);
}

// Output that cannot be written, empty passwords, unknown options and entry names that name no file
// are refused in one line; a pipe is read as the archive it carries.
TEST(RarToolBadInput, OutputsOptionsAndPipes)
{
    const TempFolder dir;
    writeFileBytes(dir / "a.txt", textBytes(5000));
    writeFileBytes(dir / "good.rar", pack({{"a.txt", textBytes(5000)}, {"dir/", {}}}));
    // The shell applies redirections left to right. Standard error first joins the captured
    // output, then standard output alone goes to /dev/full, and the echo appends the exit status.
    const std::string fullListing =
        commandOutput(kTool + " list " + quoted(dir / "good.rar") + " 2>&1 >/dev/full; echo \"exit $?\"");
    // A failed write of the listing must be reported with strerror's text for ENOSPC and exit
    // status 1.
    EXPECT_EQ(fullListing,
              std::string("tovnik-rar: cannot write the listing: ") + std::strerror(ENOSPC) + "\nexit 1\n");

    // The folder case names no output path, so there is nothing to check for absence.
    expectCleanRefusals(
        kTool, "tovnik-rar",
        {
            {"extract: empty password",
             "extract " + quoted(dir / "good.rar") + " a.txt " + quoted(dir / "o") + " --password ''", dir / "o"},
            {"pack: empty password", "pack " + quoted(dir / "p.rar") + " --password '' " + quoted(dir / "a.txt"),
             dir / "p.rar"},
            {"pack: unknown option", "pack " + quoted(dir / "p.rar") + " --bogus " + quoted(dir / "a.txt"),
             dir / "p.rar"},
            {"extract: a folder's name", "extract " + quoted(dir / "good.rar") + " dir/", {}},
        });
    // Besides being refused, the unknown option must be named in the message.
    EXPECT_NE(runTool(kTool, "pack " + quoted(dir / "p.rar") + " --bogus " + quoted(dir / "a.txt"))
                  .errors.find("unknown option --bogus"),
              std::string::npos);

    // /dev/stdin is a pipe here, and a pipe cannot be sought. The two entries are a.txt and the
    // dir/ folder entry.
    const std::string piped = commandOutput("cat " + quoted(dir / "good.rar") + " | " + kTool + " list /dev/stdin");
    EXPECT_NE(piped.find("2 entries"), std::string::npos) << piped;
}

} // namespace
} // namespace tovnik::test
