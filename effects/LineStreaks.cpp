/*
 * Holds the lengths and heights of the streaks in two arrays of streakCount floats. init sizes the
 * arrays, update redraws both from the show's random generator, and draw turns each length and
 * height pair into a wedge and a line.
 */
#include "effects/LineStreaks.hpp"

#include "base/Random.hpp"

#include <GL/gl.h>

#include <cmath>

namespace tovnik {
namespace {

constexpr float kRandomScale = 1.0f / 32768.0f;
constexpr float kRandomCentre = 0.5f;
constexpr float kHeightScale = 2.0f;
constexpr float kWedgeHalfHeight = 0.1f;
constexpr float kLeftEdge = -1.0f;
constexpr float kRightEdge = 1.0f;
constexpr GLfloat kWedgeLowColour[4] = {0.1f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat kWedgeTipColour[4] = {0.1f, 0.3f, 0.2f, 1.0f};
constexpr GLfloat kWedgeHighColour[4] = {0.0f, 0.1f, 0.0f, 1.0f};

// A random value -0.5 to 0.5.
float centredRandom() { return static_cast<float>(nextShowRandom()) * kRandomScale - kRandomCentre; }

} // namespace

void LineStreaks::init(int count, float newAmplitude)
{
    streakLengths.reset();
    streakHeights.reset();
    streakCount = count > 0 ? static_cast<unsigned int>(count) : 0u;
    if (streakCount > 0) {
        // make_unique value-initialises the floats, so every streak starts at length 0 and height
        // 0.
        streakLengths = std::make_unique<float[]>(streakCount);
        streakHeights = std::make_unique<float[]>(streakCount);
    }
    amplitude = newAmplitude;
}

void LineStreaks::update()
{
    for (unsigned int i = 0; i < streakCount; ++i) {
        // For example, with amplitude 1 a draw of -0.3 gives length 0.3, and a next draw of 0.25
        // gives height 0.5, which lies inside -1..1.
        streakLengths[i] = std::fabs(centredRandom()) * amplitude;
        streakHeights[i] = kHeightScale * centredRandom();
    }
}

void LineStreaks::draw() const
{
    for (unsigned int i = 0; i < streakCount; ++i) {
        const float height = streakHeights[i];
        glBegin(GL_TRIANGLES);
        glColor4fv(kWedgeLowColour);
        glVertex2f(kLeftEdge, height - kWedgeHalfHeight);
        glColor4fv(kWedgeTipColour);
        glVertex2f(streakLengths[i] + kLeftEdge, height);
        glColor4fv(kWedgeHighColour);
        glVertex2f(kLeftEdge, height + kWedgeHalfHeight);
        glEnd();
    }
    // All the wedges are drawn first, then all the lines. The lines take the current colour, which
    // after the wedges is the wedge's high-edge colour.
    for (unsigned int i = 0; i < streakCount; ++i) {
        const float height = streakHeights[i];
        glBegin(GL_LINES);
        glVertex2f(kRightEdge, height);
        glVertex2f(kRightEdge - streakLengths[i], height);
        glEnd();
    }
}

} // namespace tovnik
