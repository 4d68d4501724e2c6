#pragma once
// The scene's geometry: a triangle list with one normal and one texture coordinate per corner,
// split into consecutive material groups. Positions are in the space of the mesh's parent. Drawing
// goes group by group in immediate mode, each group's material applied before its triangles; the
// display list records the same drawing once the textures have loaded.
//
// uvs holds numUVSets blocks of numFaces x 6 floats: set s, face f, corner c at
// s * numFaces * 6 + f * 6 + c * 2. Set 0 goes to texture unit 0, set 1 to unit 1.
// groupEnds: for every group but the last the first face after it; for the last its last face.
#include "math/Vec3.hpp"
#include "scene/nodes/DagNode.hpp"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovnik {

class Material;

class Mesh : public DagNode {
public:
    Mesh();
    // Deep copy of every array, the same materials, no display list.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    // True when every corner indexes a vertex and every group lies within the faces, so drawing
    // never reads outside the arrays (the array sizes follow the counts).
    bool drawable() const;

    // Calls the display list.
    void draw() override;
    // Every group whose material ID is the material's nodeID takes that material.
    void linkMaterial(Material& material);
    // Draws once outside any list (first binds load their textures), then records the list anew.
    void buildDisplayList();
    void drawImmediate();

    int32_t numVertices = 0;
    std::vector<Vec3> positions;
    int32_t numFaces = 0;
    std::vector<int32_t> faceIndices; // numFaces x 3
    std::vector<Vec3> cornerNormals;  // numFaces x 3
    int32_t numUVSets = 0;
    std::vector<float> uvs; // numUVSets x numFaces x 6
    GLuint displayList = 0;
    int32_t numGroups = 0;
    std::vector<int32_t> groupMaterialIDs;
    std::vector<Material*> groupMaterials; // not owned; null until linked
    std::vector<int32_t> groupEnds;
};

} // namespace tovnik
