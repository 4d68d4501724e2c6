#pragma once
// Placeholder until the scene graph lands: an empty scene that loads and draws nothing.
#include <cstdint>

namespace tovnik {

class Scene {
public:
    uint32_t load(const char* fileName);
    void update(float step);
    void draw();

    float speed = 1.0f;
    float time = 0.0f;
};

} // namespace tovnik
