#include "scene/nodes/Mesh.hpp"

#include "base/ByteReader.hpp"
#include "base/Trace.hpp"
#include "gl/GLExtensions.hpp"
#include "scene/nodes/Material.hpp"

#include <GL/glext.h>

#include <bit>
#include <cstdio>
#include <limits>

namespace tovnik {
namespace {

// The arrays of a body are copied as they lie: little-endian values on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

constexpr int kCorners = qiv::kIndicesPerFace;
constexpr size_t kFloatBytes = 4;
constexpr size_t kVec3Bytes = 3 * kFloatBytes;
constexpr int kUVFloatsPerCorner = 2;
// Larger than any element count a body can hold; keeps the count products far from overflow.
constexpr int64_t kCountLimit = int64_t{1} << 40;

// a x b for counts read from a body, or -1 (which no array accepts) when a factor is negative or
// the product is beyond any body.
int64_t countOf(int64_t a, int64_t b)
{
    if (a < 0 || b < 0 || (b != 0 && a > kCountLimit / b)) {
        return -1;
    }
    return a * b;
}

// True when the rest of the body holds count elements of elementBytes each; otherwise (and for a
// count of -1) fails the reader.
bool fits(ByteReader& reader, int64_t count, size_t elementBytes)
{
    if (count < 0 || static_cast<uint64_t>(count) > reader.remaining() / elementBytes) {
        reader.has(std::numeric_limits<size_t>::max());
        return false;
    }
    return true;
}

// Reads count elements, allocating only once the body is known to hold them.
template <typename T>
bool readArray(ByteReader& reader, int64_t count, size_t elementBytes, std::vector<T>& out)
{
    if (!fits(reader, count, elementBytes)) {
        return false;
    }
    if (count == 0) {
        out.clear();
        return true;
    }
    out.resize(static_cast<size_t>(count) * elementBytes / sizeof(T));
    return reader.bytes(out.data(), static_cast<size_t>(count) * elementBytes);
}

bool readVec3s(ByteReader& reader, int64_t count, std::vector<Vec3>& out)
{
    static_assert(sizeof(Vec3) == kVec3Bytes);
    return readArray(reader, count, kVec3Bytes, out);
}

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

bool Mesh::read(const uint8_t* body, size_t size)
{
    ByteReader reader(body, size);
    numVertices = reader.i32();
    trace("vertices: %i\n", numVertices);
    readVec3s(reader, numVertices, positions);

    numFaces = reader.i32();
    readArray(reader, countOf(numFaces, kCorners), sizeof(int32_t), faceIndices);

    numUVSets = reader.i32();
    readArray(reader, countOf(countOf(numUVSets, numFaces), qiv::kUVFloatsPerFace), kFloatBytes, uvs);

    readVec3s(reader, countOf(numFaces, kCorners), cornerNormals);
    const int64_t faceVectorFloats = countOf(numFaces, qiv::kFaceVectorFloatsPerFace); // not used
    if (fits(reader, faceVectorFloats, kFloatBytes)) {
        reader.skip(static_cast<size_t>(faceVectorFloats) * kFloatBytes);
    }

    numGroups = reader.i32();
    readArray(reader, numGroups, sizeof(int32_t), groupEnds);
    readArray(reader, numGroups, sizeof(int32_t), groupMaterialIDs);
    groupMaterials.assign(groupMaterialIDs.size(), nullptr);

    return reader.ok() && consistent();
}

bool Mesh::consistent() const
{
    for (const int32_t index : faceIndices) {
        if (index < 0 || index >= numVertices) {
            return false;
        }
    }
    for (int32_t g = 0; g < numGroups; ++g) {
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
    const size_t secondSet = size_t(numFaces) * qiv::kUVFloatsPerFace;
    int32_t start = 0;
    for (int32_t g = 0; g < numGroups; ++g) {
        const int32_t end = g == numGroups - 1 ? groupEnds[g] + 1 : groupEnds[g];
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
