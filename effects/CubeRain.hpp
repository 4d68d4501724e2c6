#pragma once
// 500 lit unit cubes that fall and tumble in front of the camera (the cube-rain part). Each cube keeps a
// translation in scene units, a rotation in turns about X, Y and Z, and a scale that is kept but
// never applied. update() takes the frame step in hundredths of a second.
#include <GL/gl.h>

#include <memory>

namespace tovnik {

class CubeRain {
public:
    struct Axes {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };
    struct Cube {
        Axes translation;
        Axes rotation; // turns
        Axes scale{1.0f, 1.0f, 1.0f};
    };

    CubeRain() = default;
    ~CubeRain();
    CubeRain(const CubeRain&) = delete;
    CubeRain& operator=(const CubeRain&) = delete;

    // Compiles the unit cube [0, 1]^3 once; a second call keeps the first list.
    void buildCubeList();
    // Creates `count` cubes unless cubes exist already; a count of 0 or less creates none.
    void allocate(int count);
    // Every cube to (0, -2, 0), unrotated, scale 1.
    void reset();
    // New random places and turns, six draws per cube in array order: z, y, x, then rz, ry, rx.
    void scatter();
    // Falls 0.1 unit and turns 0.01 about X, 0.001 about Y and Z per hundredth of a second.
    void update(float step);
    void draw() const;

    GLuint cubeList = 0;
    int cubeCount = 0;
    std::unique_ptr<Cube[]> cubes;
};

} // namespace tovnik
