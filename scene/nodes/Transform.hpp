#pragma once
// A node that places its children: translation, Euler rotation (radians), scale and two pivots make
// its local matrix; world = parent's world * local. Any of the nine components and the visibility
// can be driven by an animation curve.
#include "math/Vec3.hpp"
#include "scene/nodes/DagNode.hpp"

#include <cstdint>

namespace tovnik {

class AnimCurve;

class Transform : public DagNode {
public:
    // The visibility curve shows the node from this value up.
    static constexpr float kVisibleThreshold = 0.5f;

    Transform();
    Transform(const Transform&) = default;
    Transform& operator=(const Transform&) = default;
    ~Transform() override;

    // Draws every child in order.
    void draw() override;
    // Takes the current values of the connected curves; a group (translation, rotation, scale) whose
    // curve changed marks the matrix for recomputing.
    void update() override;
    // local = T(translate) T(rotatePivot) R(rotate) T(-rotatePivot) T(scalePivot) S(scale) T(-scalePivot)
    void computeLocalMatrix() override;
    void updateWorldMatrix(const DagNode& parentNode) override;
    void updateRootMatrix() override;
    const float* worldMatrix() const override { return world.data(); }
    const float* localMatrix() const override { return local.data(); }
    // bindInverse = inverse of world.
    virtual void storeBindInverse();

    void setTranslate(float x, float y, float z) { translate = {x, y, z}; }
    void setRotate(float x, float y, float z) { rotate = {x, y, z}; }
    void setScale(float x, float y, float z) { scale = {x, y, z}; }
    void setRotatePivot(float x, float y, float z) { rotatePivot = {x, y, z}; }
    void setScalePivot(float x, float y, float z) { scalePivot = {x, y, z}; }

    // Connects curve to the attribute code (0x1010..0x10A0); returns false for any other code.
    bool connectCurve(AnimCurve* curve, uint32_t code);
    // Clears the nine component curves (visibility keeps its curve) and the animated flag.
    void disconnectAll();
    bool isAnimated() const { return animated != 0; }

    // The DagNode lines, then "t: .. r: .. s: ..".
    void print() const;

    Vec3 translate;
    Vec3 rotate;
    Vec3 scale;
    Vec3 rotatePivot;
    Vec3 scalePivot;
    Mat4 bindInverse;
    uint8_t dirty = 1;
    uint8_t animated = 0;
    AnimCurve* curves[qiv::kTransformCurveCount] = {};
};

} // namespace tovnik
