#pragma once
// Geometry for scene meshes, in the mesh's own units, counter-clockwise triangles seen from the
// side they face, one normal and one texture coordinate per corner. The uv rectangle (u0, v0, u1, v1)
// maps the texture onto each face; values beyond 0..1 repeat it.
#include "tools/scenes/SceneModel.hpp"

#include <string>

namespace tovnik::scenebuild {

struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// A w x h rectangle in the xy plane facing +z, centred on the origin; one group.
void addQuad(MeshDef& mesh, float w, float h, const UvRect& uv, float centreX = 0.0f);
// A w x h x d box centred on the origin, faces outwards, the uv rectangle on each of the six sides.
void addBox(MeshDef& mesh, float w, float h, float d, const UvRect& uv);
// An open cylinder around the y axis seen from inside: radius, height, segments around; u runs
// around once over the uv rectangle's width.
void addTube(MeshDef& mesh, float radius, float height, int segments, const UvRect& uv);
// Closes the group of faces added since the previous group with the given material.
void endGroup(MeshDef& mesh, const std::string& material);

} // namespace tovnik::scenebuild
