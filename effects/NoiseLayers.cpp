/*
 * Draws the show's noise backdrop: three textures of noise with a radial alpha, laid as turning,
 * zooming quads in one of three variants, plus horizontal bars that drift and bounce. setLevels
 * and update set the levels, angles, spin and last step that the draw methods read. Bar positions
 * and starting angles draw from the random generator right after texture128's fill reseeds it.
 */
#include "effects/NoiseLayers.hpp"

#include "base/Random.hpp"
#include "effects/Bitmap.hpp"
#include "effects/TexturedQuad.hpp"
#include "gl/RenderState.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace tovnik {
namespace {

constexpr uint32_t kSmallNoiseSeed = 2354;
constexpr uint32_t kLargeNoiseSeed = 4531;
constexpr int kNoiseAlphaChannel = 3;

constexpr int kBarRandomRange = 1000;
constexpr double kBarRandomUnit = 0.001;
constexpr double kBarRandomCentre = 0.5;
constexpr double kBarVelocityScale = 0.002;
constexpr float kBarTurnLimit = 3.0f;
constexpr int kAngleRandomRange = 360;

constexpr double kLevelScale = 0.1;
// Degrees to radians with 3.14, not pi: the layers turn at this rate.
constexpr double kDegreeFactor = 3.14 / 180;
constexpr double kAngleWobble = 0.1;
constexpr double kLevelSlide = 0.00079681276; // texture shift per unit of level

constexpr GLfloat kLayerColour[4] = {0.1f, 0.1f, 0.1f, 0.1f};
constexpr GLfloat kLayerDistance = -1.0f;

constexpr float kBarSpeedPerDt = 50.0f;
constexpr GLfloat kBarDistance = -0.5f;
constexpr GLfloat kBarDepth = -1.0f;
constexpr float kBarHalfHeight = 0.05f;
constexpr float kBarHeight = 0.1f;
constexpr GLfloat kBarEdgeColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat kBrightBarColour[4] = {0.1f, 0.1f, 0.1f, 0.1f};
constexpr GLfloat kBlackBarColour[4] = {0.0f, 0.0f, 0.0f, 0.1f};
constexpr int kBrightBarsEnd = 64;
constexpr int kDarkBarsEnd = 110;
constexpr int kBlackBarsFirst = 115;

// The noise goes into red, green and blue. The grey bitmap is then overwritten by the radial
// falloff, which becomes alpha: highest at the centre, falling by 2 for each pixel of distance.
std::unique_ptr<ImageTexture> makeNoiseTexture(int size, uint32_t seed)
{
    Bitmap grey = Bitmap::grey(size, size);
    Bitmap colour = Bitmap::colour(size, size);
    grey.fillNoise(seed);
    colour.setChannel(grey, 0);
    colour.setChannel(grey, 1);
    colour.setChannel(grey, 2);
    grey.fillRadial();
    colour.setChannel(grey, kNoiseAlphaChannel);
    return std::make_unique<ImageTexture>(colour);
}

// For example, a draw of 1234 gives 234 x 0.001 - 0.5 = -0.266, and a velocity is that value times
// 0.002.
double barRandom() { return (nextShowRandom() % kBarRandomRange) * kBarRandomUnit - kBarRandomCentre; }

void resetTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
}

} // namespace

NoiseLayers::NoiseLayers()
{
    texture32 = makeNoiseTexture(32, kSmallNoiseSeed);
    // This uses the same seed as texture32, so its 64 noise bytes equal texture32's first two
    // rows.
    texture8 = makeNoiseTexture(8, kSmallNoiseSeed);
    texture128 = makeNoiseTexture(128, kLargeNoiseSeed);

    barCount = kBarCount;
    barPositions = std::make_unique<float[]>(kBarCount);
    barVelocities = std::make_unique<float[]>(kBarCount);
    for (int bar = 0; bar < barCount; ++bar) {
        barPositions[bar] = static_cast<float>(barRandom());
        barVelocities[bar] = static_cast<float>(barRandom() * kBarVelocityScale);
    }

    for (float& angle : layerAngles) {
        angle = static_cast<float>(nextShowRandom() % kAngleRandomRange);
    }
}

NoiseLayers::~NoiseLayers()
{
    texture32.reset();
    texture128.reset();
    texture8.reset();
    barPositions.reset();
    barVelocities.reset();
}

void NoiseLayers::setLevels(int left, int right)
{
    levelLeft = left;
    levelRight = right;
    // For example, levels 30 and 50 give level 8.0, which drawBars adds to the bar speed.
    level = static_cast<float>((left + right) * kLevelScale);
}

void NoiseLayers::update(float dt)
{
    for (float& angle : layerAngles) {
        angle += dt;
    }
    lastDt = dt;
    spin += dt;
}

void NoiseLayers::drawVariant1()
{
    const int left = levelLeft;
    const int right = levelRight;
    const double s0 = std::sin(layerAngles[0] * kDegreeFactor) * kAngleWobble;
    const double s1 = std::sin(layerAngles[1] * kDegreeFactor) * kAngleWobble;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, kLayerDistance);

    resetTextureMatrix();
    // Near a zero left level, texture coordinates are scaled by about 8 and 6, and s0 wobbles both
    // by at most 0.1.
    const float k = static_cast<float>(left * lastDt * 0.05 + s0);
    glScalef(k + 8, k + 6, 1.0f);
    glColor4fv(kLayerColour);
    drawTexturedQuad(*texture128);

    // This resets only the texture matrix, because GL_TEXTURE is still the matrix mode; the
    // model-view move applies to both quads.
    glLoadIdentity();
    // g grows with the square of the right level and with the step, and it turns the second layer
    // against spin.
    const float g = static_cast<float>(s1 + right * right * lastDt * 0.1);
    glRotatef(-spin - g, 0.0f, 0.0f, 1.0f);
    glTranslatef(static_cast<float>(-right * kLevelSlide), 0.0f, 0.0f);
    glScalef(g + 1, g + 1, g + 1);
    glColor4fv(kLayerColour);
    drawTexturedQuad(*texture32);

    resetTextureMatrixToModelView();
}

