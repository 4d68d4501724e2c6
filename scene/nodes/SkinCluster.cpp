/*
 * Deforms a mesh by linear blend skinning. attachMesh records the source mesh and returns a copy
 * that the cluster writes into, and update rebuilds each copied vertex from the source position
 * using the skin map's joints and weights. setSkinMap must have filled skinMap before update moves
 * anything.
 */
#include "scene/nodes/SkinCluster.hpp"

#include "scene/nodes/Joint.hpp"
#include "scene/nodes/Mesh.hpp"

#include <algorithm>

namespace tovnik {

void SkinCluster::update()
{
    if (sourceMesh == nullptr || deformedMesh == nullptr) {
        return;
    }
    // The shorter of the vertex count and the skin map bounds the loop: with 100 vertices and 60
    // records, only vertices 0 to 59 are rewritten and the rest keep their last value.
    const int count = std::min<int>(numVertices, static_cast<int>(skinMap.size()));
    for (int v = 0; v < count; ++v) {
        const Vec3 p = sourceMesh->positions[v];
        Vec3 sum;
        const SkinVertex& record = skinMap[v];
        // A negative count is treated as zero, and a count longer than either list is cut to the
        // shorter one: 4 influences with 3 joints and 4 weights uses 3.
        const size_t influences = std::min({static_cast<size_t>(std::max(record.numInfluences, 0)),
                                            record.influenceJoints.size(), record.influenceWeights.size()});
        for (size_t i = 0; i < influences; ++i) {
            const Joint* joint = record.influenceJoints[i];
            // A null joint is skipped, so its weight adds nothing to the sum.
            if (joint == nullptr) {
                continue;
            }
            const Vec3 moved = transformPoint(joint->skinMatrix, p);
            const float w = record.influenceWeights[i];
            sum.x += w * moved.x;
            sum.y += w * moved.y;
            sum.z += w * moved.z;
        }
        deformedMesh->positions[v] = sum;
    }
}

std::unique_ptr<Mesh> SkinCluster::attachMesh(Mesh& mesh)
{
    sourceMesh = &mesh;
    numVertices = mesh.numVertices;
    auto copy = std::make_unique<Mesh>(mesh);
    DagNode* meshParent = mesh.getParent();
    if (meshParent != nullptr) {
        meshParent->addChild(copy.get());
    }
    copy->setParent(meshParent);
    mesh.setIntermediate(true);
    copy->buildDisplayList();
    deformedMesh = copy.get();
    return copy;
}

void SkinCluster::setSkinMap(int count, const SkinVertex* records)
{
    skinMap.insert(skinMap.end(), records, records + count);
}

} // namespace tovnik
