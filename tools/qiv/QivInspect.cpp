/*
 * Turns a loaded Scene into the text the inspection tool prints. loadSceneArgument fills the scene
 * from a data entry or a disk file. describeLoadFailure turns the result code, and for damaged
 * files the scene's skipped records, into sentences. printSummary walks counts, root hierarchies,
 * then each curve with its keys and the attributes pointing at it. printEvaluation sets the
 * scene's time for each requested time and changes the scene it is given.
 */
#include "tools/qiv/QivInspect.hpp"

#include "base/PrintableText.hpp"
#include "base/WholeFile.hpp"
#include "scene/Scene.hpp"

#include <string>

namespace tovnik::qiv {
namespace {

// A curve slot index in printCurveTargets and an attribute code's step index in attributeName both
// index this table, so its order is the slot and code order.
constexpr const char* kAttributeNames[] = {"translate.x", "translate.y", "translate.z", "rotate.x", "rotate.y",
                                           "rotate.z",    "scale.x",     "scale.y",     "scale.z",  "visibility"};
constexpr const char* kColorNames[] = {"color.r", "color.g", "color.b"};

// A chunk name as it may be printed: control bytes and bytes beyond ASCII written as \xNN.
std::string printableName(const char* name)
{
    std::string out;
    for (const char* c = name; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Quotes and backslashes are escaped too, because names are printed inside double quotes;
        // byte 0x01 becomes "\x01", which fits the 8-byte buffer with its terminator.
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += *c;
        }
    }
    return out;
}

void printNodeLine(const DagNode& node, int depth, std::FILE* out)
{
    // "%*s" with an empty string pads 2 * (depth + 1) spaces, so a root is indented 2 and its
    // children 4.
    std::fprintf(out, "%*s%s %u \"%s\"%s\n", 2 * (depth + 1), "", nodeTypeName(node.nodeType), node.nodeID,
                 printable(node.name).c_str(), node.isVisible() ? "" : " hidden");
}

void printTree(const DagNode& node, int depth, std::FILE* out)
{
    printNodeLine(node, depth, out);
    // The node at kMaxDepth is still printed, but its children are not, which bounds the
    // recursion.
    if (depth >= DagNode::kMaxDepth) {
        return;
    }
    for (const DagNode* child : node.children) {
        printTree(*child, depth + 1, out);
    }
}

template <typename NodeType>
void printRoots(const std::deque<NodeType>& nodes, std::FILE* out)
{
    for (const NodeType& node : nodes) {
        // Only parentless nodes start a tree; every other node is reached through its root and
        // printed there, not again at top level.
        if (node.getParent() == nullptr) {
            printTree(node, 0, out);
        }
    }
}

// Every attribute of a transform, joint or light that curve drives.
template <typename NodeType>
void printCurveTargets(const std::deque<NodeType>& nodes, const AnimCurve& curve, std::FILE* out)
{
    for (const NodeType& node : nodes) {
        for (int i = 0; i < kTransformCurveCount; ++i) {
            // Matching is by pointer identity, not name or ID, and a curve that drives several
            // slots of one node prints one line per slot.
            if (node.curves[i] == &curve) {
                std::fprintf(out, "    -> %s %u \"%s\" %s\n", nodeTypeName(node.nodeType), node.nodeID,
                             printable(node.name).c_str(), kAttributeNames[i]);
            }
        }
    }
}

} // namespace

// '@' selects a data entry; an empty argument goes to the disk branch.
uint32_t loadSceneArgument(Scene& scene, ContentSource& data, const std::string& argument, std::string* unreadable)
{
    if (!argument.empty() && argument[0] == '@') {
        std::string name = argument.substr(1);
        // ".qiv" is added only when the name has no dot anywhere, so "@intro" loads "intro.qiv"
        // and a name that already has a dot loads as given.
        if (name.find('.') == std::string::npos) {
            name += ".qiv";
        }
        return scene.load(data, name.c_str());
    }
    std::string reason;
    const std::optional<std::vector<uint8_t>> bytes = readWholeFile(argument, reason);
    if (!bytes) {
        if (unreadable != nullptr) {
            *unreadable = reason;
        }
        // A file that cannot be read reports the same code as a missing entry; only the reason
        // string tells the two apart, and on success unreadable is left untouched.
        return Scene::kLoadNotExtracted;
    }
    return scene.loadFromMemory(bytes->data(), bytes->size(), &data);
}