// The first two layers of variant 2, which variant 3 shares: the turned and shifted model-view and the
// zoomed 8 x 8 layer; the colour stays current.
void NoiseLayers::placeVariant2Layers()
{
    const int left = levelLeft;
    const int right = levelRight;
    const double s0 = std::sin(layerAngles[0] * kDegreeFactor) * kAngleWobble;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // For example, left 10 and right 20 turn the scene by 2 degrees plus spin and shift it 0.03 to
    // the right.
    glRotatef(static_cast<float>(left * 0.2 + spin), 0.0f, 0.0f, 1.0f);
    glTranslatef(static_cast<float>((right + left) * 0.001), 0.0f, kLayerDistance);

    resetTextureMatrix();
    const float e = static_cast<float>(left * lastDt * 0.1 + s0);
    glRotatef(2 * e + spin, 0.0f, 0.0f, 1.0f);
    glTranslatef(static_cast<float>(left * kLevelSlide), 0.0f, 0.0f);
    glScalef(e + 10, e + 10, e + 10);
    // e tints the layer; at e = 0 the colour is (0.8, 1, 0.7).
    glColor3f(static_cast<float>(e + 0.8), e + 1.0f, static_cast<float>(e + 0.7));
    drawTexturedQuad(*texture8);
}

void NoiseLayers::drawVariant2()
{
    placeVariant2Layers();

    const int right = levelRight;
    const double s1 = std::sin(layerAngles[1] * kDegreeFactor) * kAngleWobble;
    glLoadIdentity();
    const float l = static_cast<float>(s1 + right * lastDt * 0.2);
    glRotatef(-spin - l, 0.0f, 0.0f, 1.0f);
    glTranslatef(static_cast<float>(-right * kLevelSlide), 0.0f, 0.0f);
    glScalef(l + 1, l + 1, l + 1);
    glColor3f(static_cast<float>(l + 0.8), l + 1.0f, static_cast<float>(l + 0.7));
    drawTexturedQuad(*texture128);

    resetTextureMatrixToModelView();
}

void NoiseLayers::drawVariant3()
{
    placeVariant2Layers();
    // The 128 layer is drawn untransformed in texture space, in the tint that e gave the 8 x 8
    // layer.
    glLoadIdentity();
    drawTexturedQuad(*texture128);
    resetTextureMatrixToModelView();
}

void NoiseLayers::drawBars()
{
    // Each moveAndDrawBars call moves every bar, so one drawBars moves each bar by 3 x v x its
    // velocity.
    const float v = lastDt * kBarSpeedPerDt + level;
    // With additive blending, the first 64 bars brighten whatever lies under them.
    blendWith(GL_ONE, GL_ONE);
    moveAndDrawBars(v, 0, kBrightBarsEnd, kBrightBarColour);
    // The destination is multiplied by one minus the source alpha, so bars 64 to 109 darken by 10%
    // along their middle and go fully black at their edges, where alpha is 1.
    blendWith(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    moveAndDrawBars(v, kBrightBarsEnd, kDarkBarsEnd, kBrightBarColour);
    glDisable(GL_BLEND);
    // These bars are drawn all black with blending off; bars from kDarkBarsEnd up to
    // kBlackBarsFirst are moved but not drawn.
    moveAndDrawBars(v, kBlackBarsFirst, kBarCount, kBlackBarColour);

    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
}

void NoiseLayers::moveBars(float v)
{
    for (int bar = 0; bar < barCount; ++bar) {
        float& position = barPositions[bar];
        float& velocity = barVelocities[bar];
        position += v * velocity;
        // A bar turns only when it is past a limit and still heading outward, so it cannot flip
        // back and forth while outside: at 3.01 with velocity 0.001 it gets -0.001.
        if (position < -kBarTurnLimit && velocity < 0.0f) {
            velocity = -velocity;
        }
        if (position > kBarTurnLimit && velocity > 0.0f) {
            velocity = -velocity;
        }
    }
}

// Each bar is a band 0.1 high: `colour` along its middle line, black at both edges.
void NoiseLayers::moveAndDrawBars(float v, int first, int end, const float* colour)
{
    moveBars(v);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, kBarDistance);

    glBegin(GL_QUADS);
    // The range is clamped to 0..barCount, so an end beyond barCount draws only up to the last
    // bar.
    for (int bar = std::max(first, 0); bar < std::min(end, barCount); ++bar) {
        const float y = barPositions[bar];
        const float middle = y + kBarHalfHeight;
        const float top = y + kBarHeight;
        glColor4fv(kBarEdgeColour);
        glVertex3f(-1.0f, y, kBarDepth);
        glColor4fv(colour);
        glVertex3f(-1.0f, middle, kBarDepth);
        glVertex3f(1.0f, middle, kBarDepth);
        glColor4fv(kBarEdgeColour);
        glVertex3f(1.0f, y, kBarDepth);
        glColor4fv(colour);
        glVertex3f(-1.0f, middle, kBarDepth);
        glColor4fv(kBarEdgeColour);
        glVertex3f(-1.0f, top, kBarDepth);
        glVertex3f(1.0f, top, kBarDepth);
        glColor4fv(colour);
        glVertex3f(1.0f, middle, kBarDepth);
    }
    glEnd();
}

} // namespace tovnik
