#pragma once
// A keyed animation curve: keys (time in scene units of 1/30 s at speed 1, value) with in and out
// tangent types, turned into unit tangents once after loading; evaluates cubic between keys (or
// stepped), holding or cycling outside the keyed range. Connected nodes read `value`.
#include "scene/nodes/Node.hpp"

#include <cstdint>
#include <vector>

namespace tovnik {

struct Key {
    float time = 0.0f;
    float value = 0.0f;
    int32_t inType = 0;
    int32_t outType = 0;
};

class AnimCurve : public Node {
public:
    // Slope used where a control polygon leg has no extent in time.
    static constexpr float kVerticalSlope = 5729578.0f;
    // Distance of the inner control points along the unit tangents.
    static constexpr float kControlPointReach = 0.3f;

    AnimCurve();

    // The debug graph; the show never draws it.
    void draw() override;
    void drawGraph();

    void addKey(const Key& key) { keys.push_back(key); }
    void computeTangents();
    // Stores and returns the value at time t (scene time units).
    float evaluate(float t);

    std::vector<Key> keys;
    std::vector<float> tangents; // per key: in x, in y, out x, out y
    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    int32_t segmentIsStep = 0;
    int32_t preInfinity = 1;
    int32_t postInfinity = 1;
    float value = 0.0f;
    float lastTime = 0.0f;
    float segmentOrigin = 0.0f;
    float cubic[4] = {}; // a3, a2, a1, a0

private:
    void findSegment(float t);
    void fitSegment(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
};

} // namespace tovnik
