#pragma once
// Hand-built chunk bodies of the surface nodes (MESH, TEXTURE, MATERIAL) for the tests, laid out
// field by field as the scene file stores them.
#include "math/Vec3.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::test {

struct MeshShape {
    std::vector<Vec3> positions;
    std::vector<std::array<int32_t, 3>> faces;
    int32_t numUVSets = 1;
    std::vector<float> uvs; // numUVSets x faces x 6; zeros when left empty
    std::vector<int32_t> groupEnds;
    std::vector<int32_t> groupMaterialIDs;
};

// Every corner's normal is (0, 0, 1); the face vectors are NaN, which the loader never reads.
std::vector<uint8_t> meshBody(const MeshShape& shape);
// Byte offset of the numUVSets field in meshBody(shape).
size_t uvSetCountOffset(const MeshShape& shape);

std::vector<uint8_t> textureBody(const std::string& fileName);

struct MaterialReference {
    int32_t textureID;
    int32_t value;
};
std::vector<uint8_t> materialBody(const std::vector<MaterialReference>& references);

void putI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);

} // namespace tovnik::test
