/*
 * Keeps a transform's nine components and its visibility in step with connected animation curves,
 * and turns the components into local and world matrices. update copies curve values in and sets
 * dirty when a group changed. updateWorldMatrix or updateRootMatrix then rebuilds local only when
 * dirty, but always recomputes world, so a parent's move reaches its children even when their own
 * local matrix is unchanged.
 */
#include "scene/nodes/Transform.hpp"

#include "base/Trace.hpp"
#include "scene/nodes/AnimCurve.hpp"

#include <cstdio>

namespace tovnik {
namespace {

// Slots 0 to 8 are the x, y, z of translate, rotate and scale in groups of three, as update reads
// them; slot 9 is visibility.
constexpr int kVisibilityCurve = 9;

// The candidate of one component: its curve's current value, or the present value without a curve.
float candidate(const AnimCurve* curve, float present) { return curve != nullptr ? curve->value : present; }

// Takes the three candidates of a group starting at curve index first; true when any differed.
bool takeGroup(AnimCurve* const* curves, Vec3& group)
{
    const Vec3 next{candidate(curves[0], group.x), candidate(curves[1], group.y), candidate(curves[2], group.z)};
    // Exact comparison, so any change, however small, marks the matrix for recomputing.
    if (next == group) {
        return false;
    }
    group = next;
    return true;
}

} // namespace

Transform::Transform() : bindInverse(Mat4::identity()) { nodeType = qiv::kNodeTypeTransform; }

Transform::~Transform() = default;

void Transform::draw()
{
    for (DagNode* child : children) {
        child->draw();
    }
}

void Transform::update()
{
    if (takeGroup(&curves[0], translate)) {
        dirty = 1;
    }
    if (takeGroup(&curves[3], rotate)) {
        dirty = 1;
    }
    if (takeGroup(&curves[6], scale)) {
        dirty = 1;
    }
    if (curves[kVisibilityCurve] != nullptr) {
        visible = curves[kVisibilityCurve]->value >= kVisibleThreshold ? 1 : 0;
    }
}

void Transform::computeLocalMatrix()
{
    // Built right to left: a point is moved to the scale pivot, scaled and moved back, then
    // rotated the same way around the rotate pivot, and translated last.
    Mat4 m = inverse(Mat4::translation(scalePivot));
    m = Mat4::scaling(scale) * m;
    m = Mat4::translation(scalePivot) * m;
    m = inverse(Mat4::translation(rotatePivot)) * m;
    m = Mat4::rotation(rotate) * m;
    m = Mat4::translation(rotatePivot) * m;
    preTranslate(m, translate);
    local = m;
}

void Transform::updateWorldMatrix(const DagNode& parentNode)
{
    if (dirty != 0) {
        computeLocalMatrix();
    }
    world = parentNode.world * local;
    dirty = 0;
}

void Transform::updateRootMatrix()
{
    if (dirty != 0) {
        computeLocalMatrix();
    }
    world = local;
    dirty = 0;
}

void Transform::storeBindInverse() { bindInverse = inverse(world); }

bool Transform::connectCurve(AnimCurve* curve, uint32_t code)
{
    if (code < qiv::kAttrTranslateX || code > qiv::kAttrVisibility ||
        (code - qiv::kAttrTranslateX) % qiv::kAttrCodeStep != 0) {
        return false;
    }
    curves[(code - qiv::kAttrTranslateX) / qiv::kAttrCodeStep] = curve;
    animated = 1;
    return true;
}

void Transform::disconnectAll()
{
    // The loop stops before slot 9, so a connected visibility curve stays.
    for (int i = 0; i < kVisibilityCurve; ++i) {
        curves[i] = nullptr;
    }
    animated = 0;
}

void Transform::print() const
{
    DagNode::print();
    trace("t: %3.3f %3.3f %3.3f r: %3.3f %3.3f %3.3f s: %3.3f %3.3f %3.3f\n", translate.x, translate.y, translate.z,
          rotate.x, rotate.y, rotate.z, scale.x, scale.y, scale.z);
}

} // namespace tovnik
