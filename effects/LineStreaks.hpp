#pragma once
// Placeholder until the effects land.
namespace tovnik {
class LineStreaks {
public:
    void init(int, float) {}
};
} // namespace tovnik
