#pragma once
// A point light leaf: one GL light at its parent's translation with `color` as its diffuse colour.
// Red, green and blue can each follow an animation curve.
#include "scene/nodes/DagNode.hpp"

#include <cstdint>

namespace tovnik {

class AnimCurve;

class Light : public DagNode {
public:
    Light();

    // Debug marker: a point in the light's colour at the origin.
    void draw() override;
    // Takes the colour curves' values; a change sets alpha to 1.
    void update() override;

    void setColor(float red, float green, float blue, float alpha);
    // 0x10C0 red, 0x10D0 green, 0x10E0 blue; returns false for any other code.
    bool connectCurve(AnimCurve* curve, uint32_t code);

    uint8_t animated = 0;
    float color[4] = {};
    AnimCurve* colorCurves[3] = {};
};

} // namespace tovnik
