#pragma once
// The show's 18 parts, one row each in the order they are drawn every frame: the part's name, its
// kind, the frame window in which it may run (frames at 30 a second), the scene file it draws and
// where that file comes in the load order, and the function that sets the part's render state (scene
// parts, whose scene is updated and drawn right after) or does the part's work (effect parts).
// renderPart() sets the state every part begins from, then runs the part's row. Show time in seconds.
#include "show/FrameTime.hpp"

#include <array>

namespace tovnik {

class Glitch;
class MusicPlayer;
struct ShowEffects;

enum class Part : int {
    LayersUnderScenes,
    NoiseFar,
    NoiseClose,
    Blood,
    Fall,
    Man,
    Cube,
    Poems,
    Scrolly,
    Credits,
    Blanker,
    Unused,
    CubeRain,
    Bars,
    LayersVariant2,
    LayersVariant3,
    GlitchLayers,
    Streaks,
};
constexpr int kPartCount = 18;

enum class PartKind : int { Off, Effect, Scene };

// What a part may read and drive while it draws.
struct PartContext {
    const FrameTime& frame;
    ShowEffects& effects;
    const Glitch& glitch;

    bool inTimeWindow(float from, float to) const;
    float windowProgress(float from, float to) const;
};

struct PartRow {
    Part part;
    const char* name;
    PartKind kind;
    int windowStart;
    int windowEnd;
    const char* sceneFile; // null for parts that draw no scene; the content list gives the load order
    void (*render)(const PartContext& context);
};

const std::array<PartRow, kPartCount>& showParts();
const PartRow& partRow(Part part);
constexpr int partIndex(Part part) { return static_cast<int>(part); }

void renderPart(Part part, const PartContext& context);

} // namespace tovnik
