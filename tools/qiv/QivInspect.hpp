#pragma once
// What tovnik-qiv prints about a scene: the dump summary (node counts, the hierarchy, every curve's
// keys and connections) and the eval lines (every curve's value and every transform's world matrix
// at given scene times). Numbers are printed with %.9g so that they survive a round trip.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tovnik {

class ContentSource;
class Scene;

namespace qiv {

// Loads argument into scene with the show's loader: "@NAME" names an entry of `data` (NAME or, when
// NAME has no extension, NAME.qiv), anything else a file on disk; textures load from `data`, which
// must outlive the scene. Returns the loader's result code; a file that cannot be read gives
// Scene::kLoadNotExtracted, and unreadable (when given) says why.
uint32_t loadSceneArgument(Scene& scene, ContentSource& data, const std::string& argument,
                           std::string* unreadable = nullptr);

// What went wrong, in words: why a load with `result` failed, or (for Scene::kLoadDamaged) one line
// per part of the file the loader skipped. Empty for a whole scene.
std::vector<std::string> describeLoadFailure(const Scene& scene, uint32_t result);

void printSummary(Scene& scene, std::FILE* out);

// For each time: scene time = time, one update with step 0, then "curve <index> <nodeID> <value>"
// per curve and "transform <index> <nodeID>" with the 16 world-matrix floats per transform.
void printEvaluation(Scene& scene, const std::vector<float>& times, std::FILE* out);

// The name of a chunk type ("TRANSFORM", "MESH", ...), or "unknown".
const char* chunkTypeName(uint32_t type);

// The name of a nodeType ("transform", "mesh", ...).
const char* nodeTypeName(uint32_t nodeType);

// The name of a KURVEKONNECT attribute code ("translate.x", ..., "color.b"), or "unknown".
const char* attributeName(uint32_t code);

} // namespace qiv
} // namespace tovnik
