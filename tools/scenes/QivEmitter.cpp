/*
 * Converts a SceneModel into a qiv::SceneDesc and passes it to qiv::writeScene. Identifiers come
 * first: one map from name to identifier, each kind numbered upwards from its own base in
 * declaration order, the four standard views ahead of the model's transforms and cameras. The
 * description is then filled kind by kind, with every reference by name (group materials, material
 * textures, parents, curve targets, skin joints) resolved through that map; names are its only
 * key, so two nodes sharing a name get the identifier given last, and an undeclared name reads as
 * 0.
 */
#include "tools/scenes/QivEmitter.hpp"

#include "tools/qiv/QivWriter.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace tovnik::scenebuild {

namespace {

// Identifier bases, one per kind of node, so a dump shows what an identifier names.
constexpr uint32_t kTextureIds = 0x1000;
constexpr uint32_t kMaterialIds = 0x2000;
constexpr uint32_t kLightIds = 0x3000;
constexpr uint32_t kCameraIds = 0x4000;
constexpr uint32_t kMeshIds = 0x5000;
constexpr uint32_t kTransformIds = 0x6000;
constexpr uint32_t kCurveIds = 0x7000;
constexpr uint32_t kJointIds = 0x8000;

// Material colour chosen by whether the material names a texture: black when it does, mid grey
// when it does not.
constexpr std::array<float, 4> kTexturedColour = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr std::array<float, 4> kUntexturedColour = {0.5f, 0.5f, 0.5f, 0.0f};

struct StandardView {
    const char* transform;
    const char* camera;
    Vec translate;
    Vec rotate; // radians
};

constexpr StandardView kStandardViews[] = {
    {"persp", "perspShape", {28.0f, 21.0f, 28.0f}, {-0.4869f, 0.7854f, 0.0f}},
    {"top", "topShape", {0.0f, 100.0f, 0.0f}, {-1.5708f, 0.0f, 0.0f}},
    {"front", "frontShape", {0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f}},
    {"side", "sideShape", {100.0f, 0.0f, 0.0f}, {0.0f, 1.5708f, 0.0f}},
};

Vec3 vec3(const Vec& v) { return {v.x, v.y, v.z}; }

std::string infoText(const SceneModel& model)
{
    // The model's info, when present, follows on its own line; the result is cut one byte short of
    // the INFO body.
    std::string text = "tovnik scene builder\nscene: " + model.name + "\nscene time: 30 units per second\n";
    if (!model.info.empty()) {
        text += model.info + "\n";
    }
    return text.substr(0, qiv::kInfoBodySize - 1); // always NUL-terminated
}

} // namespace

