#pragma once
// PLACEHOLDER owned by the surface branch, which replaces this file with the real Mesh.
// What the scene code (Scene.cpp, SceneUpdate.cpp, SkinCluster.cpp) uses of Mesh, so please keep:
//   class Mesh : public DagNode, default-constructible and copy-constructible (deep copy);
//   int32_t numVertices; positions indexable as positions[v] giving a Vec3 (read and written);
//   void linkMaterial(Material&); void buildDisplayList(); void drawImmediate();
#include "math/Vec3.hpp"
#include "scene/nodes/DagNode.hpp"

#include <cstdint>
#include <vector>

namespace tovnik {

class Material;

class Mesh : public DagNode {
public:
    Mesh() { nodeType = qiv::kNodeTypeMesh; }

    void linkMaterial(Material&) {}
    void buildDisplayList() {}
    void drawImmediate() {}

    int32_t numVertices = 0;
    std::vector<Vec3> positions;
};

} // namespace tovnik
