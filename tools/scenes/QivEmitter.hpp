#pragma once
// Turns a scene model into the bytes of a .qiv file through the scene writer, in the chunk order
// the show's files have: INFO "DEFAULTINFO" (536 bytes), TEXTURE, AUDIO, MATERIAL, LIGHT, five
// CAMERA (perspShape, topShape, frontShape, sideShape, then the show camera), MESH, TRANSFORM,
// ANIMKURVE, one KURVEKONNECT, and the hierarchy "DEFAULTHIERARCHY" last. Node identifiers are
// given here, by kind and order, so the same model always gives the same bytes.
#include "tools/scenes/SceneModel.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tovnik::scenebuild {

std::vector<uint8_t> emitQiv(const SceneModel& model);

// The texture files the loaded scene's first draw loads, each once, in the order it loads them:
// the meshes in order, each mesh's groups in order, the texture of each group's material.
std::vector<std::string> texturesInDrawOrder(const SceneModel& model);

} // namespace tovnik::scenebuild
