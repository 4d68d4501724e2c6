#pragma once
// A skeleton bone: a Transform whose local matrix adds a fixed orientation and rotate axis (Euler
// angles, radians) and ignores the pivots. At link time it snapshots itself as its bind pose; its
// skin matrix carries a point from the bind pose to the present pose, for skin clusters.
#include "scene/nodes/Transform.hpp"

#include <memory>

namespace tovnik {

class Joint : public Transform {
public:
    Joint();
    // Copies everything but the bind pose: the copy has none.
    Joint(const Joint& other);
    Joint& operator=(const Joint&) = delete;
    ~Joint() override;

    // Debug marker: a blue point at the origin.
    void draw() override;
    // local = T(translate) * oriMatrix * R(rotate) * rotateAxisMatrix * S(scale)
    void computeLocalMatrix() override;

    void setOri(float x, float y, float z);
    void setRotateAxis(float x, float y, float z);
    // Replaces the bind pose with a snapshot of this joint, without curves, holding the inverse of
    // the present world matrix.
    void makeBindPose();
    // skinMatrix = world * bindPose.bindInverse (world while there is no bind pose).
    void computeSkinMatrix();

    // The Transform lines, then "rotateaxis : .." and "ori        : ..".
    void print() const;

    Vec3 ori;
    Vec3 rotateaxis;
    Mat4 oriMatrix;
    Mat4 rotateAxisMatrix;
    Mat4 skinMatrix;
    std::unique_ptr<Joint> bindPose;
};

} // namespace tovnik