std::vector<std::string> describeLoadFailure(const Scene& scene, uint32_t result)
{
    char code[16];
    // The code is shown as eight hex digits and ends each single-line reason.
    std::snprintf(code, sizeof code, "0x%08X", result);
    switch (result) {
    case Scene::kLoadOk: return {};
    case Scene::kLoadNotExtracted: return {std::string("no such entry, or it does not extract whole (") + code + ")"};
    case Scene::kLoadWrongMagic:
        return {std::string("not a scene file: it does not begin with \"AQIV\" (") + code + ")"};
    // Only a damaged load falls through to list the scene's skipped records, one line each, in the
    // order skipped() gives them.
    case Scene::kLoadDamaged: break;
    default: return {std::string("cannot load (") + code + ")"};
    }
    std::vector<std::string> lines;
    for (const Scene::Skipped& skipped : scene.skipped()) {
        const qiv::ChunkHeader& chunk = skipped.header;
        // snprintf cuts any line longer than 255 characters rather than overflowing; chunk names
        // are escaped before they are placed in it.
        char line[256];
        switch (skipped.why) {
        case Scene::Skipped::Why::FileHeaderCut:
            std::snprintf(line, sizeof line, "damaged: the file ends inside its %zu-byte header (%zu bytes)",
                          kFileHeaderSize, skipped.bytesLeft);
            break;
        case Scene::Skipped::Why::ChunkHeaderCut:
            std::snprintf(line, sizeof line,
                          "damaged: the file ends inside the header of the chunk at byte %zu (%zu of %zu bytes)",
                          skipped.offset, skipped.bytesLeft, kChunkHeaderSize);
            break;
        case Scene::Skipped::Why::BodyCut:
            std::snprintf(line, sizeof line,
                          "damaged: the chunk at byte %zu (%s \"%s\") declares %u body bytes, but the file ends %zu "
                          "bytes after its header; it and anything after it are skipped",
                          skipped.offset, chunkTypeName(chunk.type), printableName(chunk.name).c_str(), chunk.size,
                          skipped.bytesLeft - kChunkHeaderSize);
            break;
        case Scene::Skipped::Why::BodyRefused:
            std::snprintf(line, sizeof line,
                          "damaged: the body of the chunk at byte %zu (%s \"%s\", %u bytes) does not hold what a %s "
                          "needs; it is skipped",
                          skipped.offset, chunkTypeName(chunk.type), printableName(chunk.name).c_str(), chunk.size,
                          chunkTypeName(chunk.type));
            break;
        case Scene::Skipped::Why::UnknownType:
            std::snprintf(line, sizeof line, "damaged: the chunk at byte %zu has an unknown type 0x%08X; it is skipped",
                          skipped.offset, chunk.type);
            break;
        }
        lines.emplace_back(line);
    }
    return lines;
}

