/*
 * Chooses the 4:3 area by comparing width x 3 with height x 4 in 64-bit arithmetic, then centres
 * it so the leftover is split evenly; negative sizes count as 0.
 */
#include "display/PictureArea.hpp"

#include <algorithm>

namespace tovnik {
namespace {

constexpr long long kAspectWidth = 4;
constexpr long long kAspectHeight = 3;

} // namespace

PictureArea fitPicture(int clientWidth, int clientHeight)
{
    const long long width = std::max(clientWidth, 0);
    const long long height = std::max(clientHeight, 0);
    PictureArea area;
    if (width * kAspectHeight >= height * kAspectWidth) {
        area.height = static_cast<int>(height);
        // The size is rounded to nearest: 1920 x 1080 gives width (4320 + 1) / 3 = 1440 and x =
        // 240, and 600 x 1000 gives height 450 and y = 275.
        area.width = static_cast<int>(std::min(width, (height * kAspectWidth + kAspectHeight / 2) / kAspectHeight));
    } else {
        area.width = static_cast<int>(width);
        area.height = static_cast<int>(std::min(height, (width * kAspectHeight + kAspectWidth / 2) / kAspectWidth));
    }
    area.x = static_cast<int>((width - area.width) / 2);
    area.y = static_cast<int>((height - area.height) / 2);
    return area;
}

} // namespace tovnik
