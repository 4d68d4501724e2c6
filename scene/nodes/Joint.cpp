/*
 * Builds a joint's local matrix from scale, rotate axis, rotation, orientation and translation,
 * and keeps its skinning matrix. setOri and setRotateAxis cache their rotation matrices, so
 * computeLocalMatrix must follow them. makeBindPose needs a current world matrix; after it,
 * computeSkinMatrix maps bind-pose points to the present pose.
 */
#include "scene/nodes/Joint.hpp"

#include "base/Trace.hpp"

#include <GL/gl.h>

#include <cstdio>

namespace tovnik {
namespace {

constexpr float kMarkerPointSize = 8.0f;

} // namespace

Joint::Joint() : oriMatrix(Mat4::identity()), rotateAxisMatrix(Mat4::identity()), skinMatrix(Mat4::identity())
{
    nodeType = qiv::kNodeTypeJoint;
}

Joint::Joint(const Joint& other)
    : Transform(other), ori(other.ori), rotateaxis(other.rotateaxis), oriMatrix(other.oriMatrix),
      rotateAxisMatrix(other.rotateAxisMatrix), skinMatrix(other.skinMatrix)
{
}

Joint::~Joint() = default;

void Joint::draw()
{
    glDisable(GL_LIGHTING);
    glPointSize(kMarkerPointSize);
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
}

void Joint::computeLocalMatrix()
{
    // Read right to left: a point is scaled, turned by the rotate axis, then by rotate, then by
    // the orientation, and finally moved by translate; Transform's pivots play no part.
    Mat4 m = Mat4::scaling(scale);
    m = rotateAxisMatrix * m;
    m = Mat4::rotation(rotate) * m;
    m = oriMatrix * m;
    preTranslate(m, translate);
    local = m;
}

void Joint::setOri(float x, float y, float z)
{
    ori = {x, y, z};
    oriMatrix = Mat4::rotation(ori);
}

void Joint::setRotateAxis(float x, float y, float z)
{
    rotateaxis = {x, y, z};
    rotateAxisMatrix = Mat4::rotation(rotateaxis);
}

void Joint::makeBindPose()
{
    bindPose = std::make_unique<Joint>(*this);
    bindPose->disconnectAll();
    bindPose->storeBindInverse();
}

void Joint::computeSkinMatrix() { skinMatrix = bindPose ? world * bindPose->bindInverse : world; }

void Joint::print() const
{
    Transform::print();
    trace("rotateaxis : %f %f %f\n", rotateaxis.x, rotateaxis.y, rotateaxis.z);
    trace("ori        : %f %f %f\n", ori.x, ori.y, ori.z);
}

} // namespace tovnik
