#include "tools/qiv/QivInspect.hpp"

#include "archive/EmbeddedImages.hpp"
#include "base/PrintableText.hpp"
#include "base/WholeFile.hpp"
#include "scene/Scene.hpp"

namespace tovnik::qiv {
namespace {

constexpr const char* kAttributeNames[] = {"translate.x", "translate.y", "translate.z", "rotate.x", "rotate.y",
                                           "rotate.z",    "scale.x",     "scale.y",     "scale.z",  "visibility"};
constexpr const char* kColorNames[] = {"color.r", "color.g", "color.b"};

void printNodeLine(const DagNode& node, int depth, std::FILE* out)
{
    std::fprintf(out, "%*s%s %u \"%s\"%s\n", 2 * (depth + 1), "", nodeTypeName(node.nodeType), node.nodeID,
                 printable(node.name).c_str(), node.isVisible() ? "" : " hidden");
}

void printTree(const DagNode& node, int depth, std::FILE* out)
{
    printNodeLine(node, depth, out);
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
            if (node.curves[i] == &curve) {
                std::fprintf(out, "    -> %s %u \"%s\" %s\n", nodeTypeName(node.nodeType), node.nodeID,
                             printable(node.name).c_str(), kAttributeNames[i]);
            }
        }
    }
}

} // namespace

uint32_t loadSceneArgument(Scene& scene, const std::string& argument, std::string* unreadable)
{
    if (!argument.empty() && argument[0] == '@') {
        return scene.load(dataImage(), argument.c_str() + 1);
    }
    std::string reason;
    const std::optional<std::vector<uint8_t>> bytes = readWholeFile(argument, reason);
    if (!bytes) {
        if (unreadable != nullptr) {
            *unreadable = reason;
        }
        return Scene::kLoadNotExtracted;
    }
    return scene.loadFromMemory(bytes->data(), bytes->size());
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
    printRoots(scene.transforms, out);
    printRoots(scene.joints, out);
    printRoots(scene.meshes, out);
    printRoots(scene.lights, out);
    printRoots(scene.cameras, out);

    std::fprintf(out, "curves:\n");
    for (size_t i = 0; i < scene.animKurves.size(); ++i) {
        const AnimCurve& curve = scene.animKurves[i];
        std::fprintf(out, "  curve %zu %u \"%s\" pre %d post %d keys %zu\n", i, curve.nodeID,
                     printable(curve.name).c_str(), curve.preInfinity, curve.postInfinity, curve.keys.size());
        for (const Key& key : curve.keys) {
            std::fprintf(out, "    key %.9g %.9g in %d out %d\n", key.time, key.value, key.inType, key.outType);
        }
        printCurveTargets(scene.transforms, curve, out);
        printCurveTargets(scene.joints, curve, out);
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
    if (code >= kAttrTranslateX && code <= kAttrVisibility && (code - kAttrTranslateX) % kAttrCodeStep == 0) {
        return kAttributeNames[(code - kAttrTranslateX) / kAttrCodeStep];
    }
    if (code >= kAttrColorRed && code <= kAttrColorBlue && (code - kAttrColorRed) % kAttrCodeStep == 0) {
        return kColorNames[(code - kAttrColorRed) / kAttrCodeStep];
    }
    return "unknown";
}

} // namespace tovnik::qiv
