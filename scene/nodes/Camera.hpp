#pragma once
// A camera leaf. The view comes from its parent's matrix; fieldOfView is stored but not drawn with.
#include "scene/nodes/DagNode.hpp"

namespace tovnik {

class Camera : public DagNode {
public:
    static constexpr float kDefaultFieldOfView = 70.0f;

    Camera();

    // Debug marker: a yellow point at the origin.
    void draw() override;
    void setFieldOfView(float value) { fieldOfView = value; }

    float fieldOfView = kDefaultFieldOfView;
};

} // namespace tovnik
