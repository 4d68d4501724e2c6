// The flash check counts general flashes on small videos made by ffmpeg: whole-screen and partial
// flashing at known rates, steady pictures, and changes too small or too bright to count.
#include "support/Commands.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tovnik::test::commandOutput;

const std::string kFlashCheck = std::string(TOVNIK_SOURCE_DIR) + "/scripts/flash_check.py";

// Makes a 4-second, 160 x 120, 30 fps H.264 video whose luma (16 black .. 235 white) is `luma`,
// an ffmpeg expression of the pixel position X, Y, the size W, H and the time T.
std::string makeVideo(const tovnik::test::TempFolder& dir, const std::string& name, const std::string& luma)
{
    const std::string path = (dir / (name + ".mp4")).string();
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i \"color=black:s=160x120:r=30:d=4,format=yuv420p,geq=lum='" + luma +
        "':cb=128:cr=128\" -c:v libx264 -pix_fmt yuv420p '" + path + "' 2>&1";
    const std::string errors = commandOutput(command);
    EXPECT_EQ(errors, "") << name;
    return path;
}

TEST(FlashCheck, CountsFlashesOverAQuarterOfTheScreenPerSecond)
{
    struct Case {
        const char* name;
        const char* luma;
        int flashes; // most in any one second
    };
    // Each on/off period of a flashing picture is one flash; black to white is a change of 1.0.
    const Case cases[] = {
        {"steady", "128", 0},
        {"2 Hz", "if(lt(mod(T,1/2),1/4),235,16)", 2},
        {"3 Hz", "if(lt(mod(T,1/3),1/6),235,16)", 3},
        {"5 Hz", "if(lt(mod(T,1/5),1/10),235,16)", 5},
        {"5 Hz over 40 % of the screen", "if(lt(X,W*0.4)*lt(mod(T,1/5),1/10),235,16)", 5},
        {"5 Hz over 9 % of the screen", "if(lt(X,W*0.3)*lt(Y,H*0.3)*lt(mod(T,1/5),1/10),235,16)", 0},
        {"5 Hz between bright greys, the darker above 0.8", "if(lt(mod(T,1/5),1/10),235,222)", 0},
        {"5 Hz between dark greys, under 0.1 apart", "if(lt(mod(T,1/5),1/10),60,16)", 0},
    };
    const tovnik::test::TempFolder dir;
    int index = 0;
    for (const Case& c : cases) {
        const std::string video = makeVideo(dir, "case" + std::to_string(index++), c.luma);
        const std::string report = commandOutput("python3 '" + kFlashCheck + "' --quiet '" + video + "'");
        const std::string expected = "most flashes in one second: " + std::to_string(c.flashes) + " ";
        EXPECT_NE(report.find(expected), std::string::npos) << c.name << ": " << report;
        const bool fails = c.flashes > 3;
        EXPECT_EQ(report.rfind(fails ? "FAIL" : "pass", 0), 0u) << c.name << ": " << report;
    }
}

TEST(FlashCheck, ReportsWhereTheFlashingIsAndFailsWithStatusOne)
{
    const tovnik::test::TempFolder dir;
    // Steady for 2 s, then 2 s of 6 Hz flashing.
    const std::string video = makeVideo(dir, "late", "if(gte(T,2)*lt(mod(T,1/6),1/12),235,16)");
    const std::string report = commandOutput("python3 '" + kFlashCheck + "' '" + video + "'; echo status $?");
    EXPECT_NE(report.find("up to 6 flashes in one second"), std::string::npos) << report;
    EXPECT_NE(report.find("status 1"), std::string::npos) << report;
    // The first window over the limit ends inside the flashing: it starts after 1 s.
    EXPECT_EQ(report.find("    0."), std::string::npos) << report;
}

} // namespace
