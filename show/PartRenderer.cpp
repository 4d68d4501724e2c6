// The part renderer: the render state each part sets before its scene is updated and drawn, the
// gates and work of the effect parts, the clear-colour ramps, and the glitch roll that switches the
// music's noise effect. Show time in seconds; scaledStep in hundredths of a second; dt in seconds.
// The random draws here (the glitch roll, its strengths, part 12's scatter roll) continue the show's
// one sequence in exactly this order, so a run is reproducible frame by frame.
#include "effects/CubeRain.hpp"
#include "effects/LineStreaks.hpp"
#include "effects/NoiseLayers.hpp"
#include "music/MusicPlayer.hpp"
#include "show/Demo.hpp"
#include "show/GLExtensions.hpp"
#include "show/Random.hpp"
#include "show/ShowState.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

// The show's green; setClearColour scales all three channels by one factor, so 0.3 gives 0.03,
// 0.09, 0.06.
constexpr float kShowGreen[3] = {0.1f, 0.3f, 0.2f};
constexpr float kFadeInCap = 0.3f;
// rand() results below this switch the glitch on, both in updateGlitch and in glitchLayers.
constexpr int kGlitchRollLimit = 400;
constexpr int kScatterRollLimit = 500;
constexpr int kStrengthRange = 1000;
constexpr double kStrengthPerUnit = 0.00025;
constexpr double kStreakAmplitudePerLevel = 0.007;

// Part numbers as renderPart receives them; 11 has no case and falls to the default, which draws
// nothing.
enum Part : int {
    kLayersUnderScenes = 0,
    kNoiseFar = 1,
    kNoiseClose = 2,
    kBlood = 3,
    kFall = 4,
    kMan = 5,
    kCube = 6,
    kPoems = 7,
    kScrolly = 8,
    kCredits = 9,
    kBlanker = 10,
    kCubeRainPart = 12,
    kBars = 13,
    kLayersVariant2 = 14,
    kLayersVariant3 = 15,
    kGlitchLayers = 16,
    kStreaks = 17,
};

void setClearColour(float scale, float alpha)
{
    glClearColor(kShowGreen[0] * scale, kShowGreen[1] * scale, kShowGreen[2] * scale, alpha);
}

