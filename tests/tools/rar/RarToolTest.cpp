// tovnik-rar given bad input: missing, unreadable, directory, empty, truncated and huge images and
// files, wrong passwords, and outputs that cannot be written or run out of room. Each case ends with
// one line on standard error and a non-zero exit, and leaves no output file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveTestSupport.hpp"
#include "support/ToolRun.hpp"

namespace tovnik::test {
namespace {

namespace fs = std::filesystem;

const std::string kTool = buildProgram("tools/rar/tovnik-rar");

TEST(RarToolBadInput, EveryCaseSaysWhyInOneLineAndLeavesNoFile)
{
    const TempFolder dir;
    const Bytes big = randomBytes(200000, 17);
    writeFileBytes(dir / "a.txt", textBytes(5000));
    writeFileBytes(dir / "big.bin", big);
    writeFileBytes(dir / "empty", {});
    fs::create_directories(dir / "folder");
    const Bytes good = pack({{"a.txt", textBytes(5000)}, {"big.bin", big}});
    writeFileBytes(dir / "good.rar", good);
    writeFileBytes(dir / "truncated.rar", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    writeFileBytes(dir / "text.rar", textBytes(300));
    rarpack::PackOptions enciphered;
    enciphered.password = "right";
    writeFileBytes(dir / "secret.rar", pack({{"a.txt", textBytes(5000)}}, enciphered));
    {
        std::ofstream huge(dir / "huge.bin");
    }
    fs::resize_file(dir / "huge.bin", (uint64_t{5} << 30)); // sparse: no room taken
    const SmallDisk small(dir / "small");
    EXPECT_TRUE(small.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";

    const fs::path out = dir / "out.bin";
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
    EXPECT_TRUE(readFileBytes(out) == textBytes(5000));
}

} // namespace
} // namespace tovnik::test
