#pragma once
// Binds a mesh to joints: each frame every vertex of a deformed copy of the mesh becomes the
// weighted sum (weights as stored, not normalised) of its bind-pose position carried by each
// influencing joint's skin matrix. The source mesh is marked intermediate and no longer drawn.
#include "scene/nodes/Node.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovnik {

class Joint;
class Mesh;

struct SkinVertex {
    int32_t numInfluences = 0;
    std::vector<Joint*> influenceJoints;
    std::vector<float> influenceWeights;
};

class SkinCluster : public Node {
public:
    SkinCluster() = default;

    // The deformation, from the source mesh's positions into the deformed mesh's.
    void update() override;

    // Makes the deformed copy of mesh, hangs it under the mesh's parent, marks mesh intermediate and
    // compiles the copy's display list. The caller owns the returned copy; the cluster refers to it.
    std::unique_ptr<Mesh> attachMesh(Mesh& mesh);
    // Appends copies of count records.
    void setSkinMap(int count, const SkinVertex* records);

    Mesh* sourceMesh = nullptr;
    Mesh* deformedMesh = nullptr;
    int32_t numVertices = 0;
    std::vector<SkinVertex> skinMap;
};

} // namespace tovnik
