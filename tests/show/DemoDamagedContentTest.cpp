// The show built with a damaged data image: the entries that survive load, the others do not, and
// the show runs through to its end with whatever loaded.
#include "archive/ArchiveReader.hpp"
#include "archive/EmbeddedImages.hpp"
#include "scene/Scene.hpp"
#include "show/Demo.hpp"
#include "show/MillisecondClock.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tovnik {
namespace {

using Bytes = std::vector<uint8_t>;

// Where an entry's packed bytes lie in the image, and how many there are.
std::pair<size_t, size_t> packedSpan(const Bytes& image, const char* name)
{
    // Walks the entries in order until a name matches. A missing main header is recorded as a
    // failure, but the walk still runs.
    ArchiveReader reader(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_TRUE(reader.readMainHeader());
    ArchiveEntry entry;
    while (reader.next(entry) == ArchiveReader::Step::Entry) {
        if (std::strcmp(entry.name, name) == 0) {
            // The offset is the distance from the image's start to the entry's packed bytes, so
            // entry.packed must point into this same buffer.
            return {static_cast<size_t>(entry.packed - image.data()), entry.packSize};
        }
    }
    // A span of {0, 0} makes scramble touch nothing, since its loop runs from 0 to 0.
    ADD_FAILURE() << name << " is not in the image";
    return {0, 0};
}

struct ShowRun {
    // Filled only from the first frame, after init has loaded whatever the image held.
    std::set<std::string> scenesLoaded; // parts whose scene has meshes
    float lastShowTime = 0.0f;
};

// The whole show at four seconds a frame (after the first five), from the given data image.
ShowRun runShow(const Bytes& image)
{
    ShowRun run;
    // The clock stands at 0 ms when the show starts. After frame n it moves to n × 4000 ms, so
    // frame n + 1 draws with the clock at that time.
    driveMillisecondClock(0);
    DemoOptions options;
    options.fullscreen = false;
    options.vsync = false;
    options.offlineAudio = true;
    options.content = {image.data(), static_cast<uint32_t>(image.size())};
    options.frameDrawn = [&run](const Demo& demo) {
        if (demo.framesDrawn() == 1) {
            for (const PartRow& row : showParts()) {
                if (!demo.scene(row.part).meshes.empty()) {
                    run.scenesLoaded.insert(row.name);
                }
            }
        }
        // Overwritten on every frame, so after the run it holds the last frame's show time.
        run.lastShowTime = demo.showTime();
        driveMillisecondClock(demo.framesDrawn() * 4000);
        // Never asks to stop, so only the show's own end closes the run.
        return true;
    };
    {
        // The inner scope destroys the Demo before the system clock is put back.
        Demo demo(std::move(options));
        EXPECT_TRUE(demo.init());
        demo.run();
    }
    // Hands the clock back, so later tests do not read the driven one.
    useSystemMillisecondClock();
    return run;
}

TEST(DemoDamagedContent, TheShowRunsToItsEndWithWhateverLoaded)
{
    const EmbeddedArchive embedded = dataImage();
    const Bytes intact(embedded.data, embedded.data + embedded.size);
    // The intact image sets the baseline: ten parts with meshes and a run that passes
    // kShowEndTime.
    const ShowRun whole = runShow(intact);
    ASSERT_EQ(whole.scenesLoaded.size(), 10u);
    EXPECT_GT(whole.lastShowTime, Demo::kShowEndTime);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::set<std::string> lost;
    };
    const auto scramble = [](Bytes& image, const char* name) {
        const auto [at, count] = packedSpan(image, name);
        // Flips the second quarter of the packed bytes. For example, an entry of 400 bytes at
        // offset 1000 has bytes 1100 to 1199 changed.
        for (size_t i = at + count / 4; i < at + count / 2; ++i) {
            image[i] ^= 0x5A;
        }
    };
    // Scrambling the man's texture as well still loses only his scene. Truncating halfway into
    // man.qiv loses the man and five more parts. Zeroing the first 20 bytes loses every scene the
    // baseline had, so nothing is expected to load.
    const Case cases[] = {
        {"the man's scene and his texture scrambled",
         [&](Bytes& image) {
             scramble(image, "man.qiv");
             scramble(image, "tovnikman_256_512.tga");
         },
         {"man"}},
        {"cut short inside the man's scene",
         [](Bytes& image) {
             const auto [at, count] = packedSpan(image, "man.qiv");
             image.resize(at + count / 2);
         },
         {"man", "fall", "poems", "blood", "noise_close", "noise_far"}},
        {"no archive header", [](Bytes& image) { std::fill(image.begin(), image.begin() + 20, 0); },
         whole.scenesLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so damage never carries over from an earlier case.
        Bytes damaged = intact;
        c.damage(damaged);
        const ShowRun run = runShow(damaged);
        // The expected set is the baseline minus the case's lost parts.
        std::set<std::string> expected;
        for (const std::string& name : whole.scenesLoaded) {
            if (c.lost.count(name) == 0) {
                expected.insert(name);
            }
        }
        EXPECT_EQ(run.scenesLoaded, expected);
        EXPECT_GT(run.lastShowTime, Demo::kShowEndTime) << "the show went on to its end";
    }
}

} // namespace
} // namespace tovnik
