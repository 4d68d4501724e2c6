#pragma once
// Scenes of OpenGL 1.x calls, each from the default state, that cover what the show draws with:
// lit meshes with colour material and two-sided light, two texture units in each environment
// mode, sphere maps, display lists holding state calls, the attribute stack, blending, GL_CLAMP
// under a texture matrix, quads with corner colours, lines and points. 640 x 480.
#include "gl/web/GL1Calls.hpp"

#include <functional>
#include <ostream>
#include <vector>

namespace tovnik::test {

struct GL1Scene {
    const char* name;
    std::function<void(GL1Calls&)> draw;
};

const std::vector<GL1Scene>& gl1Scenes();

inline void PrintTo(const GL1Scene& scene, std::ostream* out) { *out << scene.name; }

} // namespace tovnik::test
