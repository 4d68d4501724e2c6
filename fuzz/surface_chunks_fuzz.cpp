// Arbitrary bodies through the MESH, TEXTURE and MATERIAL chunk readers. The first byte chooses
// the reader, the rest is the body. A mesh that is made must keep every index the drawing follows
// inside its arrays; the readers themselves must never read past the body.
#include "scene/Scene.hpp"

#include <cstdlib>
#include <vector>

namespace {

using namespace tovnik;

enum Reader : uint8_t { kMesh, kTexture, kMaterial, kReaderCount };

constexpr uint32_t kKnownTextureID = 1;

qiv::ChunkHeader headerFor(uint32_t type, uint32_t id, size_t size)
{
    qiv::ChunkHeader header;
    header.type = type;
    header.id = id;
    header.size = static_cast<uint32_t>(size);
    return header;
}

// The walk of Mesh::drawImmediate, checking instead of drawing.
void checkDrawable(const Mesh& mesh)
{
    const size_t faces = static_cast<size_t>(mesh.numFaces);
    if (mesh.faceIndices.size() != faces * 3 || mesh.cornerNormals.size() != faces * 3 ||
        mesh.uvs.size() != static_cast<size_t>(mesh.numUVSets) * faces * 6 ||
        mesh.groupEnds.size() != static_cast<size_t>(mesh.numGroups) ||
        mesh.groupMaterials.size() != static_cast<size_t>(mesh.numGroups)) {
        std::abort();
    }
    int64_t start = 0;
    for (int32_t g = 0; g < mesh.numGroups; ++g) {
        const int64_t end = int64_t{mesh.groupEnds[g]} + (g == mesh.numGroups - 1 ? 1 : 0);
        for (int64_t f = start; f < end; ++f) {
            if (f < 0 || f >= mesh.numFaces) {
                std::abort();
            }
            for (int c = 0; c < 3; ++c) {
                const int32_t index = mesh.faceIndices[static_cast<size_t>(f) * 3 + static_cast<size_t>(c)];
                if (index < 0 || static_cast<size_t>(index) >= mesh.positions.size()) {
                    std::abort();
                }
            }
        }
        start = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // Each reader gets a body of its own, so a read past its end is a read past an allocation.
    const std::vector<uint8_t> body(data + 1, data + size);
    const uint8_t* bodyBytes = body.empty() ? nullptr : body.data();
    Scene scene;
    switch (data[0] % kReaderCount) {
    case kMesh:
        scene.readChunkMesh(headerFor(qiv::kChunkMesh, 3, body.size()), bodyBytes);
        for (const Mesh& mesh : scene.meshes) {
            checkDrawable(mesh);
        }
        break;
    case kTexture: scene.readChunkTexture(headerFor(qiv::kChunkTexture, 2, body.size()), bodyBytes); break;
    default: {
        const uint8_t known[] = {4, 0, 0, 0, 'a', '.', 't', 'g'};
        scene.readChunkTexture(headerFor(qiv::kChunkTexture, kKnownTextureID, sizeof known), known);
        scene.readChunkMaterial(headerFor(qiv::kChunkMaterial, 5, body.size()), bodyBytes);
        break;
    }
    }
    return 0;
}
