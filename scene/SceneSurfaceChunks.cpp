// The chunk readers of the surface nodes: MESH, TEXTURE and MATERIAL. Texture references of a
// material resolve when its chunk is read, so TEXTURE chunks come before the MATERIAL chunks that
// name them.
#include "scene/Scene.hpp"

#include "base/ByteReader.hpp"

#include <algorithm>
#include <string>

namespace tovnik {

bool Scene::readChunkMesh(const qiv::ChunkHeader& header, const uint8_t* body)
{
    Mesh mesh;
    mesh.nodeID = header.id;
    mesh.name = header.name;
    if (!mesh.read(body, header.size)) {
        return false;
    }
    meshes.push_back(mesh);
    return true;
}

bool Scene::readChunkTexture(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    const int32_t nameLength = reader.i32();
    if (nameLength < 0 || !reader.has(static_cast<size_t>(nameLength))) {
        return false;
    }
    // The name ends at its length, at a NUL, or after 511 bytes, whichever comes first.
    const auto* name = reinterpret_cast<const char*>(reader.current());
    const size_t kept = std::min(static_cast<size_t>(nameLength), qiv::kMaxTextureNameLength);
    const std::string fileName(name, std::find(name, name + kept, '\0'));

    Texture texture;
    texture.setFileName(fileName);
    texture.content = textures_;
    texture.nodeID = header.id;
    texture.name = header.name;
    textures.push_back(texture);
    return true;
}

bool Scene::readChunkMaterial(const qiv::ChunkHeader& header, const uint8_t* body)
{
    ByteReader reader(body, header.size);
    Material material;
    material.nodeID = header.id;
    material.name = header.name;
    for (auto* color : {&material.color1, &material.color2, &material.color3}) {
        for (float& component : *color) {
            component = reader.f32();
        }
    }
    material.numTextures = reader.i32();
    if (!reader.ok()) {
        return false;
    }
    const int32_t references = std::clamp(material.numTextures, 0, Material::kTextureSlots);
    for (int32_t slot = 0; slot < references; ++slot) {
        const uint32_t textureID = reader.u32();
        const int32_t value = reader.i32();
        if (!reader.ok()) {
            break;
        }
        Node* node = findNodeById(textureID);
        if (node != nullptr && node->nodeType == qiv::kNodeTypeTexture) {
            material.setTexture(slot, static_cast<Texture*>(node), value);
        }
    }
    materials.push_back(material);
    return reader.ok();
}

} // namespace tovnik
