// Scene::update and Scene::draw: the per-frame work of a scene part. Neither allocates memory.
#include "scene/Scene.hpp"

#include <GL/gl.h>

#include <cstring>

namespace tovnik {
namespace {

// Draws mesh under its parent's world matrix if it and its parent are visible and it is not
// intermediate. A mesh whose parent keeps no matrices (none, or not a transform) is not drawn.
void drawMesh(Mesh& mesh)
{
    const DagNode* parent = mesh.getParent();
    if (mesh.isIntermediate() || !mesh.isVisible() || parent == nullptr || !parent->isVisible()) {
        return;
    }
    const float* world = parent->worldMatrix();
    if (world == nullptr) {
        return;
    }
    glPushMatrix();
    glMultMatrixf(world);
    mesh.drawImmediate();
    glPopMatrix();
}

} // namespace

void Scene::update(float step)
{
    // Compensated sum: the rounding lost on one step goes into the next, so over a whole show the
    // clock stays within a unit in the last place of the sum of its steps.
    const float advance = speed * kSceneUnitsPerStep * step - timeCarry;
    const float next = time + advance;
    timeCarry = (next - time) - advance;
    time = next;
    for (AnimCurve& curve : animKurves) {
        curve.evaluate(time);
    }
    for (Transform& transform : transforms) {
        if (transform.isAnimated()) {
            transform.update();
            transform.computeLocalMatrix();
        }
    }
    for (Transform& transform : transforms) {
        if (transform.getParent() == nullptr) {
            transform.computeLocalMatrix();
            transform.updateRootMatrix();
            transform.propagateMatrices();
        }
    }
    for (Joint& joint : joints) {
        if (joint.isAnimated()) {
            joint.update();
        }
        joint.computeLocalMatrix();
    }
    for (Joint& joint : joints) {
        if (joint.getParent() == nullptr) {
            joint.updateRootMatrix();
            joint.propagateMatrices();
        }
    }
    for (Joint& joint : joints) {
        joint.computeSkinMatrix();
    }
    for (Light& light : lights) {
        if (light.animated != 0) {
            light.update();
        }
    }
    for (SkinCluster& skin : skins) {
        skin.update();
    }
    for (Transform& transform : transforms) {
        if (transform.getParent() == nullptr) {
            transform.propagateVisibility(1);
        }
    }
    for (Joint& joint : joints) {
        if (joint.getParent() == nullptr) {
            joint.propagateVisibility(1);
        }
    }
}

void Scene::draw()
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);

    // The view: the inverse of the local matrix of the show camera's parent.
    if (cameras.size() > kShowCameraIndex) {
        const DagNode* cameraParent = cameras[kShowCameraIndex].getParent();
        const float* cameraLocal = cameraParent != nullptr ? cameraParent->localMatrix() : nullptr;
        if (cameraLocal != nullptr) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            Mat4 view;
            std::memcpy(view.m, cameraLocal, sizeof view.m);
            view = inverse(view);
            glMultMatrixf(view.data());
        }
    }

    // One GL light per Light, at its parent's translation; lights beyond what GL offers are ignored.
    if (maxLights_ < 0) {
        GLint available = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &available);
        maxLights_ = available;
    }
    for (size_t i = 0; i < lights.size() && i < static_cast<size_t>(maxLights_); ++i) {
        const Light& light = lights[i];
        const DagNode* lightParent = light.getParent();
        const float* placement = lightParent != nullptr ? lightParent->localMatrix() : nullptr;
        if (placement == nullptr) {
            continue;
        }
        const GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(i);
        glEnable(glLight);
        glLightfv(glLight, GL_DIFFUSE, light.color);
        const float position[4] = {placement[12], placement[13], placement[14], 1.0f};
        glLightfv(glLight, GL_POSITION, position);
    }

    for (Mesh& mesh : meshes) {
        drawMesh(mesh);
    }
    // Skinned geometry: each cluster's deformed copy, like the meshes it replaces.
    for (SkinCluster& skin : skins) {
        if (skin.deformedMesh != nullptr) {
            drawMesh(*skin.deformedMesh);
        }
    }
}

} // namespace tovnik
