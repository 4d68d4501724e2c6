/*
 * Keeps one compiled GL list for a unit cube and an array of cube placements. The owner fills the
 * array with allocate, then reset or scatter, advances it with update and draws it with draw.
 * Every per-cube loop runs over cubeCount, so these calls do nothing before allocate; draw also
 * does nothing until buildCubeList has run. Each cube is drawn by replaying the one list under its
 * own matrix.
 */
#include "effects/CubeRain.hpp"

#include "base/Random.hpp"

namespace tovnik {
namespace {

constexpr float kInverseRandMax = 1.0f / 32767.0f;
constexpr float kStartHeight = -2.0f;
constexpr float kDepthRange = 10.0f;
constexpr float kHeightRange = 50.0f;
constexpr float kWidthRange = 25.0f;
constexpr float kFallPerStep = 0.1f;
constexpr float kTurnXPerStep = 0.01f;
constexpr float kTurnYZPerStep = 0.001f;
constexpr float kDegreesPerTurn = 360.0f;

struct Face {
    GLfloat normal[3];
    GLfloat corners[6][3]; // two triangles
};

// The unit cube, face by face, in the order the list draws it.
constexpr Face kCubeFaces[] = {
    {{0, 0, 1}, {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}}},
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}}},
    {{0, -1, 0}, {{1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}}},
    {{-1, 0, 0}, {{0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}}},
    {{1, 0, 0}, {{1, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}}},
};

// A random value 0 to 1.
float randomUnit() { return static_cast<float>(nextShowRandom()) * kInverseRandMax; }

// A random value -1 to 1.
float randomSigned() { return (randomUnit() - 0.5f) * 2.0f; }

} // namespace

CubeRain::~CubeRain()
{
    cubes.reset();
    cubeCount = 0;
    if (cubeList != 0) {
        glDeleteLists(cubeList, 1);
        cubeList = 0;
    }
}

void CubeRain::buildCubeList()
{
    if (cubeList != 0) {
        return;
    }
    cubeList = glGenLists(1);
    glNewList(cubeList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const Face& face : kCubeFaces) {
        glNormal3fv(face.normal);
        for (const auto& corner : face.corners) {
            glVertex3fv(corner);
        }
    }
    glEnd();
    glEndList();
}

void CubeRain::allocate(int count)
{
    // Existing cubes block a new count, so the array size is set by the first call that succeeds.
    if (cubes || count <= 0) {
        return;
    }
    cubeCount = count;
    cubes = std::make_unique<Cube[]>(static_cast<size_t>(count));
}

void CubeRain::reset()
{
    for (int i = 0; i < cubeCount; ++i) {
        cubes[i].translation = {0.0f, kStartHeight, 0.0f};
        cubes[i].rotation = {};
        cubes[i].scale = {1.0f, 1.0f, 1.0f};
    }
}

void CubeRain::scatter()
{
    for (int i = 0; i < cubeCount; ++i) {
        // With draws of 0 to 1, z lands in 0..10, y in 0..50 and x in -25..25, and each rotation
        // is 0 to 1 turn.
        const float z = randomUnit() * kDepthRange;
        const float y = randomUnit() * kHeightRange;
        const float x = randomSigned() * kWidthRange;
        cubes[i].translation = {x, y, z};
        const float rz = randomUnit();
        const float ry = randomUnit();
        const float rx = randomUnit();
        cubes[i].rotation = {rx, ry, rz};
    }
}

void CubeRain::update(float step)
{
    for (int i = 0; i < cubeCount; ++i) {
        Cube& cube = cubes[i];
        // For example, a step of 100, which is one second, drops a cube 10 units and turns it one
        // full turn about X and a tenth of a turn about Y and Z.
        cube.translation.y -= step * kFallPerStep;
        cube.rotation.x -= step * kTurnXPerStep;
        cube.rotation.y -= step * kTurnYZPerStep;
        cube.rotation.z -= step * kTurnYZPerStep;
    }
}

void CubeRain::draw() const
{
    if (cubeList == 0) {
        return;
    }
    for (int i = 0; i < cubeCount; ++i) {
        const Cube& cube = cubes[i];
        glPushMatrix();
        // GL applies the last rotation first, so each vertex is turned about Z, then Y, then X,
        // all about the cube's corner at the origin, before the move.
        glTranslatef(cube.translation.x, cube.translation.y, cube.translation.z);
        // Turns become degrees here, so 0.25 turn is 90 degrees.
        glRotatef(cube.rotation.x * kDegreesPerTurn, 1.0f, 0.0f, 0.0f);
        glRotatef(cube.rotation.y * kDegreesPerTurn, 0.0f, 1.0f, 0.0f);
        glRotatef(cube.rotation.z * kDegreesPerTurn, 0.0f, 0.0f, 1.0f);
        glCallList(cubeList);
        glPopMatrix();
    }
}

} // namespace tovnik
