#pragma once
// Placeholder until the effects land.
namespace tovnik {
class CubeRain {
public:
    void buildCubeList() {}
    void allocate(int) {}
    void scatter() {}
    void reset() {}
};
} // namespace tovnik
