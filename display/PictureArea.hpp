#pragma once
// Where the show's 4:3 picture sits in a client area of any size, in pixels from the bottom-left
// corner: as large as fits, centred, with bars on the two sides that are left over.

namespace tovnik {

struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PictureArea&) const = default;
};

// The largest 4:3 area in a client of width x height, centred (rounded to whole pixels, never
// wider or taller than the client); a client of 4:3 gets all of itself.
PictureArea fitPicture(int clientWidth, int clientHeight);

} // namespace tovnik
