/*
 * Defines the show's parts as one table of rows, each giving a part's name, kind, frame window,
 * scene file and render function. A part is drawn by resetting the GL state with beginPart and
 * then calling its row's function. Scene parts only set the state their scene is drawn under;
 * effect parts test their own time windows and draw the shared effects, reading the frame's time
 * and music levels through PartContext. Compile-time checks tie the table to the Part order and to
 * the content list's scenes.
 */
#include "show/ShowParts.hpp"

#include "base/Random.hpp"
#include "content/ContentList.hpp"
#include "gl/RenderState.hpp"
#include "show/Glitch.hpp"
#include "show/ShowEffects.hpp"
#include "show/TimeWindow.hpp"

#include <GL/gl.h>

namespace tovnik {
namespace {

// The show's green, which setClearColour scales as a whole: a factor of 0.3 gives 0.03, 0.09,
// 0.06.
constexpr float kShowGreen[3] = {0.1f, 0.3f, 0.2f};
constexpr float kFadeInCap = 0.3f;
constexpr int kScatterRollLimit = 500;
constexpr double kStreakAmplitudePerLevel = 0.007;
constexpr float kPictureLines = 480.0f;
// The glow section: the noise backdrops clamp their textures and the figure glows additively.
constexpr float kGlowFrom = 136.0f;
constexpr float kGlowTo = 254.0f;
// Parts run for the whole show inside this frame window (30 frames a second).
constexpr int kWholeShow = 10000;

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

void setGrey(float grey) { glColor3f(grey, grey, grey); }

void resetModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The clear colour rises from black to the show's green over 0-26 s and flashes to white over
// 230-233 s; a later open ramp overrides an earlier one.
void setClearColourRamps(const PartContext& context)
{
    // The 0-23 s ramp is capped at 0.3, and the 23-26 s ramp starts from that cap, so the colour
    // carries on without a jump and is capped at full green.
    if (context.inTimeWindow(0, 23)) {
        float b = context.windowProgress(0, 23);
        if (b > kFadeInCap) {
            b = kFadeInCap;
        }
        setClearColour(b, b);
    }
    if (context.inTimeWindow(23, 26)) {
        float b = context.windowProgress(23, 26) + kFadeInCap;
        if (b > 1.0f) {
            b = 1.0f;
        }
        setClearColour(b, b);
    }
    // The flash adds one amount to every channel, moving toward white; it is tested last, so it
    // wins when open.
    if (context.inTimeWindow(230, 233)) {
        const float a = context.windowProgress(230, 233);
        glClearColor(a + kShowGreen[0], a + kShowGreen[1], a + kShowGreen[2], a + 1.0f);
    }
}

// Every part starts from the same state: full-green clear colour, depth test and writes on,
// texturing on, no blend, culling or lighting, and no texture clamp. The ramps then replace the
// clear colour.
void beginPart(const PartContext& context)
{
    clampTextures(false);
    setClearColour(1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    setClearColourRamps(context);
}

// Scene parts: the state under which the part's scene is drawn right after.

void noiseFarState(const PartContext& context)
{
    setGrey(1.0f);
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    // The factors (DST_COLOR, DST_ALPHA) give the source times the picture, plus the picture times
    // its own alpha.
    blendWith(GL_DST_COLOR, GL_DST_ALPHA);
    resetModelView();
    // beginPart calls clampTextures(false) for every part, so this clamp holds only until the next
    // part begins.
    if (context.inTimeWindow(kGlowFrom, kGlowTo)) {
        clampTextures(true);
    }
}

void noiseCloseState(const PartContext& context)
{
    constexpr float kGrey = 0.2f;
    // 0.2 scaled by the 0-24 s window's progress, then a steady 0.2 after it.
    setGrey(context.inTimeWindow(0, 24) ? kGrey * context.windowProgress(0, 24) : kGrey);
    if (context.inTimeWindow(kGlowFrom, kGlowTo)) {
        clampTextures(true);
    }
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    // (DST_COLOR, ZERO) multiplies the picture by the source colour, so the close noise darkens
    // what is drawn.
    blendWith(GL_DST_COLOR, GL_ZERO);
    resetModelView();
}

void bloodState(const PartContext&)
{
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    resetModelView();
}

void fallState(const PartContext&)
{
    setGrey(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    resetModelView();
}

void manState(const PartContext& context)
{
    setGrey(1.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Inside the glow section the figure adds onto the picture; outside it, the figure uses the
    // far noise's blend.
    if (context.inTimeWindow(kGlowFrom, kGlowTo)) {
        blendWith(GL_ONE, GL_ONE);
    } else {
        blendWith(GL_DST_COLOR, GL_DST_ALPHA);
    }
    resetModelView();
    // These greys override the first setGrey: a fade in over 136-137 s and a fade out over 190-191
    // s.
    if (context.inTimeWindow(136, 137)) {
        setGrey(context.windowProgress(136, 137));
    }
    if (context.inTimeWindow(190, 191)) {
        setGrey(1.0f - context.windowProgress(190, 191));
    }
    // Tested last, so in 80-90 and 200-210 s the figure draws opaque whatever blend was chosen
    // above.
    if (context.inTimeWindow(80, 90) || context.inTimeWindow(200, 210)) {
        glDisable(GL_BLEND);
    }
}

void cubeState(const PartContext&)
{
    setGrey(1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    resetModelView();
    glEnable(GL_LIGHTING);
}

void poemsState(const PartContext&)
{
    setGrey(1.0f);
    blendWith(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    resetModelView();
}

void scrollyState(const PartContext&)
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

void creditsState(const PartContext&) { flatState(true); }

void blankerState(const PartContext&) { flatState(false); }

// Effect parts.

void layerSetUp(const PartContext& context)
{
    // The two channel levels go in separately; update takes the step in seconds, the step divided
    // by 100.
    context.effects.noiseLayers->setLevels(context.frame.levelLeft, context.frame.levelRight);
    context.effects.noiseLayers->update(context.frame.dt());
}

// The layer passes' state. Variant 1 blends with (GL_ONE, GL_ONE) and adds a tenth of each of its
// textures to the picture; variants 2 and 3 blend with (GL_SRC_COLOR, GL_DST_COLOR).
void layerState(GLenum sourceFactor, GLenum destinationFactor)
{
    resetModelView();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    disableSphereMap();
    blendWith(sourceFactor, destinationFactor);
}

void layersUnderScenes(const PartContext& context)
{
    if (!context.inTimeWindow(220, 230)) {
        return;
    }
    layerSetUp(context);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    disableSphereMap();
    // Over 220-230 s, adds the layers onto the picture with (GL_ONE, GL_ONE).
    blendWith(GL_ONE, GL_ONE);
    context.effects.noiseLayers->drawVariant1();
}

void cubeRainPart(const PartContext& context)
{
    constexpr float kRainOffset[3] = {0.0f, -5.0f, -75.0f};
    if (!context.inTimeWindow(69, 91)) {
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
    // The rain advances by the raw step in hundredths of a second, not by dt.
    context.effects.cubeRain->update(context.frame.step);
    context.effects.cubeRain->draw();
    // One draw of the show's sequence on every frame in the window; a value below 500 rescatters
    // the cubes, and either way the draw shifts the sequence for everything after.
    if (nextShowRandom() < kScatterRollLimit) {
        context.effects.cubeRain->scatter();
    }
}

void barsPart(const PartContext& context)
{
    if (!context.inTimeWindow(50, 93) && !context.inTimeWindow(150, 170)) {
        return;
    }
    layerSetUp(context);
    resetModelView();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The bars blend each of their three groups themselves.
    context.effects.noiseLayers->drawBars();
    resetTextureMatrixToModelView();
}

void layersVariant2(const PartContext& context)
{
    if (!context.inTimeWindow(210, 220)) {
        return;
    }
    layerSetUp(context);
    layerState(GL_SRC_COLOR, GL_DST_COLOR);
    // Set after layerState and cleared by the next beginPart, so the clamp covers only variant 2's
    // textures.
    clampTextures(true);
    context.effects.noiseLayers->drawVariant2();
    resetTextureMatrixToModelView();
}

void layersVariant3(const PartContext& context)
{
    constexpr int kLoudLeftLevel = 30;
    // After 300 s the variant also draws whenever the left level exceeds 30: a level of 31 at 305
    // s draws it, and 30 does not.
    if (!context.inTimeWindow(170, 180) &&
        !(context.inTimeWindow(300, 330) && context.frame.levelLeft > kLoudLeftLevel)) {
        return;
    }
    layerSetUp(context);
    layerState(GL_SRC_COLOR, GL_DST_COLOR);
    context.effects.noiseLayers->drawVariant3();
    resetTextureMatrixToModelView();
}

void glitchLayers(const PartContext& context)
{
    // Draws through 140-150 s and on any frame whose glitch roll is below Glitch::kRollLimit: a
    // roll of 399 draws, and 400 does not.
    if (!context.inTimeWindow(140, 150) && !context.glitch.rolledOn()) {
        return;
    }
    layerSetUp(context);
    layerState(GL_ONE, GL_ONE);
    context.effects.noiseLayers->drawVariant1();
    resetTextureMatrixToModelView();
}

void streaksPart(const PartContext& context)
{
    constexpr float kStreakColour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    // Five short windows; 80.0-80.1 s covers about three frames at 30 frames a second.
    const bool open = context.inTimeWindow(80.0f, 80.1f) || context.inTimeWindow(160.0f, 160.1f) ||
                      context.inTimeWindow(236.0f, 244.0f) || context.inTimeWindow(280.0f, 280.2f) ||
                      context.inTimeWindow(290.0f, 290.1f);
    if (!open) {
        return;
    }
    // The projection is pushed and set to identity so the streaks draw without the scene's
    // perspective; it is popped at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    resetModelView();
    glTranslatef(0.0f, 0.0f, -1.0f);
    blendWith(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(kStreakColour);
    // The streaks' lines are one pixel high in a picture of 480 lines, and as thick in any other.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glLineWidth(static_cast<float>(viewport[3]) / kPictureLines);
    context.effects.lineStreaks->update();
    context.effects.lineStreaks->draw();
    glLineWidth(1.0f);
    // Set after this frame's update and draw, from the product of the levels: 100 and 100 give 100
    // * 100 * 0.007 = 70.
    const double loudness = context.frame.levelLeft * context.frame.levelRight;
    context.effects.lineStreaks->setAmplitude(static_cast<float>(loudness * kStreakAmplitudePerLevel));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The unused part's function sets nothing, so that part keeps beginPart's state.
void noState(const PartContext&) {}

// Part 11 is off and draws nothing; its row keeps the numbering of the parts after it. The line
// streaks' window 0, 0 keeps their part active only below 1/6 s (frames 0 to 4), before any of its
// time gates opens, so the streaks never draw: they are switched off by their window alone, and a
// window over the show brings them back with their gates as they are.
constexpr std::array<PartRow, kPartCount> kShowParts = {{
    {Part::LayersUnderScenes, "layers under scenes", PartKind::Effect, 0, kWholeShow, nullptr, layersUnderScenes},
    {Part::NoiseFar, "noise_far", PartKind::Scene, 0, kWholeShow, "noise_far.qiv", noiseFarState},
    {Part::NoiseClose, "noise_close", PartKind::Scene, 0, kWholeShow, "noise_close.qiv", noiseCloseState},
    {Part::Blood, "blood", PartKind::Scene, 0, kWholeShow, "blood.qiv", bloodState},
    {Part::Fall, "fall", PartKind::Off, 500, 3000, "fall.qiv", fallState},
    {Part::Man, "man", PartKind::Scene, 0, kWholeShow, "man.qiv", manState},
    {Part::Cube, "cube", PartKind::Scene, 0, kWholeShow, "cube.qiv", cubeState},
    {Part::Poems, "poems", PartKind::Scene, 0, kWholeShow, "poems.qiv", poemsState},
    {Part::Scrolly, "scrolly", PartKind::Scene, 0, kWholeShow, "scrolly.qiv", scrollyState},
    {Part::Credits, "credits", PartKind::Scene, 0, kWholeShow, "credits.qiv", creditsState},
    {Part::Blanker, "blanker", PartKind::Scene, 0, kWholeShow, "blanker.qiv", blankerState},
    {Part::Unused, "nothing", PartKind::Off, 0, 0, nullptr, noState},
    {Part::CubeRain, "cube rain", PartKind::Effect, 0, kWholeShow, nullptr, cubeRainPart},
    {Part::Bars, "bars", PartKind::Effect, 0, kWholeShow, nullptr, barsPart},
    {Part::LayersVariant2, "noise layers, variant 2", PartKind::Effect, 0, kWholeShow, nullptr, layersVariant2},
    {Part::LayersVariant3, "noise layers, variant 3", PartKind::Effect, 0, kWholeShow, nullptr, layersVariant3},
    {Part::GlitchLayers, "glitch layers", PartKind::Effect, 0, kWholeShow, nullptr, glitchLayers},
    {Part::Streaks, "line streaks", PartKind::Effect, 0, 0, nullptr, streaksPart},
}};

// Checks that each row's Part maps, by partIndex, to the row's own position, so partRow can index
// the table directly.
constexpr bool rowsFollowTheParts()
{
    for (int i = 0; i < kPartCount; ++i) {
        if (partIndex(kShowParts[i].part) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFollowTheParts(), "each part's row sits at the part's index");

constexpr bool sameText(const char* a, const char* b)
{
    // Two null pointers match and one null does not, so rows without a scene never count as naming
    // a file.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    // Walks both strings while they agree; they match only if both end together, so "man.qiv" does
    // not match "man.qiv2".
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Every scene of the content list is drawn by exactly one part, and every part's scene is listed.
constexpr bool scenesFollowTheContentList()
{
    for (const content::SceneEntry& entry : content::kScenes) {
        // Each listed scene must be named by exactly one row; zero rows or two rows fail the
        // build.
        int rows = 0;
        for (const PartRow& row : kShowParts) {
            rows += sameText(row.sceneFile, entry.file) ? 1 : 0;
        }
        if (rows != 1) {
            return false;
        }
    }
    for (const PartRow& row : kShowParts) {
        // Rows without a scene file pass; any other row's file must appear in the list.
        bool listed = row.sceneFile == nullptr;
        for (const content::SceneEntry& entry : content::kScenes) {
            listed = listed || sameText(row.sceneFile, entry.file);
        }
        if (!listed) {
            return false;
        }
    }
    return true;
}
static_assert(scenesFollowTheContentList(), "the parts' scenes are the scenes of data/content.list, each once");

} // namespace

bool PartContext::inTimeWindow(float from, float to) const { return tovnik::inTimeWindow(frame.showTime, from, to); }

float PartContext::windowProgress(float from, float to) const
{
    return tovnik::windowProgress(frame.showTime, from, to);
}

const std::array<PartRow, kPartCount>& showParts() { return kShowParts; }

// Indexed by partIndex, which the first static_assert keeps in step with the table's order.
const PartRow& partRow(Part part) { return kShowParts[partIndex(part)]; }

void renderPart(Part part, const PartContext& context)
{
    // beginPart runs before every row's function, so each part starts from the same state and this
    // frame's clear-colour ramps.
    beginPart(context);
    partRow(part).render(context);
}

} // namespace tovnik
