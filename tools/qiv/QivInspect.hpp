#pragma once
// What tovnik-qiv prints about a scene: the dump summary (node counts, the hierarchy, every curve's
// keys and connections) and the eval lines (every curve's value and every transform's world matrix
// at given scene times). Numbers are printed with %.9g so that they survive a round trip.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tovnik {

class Scene;

namespace qiv {

// Loads argument into scene with the show's loader: "@NAME" names an entry of the embedded data
// image, anything else a file on disk. Returns the loader's result code; a file that cannot be read
// gives Scene::kLoadNotExtracted, and unreadable (when given) says why.
uint32_t loadSceneArgument(Scene& scene, const std::string& argument, std::string* unreadable = nullptr);

void printSummary(Scene& scene, std::FILE* out);

// For each time: scene time = time, one update with step 0, then "curve <index> <nodeID> <value>"
// per curve and "transform <index> <nodeID>" with the 16 world-matrix floats per transform.
void printEvaluation(Scene& scene, const std::vector<float>& times, std::FILE* out);

// The name of a nodeType ("transform", "mesh", ...).
const char* nodeTypeName(uint32_t nodeType);

// The name of a KURVEKONNECT attribute code ("translate.x", ..., "color.b"), or "unknown".
const char* attributeName(uint32_t code);

} // namespace qiv
} // namespace tovnik