void printSummary(Scene& scene, std::FILE* out)
{
    std::fprintf(out,
                 "counts: mesh %zu skins %zu animkurve %zu joint %zu transform %zu camera %zu light %zu "
                 "material %zu texture %zu audio %zu\n",
                 scene.meshes.size(), scene.skins.size(), scene.animKurves.size(), scene.joints.size(),
                 scene.transforms.size(), scene.cameras.size(), scene.lights.size(), scene.materials.size(),
                 scene.textures.size(), scene.audios.size());

    std::fprintf(out, "hierarchy:\n");
    // Roots are printed per node kind in this fixed order, each kind's trees in container order.
    printRoots(scene.transforms, out);
    printRoots(scene.joints, out);
    printRoots(scene.meshes, out);
    printRoots(scene.lights, out);
    printRoots(scene.cameras, out);

    std::fprintf(out, "curves:\n");
    // A curve's printed index is its position in animKurves, the same index the eval lines use.
    for (size_t i = 0; i < scene.animKurves.size(); ++i) {
        const AnimCurve& curve = scene.animKurves[i];
        std::fprintf(out, "  curve %zu %u \"%s\" pre %d post %d keys %zu\n", i, curve.nodeID,
                     printable(curve.name).c_str(), curve.preInfinity, curve.postInfinity, curve.keys.size());
        for (const Key& key : curve.keys) {
            std::fprintf(out, "    key %.9g %.9g in %d out %d\n", key.time, key.value, key.inType, key.outType);
        }
        printCurveTargets(scene.transforms, curve, out);
        printCurveTargets(scene.joints, curve, out);
        // Light colour curves sit apart from the transform slots, so they are matched here against
        // kColorNames instead.
        for (const Light& light : scene.lights) {
            for (int c = 0; c < 3; ++c) {
                if (light.colorCurves[c] == &curve) {
                    std::fprintf(out, "    -> light %u \"%s\" %s\n", light.nodeID, printable(light.name).c_str(),
                                 kColorNames[c]);
                }
            }
        }
    }
}

void printEvaluation(Scene& scene, const std::vector<float>& times, std::FILE* out)
{
    for (float t : times) {
        // Curve lines come before transform lines for each time, and the scene keeps the last time
        // given once the loop ends.
        scene.time = t;
        scene.update(0.0f);
        for (size_t i = 0; i < scene.animKurves.size(); ++i) {
            std::fprintf(out, "curve %zu %u %.9g\n", i, scene.animKurves[i].nodeID, scene.animKurves[i].value);
        }
        for (size_t i = 0; i < scene.transforms.size(); ++i) {
            const Transform& transform = scene.transforms[i];
            std::fprintf(out, "transform %zu %u", i, transform.nodeID);
            for (float element : transform.world.m) {
                std::fprintf(out, " %.9g", element);
            }
            std::fprintf(out, "\n");
        }
    }
}

const char* chunkTypeName(uint32_t type)
{
    switch (type) {
    case kChunkTransform: return "TRANSFORM";
    case kChunkJoint: return "joint";
    case kChunkMesh: return "MESH";
    case kChunkLight: return "LIGHT";
    case kChunkCamera: return "CAMERA";
    case kChunkAnimCurve: return "ANIMKURVE";
    case kChunkSkin: return "SKIN";
    case kChunkMaterial: return "MATERIAL";
    case kChunkHierarchy: return "hierarchy";
    case kChunkInfo: return "INFO";
    case kChunkTexture: return "TEXTURE";
    case kChunkConnections: return "KURVEKONNECT";
    case kChunkAudio: return "AUDIO";
    default: return "unknown";
    }
}

const char* nodeTypeName(uint32_t nodeType)
{
    switch (nodeType) {
    case kNodeTypeCamera: return "camera";
    case kNodeTypeLight: return "light";
    case kNodeTypeJoint: return "joint";
    case kNodeTypeTransform: return "transform";
    case kNodeTypeMesh: return "mesh";
    case kNodeTypeMaterial: return "material";
    case kNodeTypeTexture: return "texture";
    case kNodeTypeAnimCurve: return "animcurve";
    case kNodeTypeDagNode: return "dagnode";
    default: return "node";
    }
}

const char* attributeName(uint32_t code)
{
    // Codes are spaced kAttrCodeStep apart, so kAttrTranslateX + 3 * kAttrCodeStep gives index 3,
    // "rotate.x". A code between steps or outside both ranges gives "unknown".
    if (code >= kAttrTranslateX && code <= kAttrVisibility && (code - kAttrTranslateX) % kAttrCodeStep == 0) {
        return kAttributeNames[(code - kAttrTranslateX) / kAttrCodeStep];
    }
    if (code >= kAttrColorRed && code <= kAttrColorBlue && (code - kAttrColorRed) % kAttrCodeStep == 0) {
        return kColorNames[(code - kAttrColorRed) / kAttrCodeStep];
    }
    return "unknown";
}

} // namespace tovnik::qiv
