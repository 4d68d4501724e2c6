// The flash check counts general flashes on small videos made by ffmpeg: flashing over the whole
// screen, over part of one field of view and over a spot too small for any field; fine patterns
// whose mean stays level; fades, steady pictures and changes too small or too bright to count.
#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

using tovnik::test::commandOutput;

const std::string kFlashCheck = std::string(TOVNIK_PYTHON) + " '" + TOVNIK_SOURCE_DIR + "/scripts/flash_check.py'";

// Makes a 4-second, 320 x 240, 30 fps lossless H.264 video whose luma (16 black .. 235 white) is
// `luma`, an ffmpeg expression of the pixel position X, Y, the size W, H, the time T and the frame N.
// A pixel here is 2 x 2 pixels of a 640 x 480 picture.
std::string makeVideo(const tovnik::test::TempFolder& dir, const std::string& name, const std::string& luma)
{
    const std::string path = (dir / (name + ".mp4")).string();
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i \"color=black:s=320x240:r=30:d=4,format=yuv420p,geq=lum='" + luma +
        "':cb=128:cr=128\" -c:v libx264 -qp 0 -pix_fmt yuv420p '" + path + "' 2>&1";
    const std::string errors = commandOutput(command);
    EXPECT_EQ(errors, "") << name;
    return path;
}

TEST(FlashCheck, CountsFlashesOverAQuarterOfAnyFieldOfViewPerSecond)
{
    struct Case {
        const char* name;
        const char* luma;
        int flashes; // most in any one second
    };
    // Each on/off period of a flashing picture is one flash; black to white is a change of 1.0. A
    // field of view is a third of the picture's width and height, a ninth of its area.
    const Case cases[] = {
        {"steady", "128", 0},
        {"3 Hz", "if(lt(mod(T,1/3),1/6),235,16)", 3},
        {"5 Hz", "if(lt(mod(T,1/5),1/10),235,16)", 5},
        // 8 x 8 squares of a 640 x 480 picture, black and white swapping on every frame: the
        // screen's mean never moves, every small area flashes 15 times a second.
        {"a fine checkerboard flipping on every frame", "if(mod(floor(X/4)+floor(Y/4)+N,2),235,16)", 15},
        // 4 % of the screen, but 36 % of the field around it.
        {"5 Hz over a fifth of the width and height", "if(gt(X,W*0.8)*gt(Y,H*0.8)*lt(mod(T,1/5),1/10),235,16)", 5},
        // At most 14 % of any field.
        {"5 Hz over an eighth of the width and height", "if(lt(X,W/8)*lt(Y,H/8)*lt(mod(T,1/5),1/10),235,16)", 0},
        {"a slow fade from black to white and back", "16+219*(1-cos(PI*T/2))/2", 0},
        {"5 Hz between bright greys, the darker above 0.8", "if(lt(mod(T,1/5),1/10),235,222)", 0},
        {"5 Hz between dark greys, under 0.1 apart", "if(lt(mod(T,1/5),1/10),60,16)", 0},
    };
    const tovnik::test::TempFolder dir;
    int index = 0;
    for (const Case& c : cases) {
        const std::string video = makeVideo(dir, "case" + std::to_string(index++), c.luma);
        const std::string report = commandOutput(kFlashCheck + " --quiet '" + video + "'; echo status $?");
        const std::string expected = "most flashes in one second: " + std::to_string(c.flashes);
        const size_t at = report.find(expected);
        ASSERT_NE(at, std::string::npos) << c.name << ": " << report;
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(report[at + expected.size()]))) << c.name << ": " << report;
        const bool fails = c.flashes > 3;
        EXPECT_EQ(report.rfind(fails ? "FAIL" : "pass", 0), 0u) << c.name << ": " << report;
        EXPECT_NE(report.find(fails ? "status 1" : "status 0"), std::string::npos) << c.name << ": " << report;
    }
}

TEST(FlashCheck, ReportsWhenAndWhereTheFlashingIs)
{
    const tovnik::test::TempFolder dir;
    // Steady for 2 s, then 2 s of 6 Hz flashing in the lower right quarter of the picture.
    const std::string video =
        makeVideo(dir, "late", "if(gte(T,2)*gt(X,W/2)*gt(Y,H/2)*lt(mod(T,1/6),1/12),235,16)");
    const std::string report = commandOutput(kFlashCheck + " '" + video + "'");
    ASSERT_NE(report.find("up to 6 flashes in one second"), std::string::npos) << report;

    // The first span over the limit starts with a window that ends inside the flashing.
    double spanStart = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "%lf", &spanStart), 1) << report;
    EXPECT_GT(spanStart, 1.0) << report;
    EXPECT_LT(spanStart, 2.0) << report;

    // The worst field has at least a quarter of its area inside the flashing quarter.
    const size_t at = report.find("field x ");
    ASSERT_NE(at, std::string::npos) << report;
    int left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + at, "field x %d-%d y %d-%d", &left, &right, &top, &bottom), 4) << report;
    EXPECT_NEAR(right - left, 320 / 3, 1) << report;
    EXPECT_NEAR(bottom - top, 240 / 3, 1) << report;
    const int inside = std::max(0, right - std::max(left, 160)) * std::max(0, bottom - std::max(top, 120));
    EXPECT_GE(inside * 4, (right - left) * (bottom - top)) << report;
}

} // namespace
