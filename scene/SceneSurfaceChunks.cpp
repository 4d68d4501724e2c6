// PLACEHOLDER owned by the surface branch, which replaces this file with the MESH, MATERIAL and
// TEXTURE readers. Until then those chunks create no node.
#include "scene/Scene.hpp"

namespace tovnik {

void Scene::readChunkMesh(const qiv::ChunkHeader&, const uint8_t*) {}
void Scene::readChunkMaterial(const qiv::ChunkHeader&, const uint8_t*) {}
void Scene::readChunkTexture(const qiv::ChunkHeader&, const uint8_t*) {}

} // namespace tovnik