void setEnabled(GLenum capability, bool enabled)
{
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void setGrey(float grey)
{
    glColor3f(grey, grey, grey);
}

void resetModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void resetTextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// The clear colour rises from black to the show's green over 0-26 s and flashes to white over
// 230-233 s; a later open ramp overrides an earlier one.
void setClearColourRamps(const Demo& demo)
{
    // The 0-23 s ramp is capped at 0.3, and the 23-26 s ramp starts from that cap, so the colour
    // carries on without a jump and is capped at full green.
    if (demo.inTimeWindow(0, 23)) {
        float b = demo.windowProgress(0, 23);
        if (b > kFadeInCap) {
            b = kFadeInCap;
        }
        setClearColour(b, b);
    }
    if (demo.inTimeWindow(23, 26)) {
        float b = demo.windowProgress(23, 26) + kFadeInCap;
        if (b > 1.0f) {
            b = 1.0f;
        }
        setClearColour(b, b);
    }
    // The flash adds the same amount to every channel, so it moves toward white; it is tested
    // last, so it overrides the other ramps when open.
    if (demo.inTimeWindow(230, 233)) {
        const float a = demo.windowProgress(230, 233);
        glClearColor(a + kShowGreen[0], a + kShowGreen[1], a + kShowGreen[2], a + 1.0f);
    }
}

// Every part starts from the same state: full-green clear colour, depth test and depth writes on,
// texturing on, no blend, culling or lighting, and no texture clamping. The ramps then replace the
// clear colour.
void beginPart(const Demo& demo)
{
    clampTextures = false;
    setClearColour(1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    setClearColourRamps(demo);
}

// Scene parts: the state under which the part's scene is drawn right after.

void noiseFarState(const Demo& demo)
{
    setGrey(1.0f);
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    // The factors (DST_COLOR, DST_ALPHA) give the source times the picture, plus the picture times
    // its own alpha.
    setBlend(true, GL_DST_COLOR, GL_DST_ALPHA);
    resetModelView();
    // beginPart clears this flag for every part, so it stays set only until the next part begins.
    if (demo.inTimeWindow(136, 254)) {
        clampTextures = true;
    }
}

void noiseCloseState(const Demo& demo)
{
    constexpr float kGrey = 0.2f;
    // 0.2 scaled by the 0-24 s window's progress, then a steady 0.2 after it.
    setGrey(demo.inTimeWindow(0, 24) ? kGrey * demo.windowProgress(0, 24) : kGrey);
    if (demo.inTimeWindow(136, 254)) {
        clampTextures = true;
    }
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    // (DST_COLOR, ZERO) multiplies the picture by the source colour, so this scene darkens what is
    // already drawn.
    setBlend(true, GL_DST_COLOR, GL_ZERO);
    resetModelView();
}

void bloodState()
{
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    resetModelView();
}

void fallState()
{
    setGrey(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    resetModelView();
}

void manState(const Demo& demo)
{
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Inside 136-254 s the figure adds onto the picture; outside it, the figure uses the same
    // blend as the far noise.
    if (demo.inTimeWindow(136, 254)) {
        setBlend(true, GL_ONE, GL_ONE);
    } else {
        setBlend(true, GL_DST_COLOR, GL_DST_ALPHA);
    }
    resetModelView();
    // The greys below override the first setGrey: a fade in over 136-137 s and a fade out over
    // 190-191 s.
    if (demo.inTimeWindow(136, 137)) {
        setGrey(demo.windowProgress(136, 137));
    }
    if (demo.inTimeWindow(190, 191)) {
        setGrey(1.0f - demo.windowProgress(190, 191));
    }
    // Tested last, so in 80-90 and 200-210 s the figure draws opaque whatever blend was chosen
    // above.
    if (demo.inTimeWindow(80, 90) || demo.inTimeWindow(200, 210)) {
        glDisable(GL_BLEND);
    }
}

void cubeState()
{
    setGrey(1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    resetModelView();
    glEnable(GL_LIGHTING);
}

void poemsState()
{
    setGrey(1.0f);
    setBlend(true, GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    resetModelView();
}

void scrollyState()
{
    constexpr float kScrollDistance = -10.0f;
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    resetModelView();
    glTranslatef(0.0f, 0.0f, kScrollDistance);
}

// Credits keep texturing; the blanker draws plain colour.
void flatState(bool textured)
{
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    setEnabled(GL_TEXTURE_2D, textured);
    resetModelView();
}

// Effect parts.

float frameDt(const Demo& demo)
{
    // scaledStep is in hundredths of a second and 0.01 turns it into seconds; for example, 3.3
    // gives 0.033.
    return static_cast<float>(demo.scaledStep() * 0.01);
}

void layerSetUp(Demo& demo)
{
    demo.noiseLayers->setLevel(musicLevelLeft + musicLevelRight);
    demo.noiseLayers->update(frameDt(demo));
}

void layerState()
{
    resetModelView();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    setSphereMap(false, GL_SPHERE_MAP);
    setBlend(true, GL_SRC_COLOR, GL_DST_COLOR);
}

void layersUnderScenes(Demo& demo)
{
    // Draws only over 220-230 s, and with blending off, so the layers cover what is already drawn.
    if (!demo.inTimeWindow(220, 230)) {
        return;
    }
    layerSetUp(demo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    setSphereMap(false, GL_SPHERE_MAP);
    glDisable(GL_BLEND);
    demo.noiseLayers->drawVariant1();
}

void cubeRainPart(Demo& demo)
{
    constexpr float kRainOffset[3] = {0.0f, -5.0f, -75.0f};
    if (!demo.inTimeWindow(69, 91)) {
        return;
    }
    resetModelView();
    glTranslatef(kRainOffset[0], kRainOffset[1], kRainOffset[2]);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_TEXTURE_2D);
    // The rain advances by the step in hundredths of a second, not by dt in seconds.
    demo.cubeRain->update(demo.scaledStep());
    demo.cubeRain->draw();
    // One rand() is drawn on every frame in the window, and a result below 500 rescatters the
    // cubes; the draw moves the show's sequence either way.
    if (rand() < kScatterRollLimit) {
        demo.cubeRain->scatter();
    }
}

void barsPart(Demo& demo)
{
    if (!demo.inTimeWindow(50, 93) && !demo.inTimeWindow(150, 170)) {
        return;
    }
    layerSetUp(demo);
    resetModelView();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    setBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    demo.noiseLayers->drawBars();
    // Returns the texture matrix to identity and the matrix mode to model-view, so the next part's
    // texturing starts untransformed.
    resetTextureMatrix();
}

void layersVariant2(Demo& demo)
{
    if (!demo.inTimeWindow(210, 220)) {
        return;
    }
    layerSetUp(demo);
    layerState();
    // Set after layerState and cleared by the next beginPart, so the clamp covers only variant 2's
    // textures.
    clampTextures = true;
    demo.noiseLayers->drawVariant2();
    resetTextureMatrix();
}

void layersVariant3(Demo& demo)
{
    constexpr int kLoudLeftLevel = 30;
    // After 300 s the variant also draws on any frame whose left level exceeds 30: a level of 31
    // at 305 s draws it, and 30 does not.
    if (!demo.inTimeWindow(170, 180) && !(demo.inTimeWindow(300, 330) && musicLevelLeft > kLoudLeftLevel)) {
        return;
    }
    layerSetUp(demo);
    layerState();
    demo.noiseLayers->drawVariant3();
    resetTextureMatrix();
}

void glitchLayers(Demo& demo)
{
    // Draws all through 140-150 s and on any frame whose glitch roll is on: a roll of 399 draws,
    // and 400 does not.
    if (!demo.inTimeWindow(140, 150) && !(demo.glitchRoll < kGlitchRollLimit)) {
        return;
    }
    layerSetUp(demo);
    layerState();
    demo.noiseLayers->drawVariant1();
    resetTextureMatrix();
}

void streaksPart(Demo& demo)
{
    constexpr float kStreakColour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    // Five short windows; 80.0-80.1 s covers about three frames at 30 frames a second.
    const bool open = demo.inTimeWindow(80.0f, 80.1f) || demo.inTimeWindow(160.0f, 160.1f) ||
                      demo.inTimeWindow(236.0f, 244.0f) || demo.inTimeWindow(280.0f, 280.2f) ||
                      demo.inTimeWindow(290.0f, 290.1f);
    if (!open) {
        return;
    }
    // The projection is pushed and set to identity so the streaks draw without the scene's
    // perspective; it is popped again at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    resetModelView();
    glTranslatef(0.0f, 0.0f, -1.0f);
    setBlend(true, GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(kStreakColour);
    demo.lineStreaks->update();
    demo.lineStreaks->draw();
    // Set after the draw from the product of the two levels: 100 and 100 give 100 * 100 * 0.007 =
    // 70.
    demo.lineStreaks->setAmplitude(static_cast<float>(musicLevelLeft * musicLevelRight * kStreakAmplitudePerLevel));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// One new strength for the music's noise effect, then the effect on.
void glitchOn(Demo& demo)
{
    // rand() % 1000 is 0..999, so the strength runs from 0 to 0.24975 in steps of 0.00025. It is
    // stored relaxed, so only the float itself is atomic, with no ordering against setDSP.
    dspStrength.store(static_cast<float>((rand() % kStrengthRange) * kStrengthPerUnit), std::memory_order_relaxed);
    demo.music->setDSP(true);
}

} // namespace

// beginPart runs for every part number, unknown ones included, so the state is reset even when
// nothing draws.
void Demo::renderPart(int part)
{
    beginPart(*this);
    switch (part) {
    case kLayersUnderScenes: layersUnderScenes(*this); break;
    case kNoiseFar: noiseFarState(*this); break;
    case kNoiseClose: noiseCloseState(*this); break;
    case kBlood: bloodState(); break;
    case kFall: fallState(); break;
    case kMan: manState(*this); break;
    case kCube: cubeState(); break;
    case kPoems: poemsState(); break;
    case kScrolly: scrollyState(); break;
    case kCredits: flatState(true); break;
    case kBlanker: flatState(false); break;
    case kCubeRainPart: cubeRainPart(*this); break;
    case kBars: barsPart(*this); break;
    case kLayersVariant2: layersVariant2(*this); break;
    case kLayersVariant3: layersVariant3(*this); break;
    case kGlitchLayers: glitchLayers(*this); break;
    case kStreaks: streaksPart(*this); break;
    default: break;
    }
}

void Demo::updateGlitch()
{
    // With no clock the step is 0, so once the timer has been reset it never again reaches a
    // positive interval, and the roll stays fixed.
    const float step = clock ? clock->frameStep : 0.0f;
    // The roll is checked before the timer advances, so a new roll comes on the frame after the
    // timer reaches the interval.
    if (glitchTimer >= glitchInterval) {
        glitchRoll = rand();
        glitchTimer = 0.0f;
    }
    glitchTimer += step;
    if (glitchRoll < kGlitchRollLimit) {
        glitchOn(*this);
    } else {
        music->setDSP(false);
    }
    // Tested after the roll, so in 236-244 s the effect is on, and on frames the roll already
    // switched on a second strength is drawn.
    if (inTimeWindow(236, 244)) {
        glitchOn(*this);
    }
}

} // namespace tovnik
