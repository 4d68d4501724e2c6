/*
 * Checks, links and draws a mesh. drawable validates face indices and group ends against the
 * counts, and linkMaterial resolves each group's material by ID. buildDisplayList compiles
 * drawImmediate into a GL display list, which draw then calls, so it must run before draw. The
 * destructor frees the list.
 */
#include "scene/nodes/Mesh.hpp"

#include "gl/GLExtensions.hpp"
#include "scene/nodes/Material.hpp"

#include <GL/glext.h>

namespace tovnik {
namespace {

constexpr int kCorners = qiv::kIndicesPerFace;
constexpr int kUVFloatsPerCorner = 2;

} // namespace

Mesh::Mesh() { nodeType = qiv::kNodeTypeMesh; }

Mesh::Mesh(const Mesh& other)
    : DagNode(other), numVertices(other.numVertices), positions(other.positions), numFaces(other.numFaces),
      faceIndices(other.faceIndices), cornerNormals(other.cornerNormals), numUVSets(other.numUVSets), uvs(other.uvs),
      numGroups(other.numGroups), groupMaterialIDs(other.groupMaterialIDs), groupMaterials(other.groupMaterials),
      groupEnds(other.groupEnds)
{
}

Mesh::~Mesh()
{
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
    }
}

bool Mesh::drawable() const
{
    for (const int32_t index : faceIndices) {
        if (index < 0 || index >= numVertices) {
            return false;
        }
    }
    for (int32_t g = 0; g < numGroups; ++g) {
        // The last group's end is stored inclusive, so it is widened by one before the check; e.g.
        // 10 faces in groups ending at 4 and 9 give ends 4 and 10, both within numFaces.
        const int64_t end = int64_t{groupEnds[g]} + (g == numGroups - 1 ? 1 : 0);
        if (end < 0 || end > numFaces) {
            return false;
        }
    }
    return true;
}

void Mesh::draw() { glCallList(displayList); }

void Mesh::linkMaterial(Material& material)
{
    for (int32_t g = 0; g < numGroups; ++g) {
        if (static_cast<uint32_t>(groupMaterialIDs[g]) == material.nodeID) {
            groupMaterials[g] = &material;
        }
    }
}

void Mesh::buildDisplayList()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawImmediate();
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
    }
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    drawImmediate();
    glEndList();
}

void Mesh::drawImmediate()
{
    // Offset of UV set 1 within uvs: with 10 faces set 1 starts at float 60, and face 2, corner 1
    // of set 1 sits at 60 + 12 + 2 = 74.
    const size_t secondSet = size_t(numFaces) * qiv::kUVFloatsPerFace;
    int32_t start = 0;
    for (int32_t g = 0; g < numGroups; ++g) {
        // Each group starts where the previous one ended; only the last end is inclusive, hence
        // the +1.
        const int32_t end = g == numGroups - 1 ? groupEnds[g] + 1 : groupEnds[g];
        // A group without a linked material draws with whatever texture state the previous group
        // left.
        if (groupMaterials[g] != nullptr) {
            groupMaterials[g]->apply();
        }
        glBegin(GL_TRIANGLES);
        for (int32_t f = start; f < end; ++f) {
            for (int c = 0; c < kCorners; ++c) {
                const size_t corner = size_t(f) * kCorners + size_t(c);
                const Vec3& normal = cornerNormals[corner];
                glNormal3f(normal.x, normal.y, normal.z);
                const size_t uv = size_t(f) * qiv::kUVFloatsPerFace + size_t(c) * kUVFloatsPerCorner;
                if (numUVSets > 0) {
                    multiTexCoord2fv(GL_TEXTURE0_ARB, &uvs[uv]);
                }
                if (numUVSets > 1) {
                    multiTexCoord2fv(GL_TEXTURE1_ARB, &uvs[secondSet + uv]);
                }
                const Vec3& position = positions[size_t(faceIndices[corner])];
                glVertex3f(position.x, position.y, position.z);
            }
        }
        glEnd();
        start = end;
    }
}

} // namespace tovnik
