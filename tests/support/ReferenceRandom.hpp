#pragma once
// An oracle for the show's random sequence, written out from the generator's constants alone (a
// 32-bit state; state = state * 214013 + 2531011; result bits 16..30), so tests can derive the
// values they expect without asking the engine's own generator.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovnik::test {

class ReferenceRandom {
public:
    explicit ReferenceRandom(uint32_t seed) : state_(seed) {}

    int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    std::vector<int> take(std::size_t count)
    {
        std::vector<int> values(count);
        for (int& value : values) {
            value = next();
        }
        return values;
    }

private:
    uint32_t state_;
};

} // namespace tovnik::test