std::vector<uint8_t> emitQiv(const SceneModel& model)
{
    std::map<std::string, uint32_t> ids;
    // next starts afresh on each call, so every kind counts from its own base, the first one
    // taking base + 1.
    auto number = [&](uint32_t base, const auto& list) {
        uint32_t next = base;
        for (const auto& def : list) {
            ids[def.name] = ++next;
        }
    };
    // Example: the first texture gets 0x1001 and the second 0x1002; the order of these calls
    // matters only when names collide.
    number(kTextureIds, model.textures);
    number(kMaterialIds, model.materials);
    number(kLightIds, model.lights);
    number(kMeshIds, model.meshes);
    number(kCurveIds, model.curves);
    number(kJointIds, model.joints);
    // The standard views' transforms come first, then the source's transforms.
    uint32_t nextTransform = kTransformIds;
    uint32_t nextCamera = kCameraIds;
    // With four views, persp gets transform 0x6001 and camera 0x4001, so the model's first
    // transform and camera get 0x6005 and 0x4005.
    for (const StandardView& view : kStandardViews) {
        ids[view.transform] = ++nextTransform;
        ids[view.camera] = ++nextCamera;
    }
    for (const TransformDef& t : model.transforms) {
        ids[t.name] = ++nextTransform;
    }
    for (const CameraDef& c : model.cameras) {
        ids[c.name] = ++nextCamera;
    }

    qiv::SceneDesc scene;
    scene.infoText = infoText(model);
    for (const TextureDef& t : model.textures) {
        scene.textures.push_back({ids[t.name], t.name, t.file});
    }
    if (!model.audio.empty()) {
        scene.audios.push_back({model.audio});
    }
    for (const MaterialDef& m : model.materials) {
        qiv::MaterialDesc material;
        material.id = ids[m.name];
        material.name = m.name;
        material.color1 = m.texture.empty() ? kUntexturedColour : kTexturedColour;
        if (!m.texture.empty()) {
            material.textures.push_back({ids[m.texture], 1});
        }
        scene.materials.push_back(material);
    }
    for (const LightDef& l : model.lights) {
        scene.lights.push_back({ids[l.name], l.name, l.colour});
    }
    for (const StandardView& view : kStandardViews) {
        scene.cameras.push_back({ids[view.camera], view.camera});
    }
    for (const CameraDef& c : model.cameras) {
        scene.cameras.push_back({ids[c.name], c.name});
    }
    for (const MeshDef& m : model.meshes) {
        qiv::MeshDesc mesh;
        mesh.id = ids[m.name];
        mesh.name = m.name;
        for (const Vec& p : m.positions) {
            mesh.positions.push_back(vec3(p));
        }
        mesh.faces = m.faces;
        mesh.uvs = m.uvs;
        mesh.cornerNormals = m.normals;
        // Groups store where they end and addGroup takes a count: ends 12 and 20 give groups of 12
        // and 8 faces, and faces past the last end fall in no group.
        int first = 0;
        for (const MeshGroup& group : m.groups) {
            mesh.addGroup(group.faceEnd - first, ids[group.material]);
            first = group.faceEnd;
        }
        scene.meshes.push_back(std::move(mesh));
    }
    for (const StandardView& view : kStandardViews) {
        qiv::TransformDesc transform;
        transform.id = ids[view.transform];
        transform.name = view.transform;
        transform.translate = vec3(view.translate);
        transform.rotate = vec3(view.rotate);
        scene.transforms.push_back(transform);
        // Each standard camera hangs under its own view transform.
        scene.addChild(transform.id, ids[view.camera]);
    }
    for (const TransformDef& t : model.transforms) {
        // The one model pivot fills both pivot fields.
        scene.transforms.push_back(
            {ids[t.name], t.name, vec3(t.translate), vec3(t.rotate), vec3(t.scale), vec3(t.pivot), vec3(t.pivot)});
    }
    for (const JointDef& j : model.joints) {
        qiv::JointDesc joint;
        joint.id = ids[j.name];
        joint.name = j.name;
        joint.translate = vec3(j.translate);
        joint.rotate = vec3(j.rotate);
        scene.joints.push_back(joint);
    }
    for (const CurveDef& c : model.curves) {
        qiv::CurveDesc curve{ids[c.name], c.name, c.preInfinity, c.postInfinity, {}};
        for (const KeyDef& k : c.keys) {
            curve.keys.push_back({k.time, k.value, k.inType, k.outType});
        }
        scene.curves.push_back(std::move(curve));
        // Each curve is connected to its target's attribute as soon as it is added.
        scene.connect(ids[c.name], ids[c.target], c.attribute);
    }
    // One record per transform that has children, in transform order; children in the order
    // transforms, meshes, lights, cameras, each as declared.
    for (const TransformDef& parent : model.transforms) {
        const uint32_t parentId = ids[parent.name];
        for (const TransformDef& t : model.transforms) {
            if (t.parent == parent.name) {
                scene.addChild(parentId, ids[t.name]);
            }
        }
        for (const MeshDef& m : model.meshes) {
            if (m.parent == parent.name) {
                scene.addChild(parentId, ids[m.name]);
            }
        }
        for (const LightDef& l : model.lights) {
            if (l.parent == parent.name) {
                scene.addChild(parentId, ids[l.name]);
            }
        }
        for (const CameraDef& c : model.cameras) {
            if (c.parent == parent.name) {
                scene.addChild(parentId, ids[c.name]);
            }
        }
    }
    // Joint parenting follows the transforms' records, in joint order; a joint whose parent name
    // matches no joint gets no record here.
    for (const JointDef& parent : model.joints) {
        for (const JointDef& j : model.joints) {
            if (j.parent == parent.name) {
                scene.addChild(ids[parent.name], ids[j.name]);
            }
        }
    }
    for (const SkinDef& s : model.skins) {
        qiv::SkinDesc skin;
        // The skin and each influence refer to mesh and joints by name, translated here to
        // identifiers.
        skin.meshID = ids[s.mesh];
        for (const std::vector<Influence>& influences : s.vertices) {
            std::vector<qiv::Influence>& written = skin.vertices.emplace_back();
            for (const Influence& influence : influences) {
                written.push_back({ids[influence.joint], influence.weight});
            }
        }
        scene.skins.push_back(std::move(skin));
    }
    return qiv::writeScene(scene);
}

// byName returns the first def with that name. Groups whose material is unknown or untextured, and
// textures not found, are skipped; files are compared by path, so two texture nodes naming one
// file yield it once.
std::vector<std::string> texturesInDrawOrder(const SceneModel& model)
{
    auto byName = [](const auto& list, const std::string& name) {
        return std::find_if(list.begin(), list.end(), [&name](const auto& def) { return def.name == name; });
    };
    std::vector<std::string> files;
    for (const MeshDef& mesh : model.meshes) {
        for (const MeshGroup& group : mesh.groups) {
            const auto material = byName(model.materials, group.material);
            if (material == model.materials.end() || material->texture.empty()) {
                continue;
            }
            const auto texture = byName(model.textures, material->texture);
            if (texture != model.textures.end() &&
                std::find(files.begin(), files.end(), texture->file) == files.end()) {
                files.push_back(texture->file);
            }
        }
    }
    return files;
}

} // namespace tovnik::scenebuild
