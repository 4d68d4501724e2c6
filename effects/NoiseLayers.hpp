#pragma once
// The show's music-driven 2-D effect: three procedural noise textures drawn as full-screen layers
// whose texture matrices zoom, turn and slide with the music's output levels (three variants), and
// 120 soft horizontal bars that drift at a speed set by the level. Angles are in degrees; update()
// takes the frame's dt in seconds, which also advances the angles and `spin` as degrees.
#include "effects/ImageTexture.hpp"

#include <array>
#include <memory>

namespace tovnik {

class NoiseLayers {
public:
    static constexpr int kBarCount = 120;
    static constexpr int kAngleCount = 5;

    // Builds the textures (32 x 32, 8 x 8, 128 x 128), then the bars, then the angles; this order
    // fixes the show's random sequence. Needs a current GL context.
    NoiseLayers();
    ~NoiseLayers();
    NoiseLayers(const NoiseLayers&) = delete;
    NoiseLayers& operator=(const NoiseLayers&) = delete;

    // The music's output levels this frame, 0..128 each: they move the layers and set the bars' speed.
    void setLevels(int left, int right);
    void update(float dt);

    // The layers draw with the blending, depth test and texturing the caller set; each places its own
    // model-view and texture matrices and leaves the texture matrix at identity, in model-view mode.
    void drawVariant1();
    void drawVariant2();
    void drawVariant3();
    // Moves the bars three steps and draws them in three groups, each blended its own way: the first
    // adds its colour, the second darkens, the third is opaque black; blending is on afterwards. The
    // caller turns depth testing, texturing and lighting off.
    void drawBars();

    // One step of every bar at bar speed v; a bar beyond +-3 moving outward turns back.
    void moveBars(float v);

    int barCount = 0;
    std::unique_ptr<float[]> barPositions;
    std::unique_ptr<float[]> barVelocities;
    std::unique_ptr<ImageTexture> texture32;
    std::unique_ptr<ImageTexture> texture128;
    std::unique_ptr<ImageTexture> texture8;
    int levelLeft = 0;
    int levelRight = 0;
    float level = 0.0f; // the bars' speed: (left + right) * 0.1
    float spin = 0.0f;
    float lastDt = 0.0f;
    std::array<float, kAngleCount> layerAngles{};

private:
    void placeVariant2Layers();
    void moveAndDrawBars(float v, int first, int end, const float* colour);
};

} // namespace tovnik
