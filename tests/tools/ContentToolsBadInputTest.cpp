// The content builders and the scene inspector given bad input: missing, directory, empty, cut short
// and huge sources, and outputs that cannot be written or run out of room. Each case ends with one
// line on standard error and a non-zero exit, and leaves no output file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/ChunkFormat.hpp"
#include "support/TempFolder.hpp"
#include "support/ToolRun.hpp"
#include "tools/qiv/QivWriter.hpp"

namespace tovnik::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOVNIK_SOURCE_DIR) / "data";

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string firstBytes(const fs::path& path, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(n, '\0');
    in.read(text.data(), static_cast<std::streamsize>(n));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Inputs every table uses: a missing path, a folder, an empty file and a sparse file over 4 GiB.
struct BadFiles {
    TempFolder dir;
    fs::path missing = dir / "missing";
    fs::path folder = dir / "folder";
    fs::path empty = dir / "empty";
    fs::path huge = dir / "huge";
    SmallDisk small{dir / "small"};

    BadFiles()
    {
        fs::create_directories(folder);
        writeText(empty, "");
        {
            std::ofstream file(huge);
        }
        fs::resize_file(huge, uint64_t{5} << 30);
        EXPECT_TRUE(small.mounted()) << "a 64 KiB tmpfs could not be mounted (the tests run as root)";
    }
};

TEST(ContentToolsBadInput, SoundtrackBuilder)
{
    BadFiles bad;
    const fs::path score = kData / "music" / "g.score";
    const fs::path cut = bad.dir / "cut.score";
    writeText(cut, firstBytes(score, 3000));
    const fs::path out = bad.dir / "g.it";
    expectCleanRefusals(
        buildProgram("tools/soundtrack/tovnik-soundtrack"), "tovnik-soundtrack",
        {
            {"missing score", quoted(bad.missing) + " " + quoted(out), out},
            {"score is a folder", quoted(bad.folder) + " " + quoted(out), out},
            {"empty score", quoted(bad.empty) + " " + quoted(out), out},
            {"score cut short", quoted(cut) + " " + quoted(out), out},
            {"score over 4 GiB", quoted(bad.huge) + " " + quoted(out), out},
            {"output folder missing", quoted(score) + " " + quoted(bad.dir / "none" / "g.it"),
             bad.dir / "none" / "g.it"},
            {"output device full", quoted(score) + " /dev/full", {}},
            {"output disk full", quoted(score) + " " + quoted(bad.dir / "small" / "g.it"), bad.dir / "small" / "g.it"},
        });
}

TEST(ContentToolsBadInput, SceneBuilder)
{
    BadFiles bad;
    const fs::path source = kData / "scenes" / "man.scene";
    bad.small.fill(4096);
    expectCleanRefusals(
        buildProgram("tools/scenes/tovnik-scenebuild"), "tovnik-scenebuild",
        {
            {"missing source", quoted(bad.dir.path()) + " " + quoted(bad.missing), {}},
            {"source is a folder", quoted(bad.dir.path()) + " " + quoted(bad.folder), {}},
            {"empty source", quoted(bad.dir.path()) + " " + quoted(bad.empty), bad.dir / ".qiv"},
            {"source over 4 GiB", quoted(bad.dir.path()) + " " + quoted(bad.huge), {}},
            {"output folder missing", quoted(bad.dir / "none") + " " + quoted(source), bad.dir / "none" / "man.qiv"},
            {"output disk full", quoted(bad.dir / "small") + " " + quoted(source), bad.dir / "small" / "man.qiv"},
        });
}

TEST(ContentToolsBadInput, TextureGenerator)
{
    BadFiles bad;
    const std::string program = buildProgram("tools/textures/tovnik-texturegen");
    const fs::path fonts = TOVNIK_FONT_DIR;
    const fs::path text = kData / "textures";
    expectCleanRefusals(
        program, "tovnik-texturegen",
        {
            {"missing text folder", quoted(bad.dir.path()) + " " + quoted(bad.missing) + " " + quoted(fonts), {}},
            {"missing font folder", quoted(bad.dir.path()) + " " + quoted(text) + " " + quoted(bad.missing), {}},
            {"output folder missing", quoted(bad.dir / "none") + " " + quoted(text) + " " + quoted(fonts), {}},
        });
    // A full disk stops the writing; the file it stopped at is not left behind.
    const ToolOutcome full = runTool(program, quoted(bad.dir / "small") + " " + quoted(text) + " " + quoted(fonts));
    EXPECT_NE(full.exitStatus, 0);
    EXPECT_EQ(full.errors.rfind("tovnik-texturegen: cannot write ", 0), 0u) << full.errors;
    for (const auto& entry : fs::directory_iterator(bad.dir / "small")) {
        EXPECT_EQ(entry.path().extension(), ".tga") << entry.path();
    }
}

TEST(ContentToolsBadInput, SceneInspector)
{
    BadFiles bad;
    const fs::path cut = bad.dir / "cut.qiv";
    writeText(cut, "QIV");
    expectCleanRefusals(buildProgram("tools/qiv/tovnik-qiv"), "tovnik-qiv",
                        {
                            {"missing file", "dump " + quoted(bad.missing), {}},
                            {"folder", "dump " + quoted(bad.folder), {}},
                            {"empty file", "dump " + quoted(bad.empty), {}},
                            {"file cut short", "dump " + quoted(cut), {}},
                            {"file over 4 GiB", "dump " + quoted(bad.huge), {}},
                            {"missing entry", "dump @nothing.qiv", {}},
                            {"eval of a folder", "eval " + quoted(bad.folder) + " 1.0", {}},
                        });
}

// A damaged scene file loads as far as it can, but the inspector says in words what the loader
// skipped, one line each, and ends with status 1; a whole file ends with status 0 and says nothing.
TEST(ContentToolsBadInput, SceneInspectorTellsADamagedSceneFromAWholeOne)
{
    qiv::SceneDesc desc;
    desc.writeInfo = false;
    desc.transforms.push_back({7, "t"});
    desc.cameras.push_back({8, "c"});
    const std::vector<uint8_t> whole = qiv::writeScene(desc);
    // The writer puts the camera first.
    const size_t secondChunk = qiv::kFileHeaderSize + qiv::kChunkHeaderSize + qiv::kCameraBodySize;
    const auto cut = [&whole](size_t length) { return std::vector<uint8_t>(whole.begin(), whole.begin() + length); };
    const auto withWord = [&whole](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = whole;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        return bytes;
    };
    qiv::MeshDesc mesh{9, "m", {{0, 0, 0}}};
    mesh.addFace({0, 0, 5}, {}, {}); // corner 5 of a mesh of one vertex
    mesh.addGroup(1, 0);
    qiv::ChunkWriter refused;
    refused.chunk(qiv::kChunkMesh, 9, "m", qiv::encodeMesh(mesh));

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string said; // in the one line on standard error; empty: a whole file
    };
    const Case cases[] = {
        {"whole", whole, ""},
        {"the magic only", cut(4), "the file ends inside its 8-byte header"},
        {"cut inside a chunk header", cut(secondChunk + 40), "ends inside the header of the chunk at byte"},
        {"cut inside a body", cut(secondChunk + qiv::kChunkHeaderSize + 2), "(TRANSFORM \"t\") declares 60 body bytes"},
        {"a chunk size of 0xFFFFFFFF", withWord(qiv::kFileHeaderSize + 8, 0xFFFFFFFF),
         "declares 4294967295 body bytes"},
        {"an unknown chunk type", withWord(secondChunk, 0x0A00F000), "unknown type 0x0A00F000"},
        {"a mesh body the loader refuses", refused.bytes(), "does not hold what a MESH needs"},
    };
    TempFolder dir;
    const std::string program = buildProgram("tools/qiv/tovnik-qiv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = dir / "scene.qiv";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        for (const char* command : {"dump ", "eval "}) {
            const ToolOutcome outcome = runTool(program, command + quoted(file) + (command[0] == 'e' ? " 0" : ""));
            if (c.said.empty()) {
                EXPECT_EQ(outcome.exitStatus, 0) << command;
                EXPECT_EQ(outcome.errors.find("tovnik-qiv: "), std::string::npos) << command << outcome.errors;
                continue;
            }
            // The loader's node counts go to standard error too; the inspector's own line comes last.
            EXPECT_EQ(outcome.exitStatus, 1) << command;
            const size_t own = outcome.errors.find("tovnik-qiv: ");
            ASSERT_NE(own, std::string::npos) << command << outcome.errors;
            EXPECT_EQ(outcome.errors.find("tovnik-qiv: ", own + 1), std::string::npos) << command << outcome.errors;
            EXPECT_NE(outcome.errors.find(c.said, own), std::string::npos) << command << outcome.errors;
            EXPECT_EQ(outcome.errors.find('\n', own), outcome.errors.size() - 1) << command << outcome.errors;
        }
    }
    // What did load is still printed.
    const fs::path file = dir / "cut.qiv";
    const std::vector<uint8_t> firstChunkOnly = cut(secondChunk + 40);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(firstChunkOnly.data()),
               static_cast<std::streamsize>(firstChunkOnly.size()));
    EXPECT_NE(commandOutput(program + " dump " + quoted(file) + " 2>/dev/null").find("transform 0 camera 1"),
              std::string::npos);
    // An entry of the data image by its bare name.
    const ToolOutcome blanker = runTool(program, "dump @blanker");
    EXPECT_EQ(blanker.exitStatus, 0) << blanker.errors;
}

} // namespace
} // namespace tovnik::test
