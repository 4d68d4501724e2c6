#include "tools/scenes/QivEmitter.hpp"

#include "scene/ChunkFormat.hpp"

#include <cmath>
#include <cstring>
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

constexpr float kCameraFieldOfView = 0.950021505f;
constexpr float kUntexturedGrey = 0.5f;
constexpr int32_t kTextureReferenceValue = 1;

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

class Bytes {
public:
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void vec(const Vec& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void text(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }

    std::vector<uint8_t> data;
};

class Writer {
public:
    void chunk(uint32_t type, uint32_t id, const std::string& name, const Bytes& body)
    {
        file_.u32(type);
        file_.u32(id);
        file_.u32(static_cast<uint32_t>(body.data.size()));
        std::string field = name.substr(0, qiv::kMaxNameLength);
        file_.text(field);
        file_.zeros(qiv::kNameFieldSize - field.size());
        file_.data.insert(file_.data.end(), body.data.begin(), body.data.end());
    }
    std::vector<uint8_t> finish() { return std::move(file_.data); }
    Writer()
    {
        file_.u32(qiv::kMagic);
        file_.u32(qiv::kHeaderWord);
    }

private:
    Bytes file_;
};

std::string identifierOf(const std::string& file)
{
    std::string id = file;
    for (char& c : id) {
        c = c == '.' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return id;
}

Bytes transformBody(const Vec& t, const Vec& r, const Vec& s, const Vec& pivot)
{
    Bytes b;
    b.vec(t);
    b.vec(r);
    b.vec(s);
    b.vec(pivot);
    b.vec(pivot);
    return b;
}

Bytes meshBody(const MeshDef& mesh, const std::map<std::string, uint32_t>& materialIds)
{
    Bytes b;
    b.i32(static_cast<int32_t>(mesh.positions.size()));
    for (const Vec& p : mesh.positions) {
        b.vec(p);
    }
    b.i32(static_cast<int32_t>(mesh.faces.size()));
    for (const auto& face : mesh.faces) {
        for (int32_t index : face) {
            b.i32(index);
        }
    }
    b.i32(1); // one uv set
    for (float v : mesh.uvs) {
        b.f32(v);
    }
    for (float v : mesh.normals) {
        b.f32(v);
    }
    // Face vectors: the face normal (the show does not read them).
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        b.f32(mesh.normals[f * 9]);
        b.f32(mesh.normals[f * 9 + 1]);
        b.f32(mesh.normals[f * 9 + 2]);
    }
    b.i32(static_cast<int32_t>(mesh.groups.size()));
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        // Every group but the last names the first face after it; the last names its own last face.
        const int end = mesh.groups[g].faceEnd;
        b.i32(g + 1 == mesh.groups.size() ? end - 1 : end);
    }
    for (const MeshGroup& group : mesh.groups) {
        b.u32(materialIds.at(group.material));
    }
    return b;
}

Bytes infoBody(const SceneModel& model)
{
    Bytes b;
    std::string text = "tovnik scene builder\nscene: " + model.name + "\nscene time: 30 units per second\n";
    if (!model.info.empty()) {
        text += model.info + "\n";
    }
    text = text.substr(0, qiv::kInfoBodySize - 1);
    b.text(text);
    b.zeros(qiv::kInfoBodySize - text.size());
    return b;
}

} // namespace

std::vector<uint8_t> emitQiv(const SceneModel& model)
{
    std::map<std::string, uint32_t> ids;
    auto number = [&](uint32_t base, const auto& list) {
        uint32_t next = base;
        for (const auto& def : list) {
            ids[def.name] = ++next;
        }
    };
    number(kTextureIds, model.textures);
    number(kMaterialIds, model.materials);
    number(kLightIds, model.lights);
    number(kMeshIds, model.meshes);
    number(kCurveIds, model.curves);
    // The standard views' transforms come first, then the source's transforms.
    uint32_t nextTransform = kTransformIds;
    uint32_t nextCamera = kCameraIds;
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

    Writer out;
    out.chunk(qiv::kChunkInfo, 0, "DEFAULTINFO", infoBody(model));
    for (const TextureDef& t : model.textures) {
        Bytes b;
        b.i32(static_cast<int32_t>(t.file.size()));
        b.text(t.file);
        const std::string identifier = identifierOf(t.file);
        b.i32(static_cast<int32_t>(identifier.size()));
        b.text(identifier);
        b.zeros(qiv::kTextureTrailerSize);
        out.chunk(qiv::kChunkTexture, ids[t.name], t.name, b);
    }
    if (!model.audio.empty()) {
        Bytes b;
        b.i32(0);
        b.i32(static_cast<int32_t>(model.audio.size()));
        b.text(model.audio);
        const std::string identifier = identifierOf(model.audio);
        b.i32(static_cast<int32_t>(identifier.size()));
        b.text(identifier);
        out.chunk(qiv::kChunkAudio, 0, "audio", b);
    }
    for (const MaterialDef& m : model.materials) {
        Bytes b;
        const float grey = m.texture.empty() ? kUntexturedGrey : 0.0f;
        for (float v : {grey, grey, grey, 0.0f}) {
            b.f32(v);
        }
        b.zeros(32); // the second and third colours
        b.i32(m.texture.empty() ? 0 : 1);
        if (!m.texture.empty()) {
            b.u32(ids[m.texture]);
            b.i32(kTextureReferenceValue);
        }
        out.chunk(qiv::kChunkMaterial, ids[m.name], m.name, b);
    }
    for (const LightDef& l : model.lights) {
        Bytes b;
        for (float v : l.colour) {
            b.f32(v);
        }
        out.chunk(qiv::kChunkLight, ids[l.name], l.name, b);
    }
    auto camera = [&](const std::string& name) {
        Bytes b;
        b.f32(kCameraFieldOfView);
        out.chunk(qiv::kChunkCamera, ids[name], name, b);
    };
    for (const StandardView& view : kStandardViews) {
        camera(view.camera);
    }
    for (const CameraDef& c : model.cameras) {
        camera(c.name);
    }
    std::map<std::string, uint32_t> materialIds;
    for (const MaterialDef& m : model.materials) {
        materialIds[m.name] = ids[m.name];
    }
    for (const MeshDef& m : model.meshes) {
        out.chunk(qiv::kChunkMesh, ids[m.name], m.name, meshBody(m, materialIds));
    }
    for (const StandardView& view : kStandardViews) {
        out.chunk(qiv::kChunkTransform, ids[view.transform], view.transform,
                  transformBody(view.translate, view.rotate, {1, 1, 1}, {}));
    }
    for (const TransformDef& t : model.transforms) {
        out.chunk(qiv::kChunkTransform, ids[t.name], t.name, transformBody(t.translate, t.rotate, t.scale, t.pivot));
    }
    for (const CurveDef& c : model.curves) {
        Bytes b;
        b.i32(c.preInfinity);
        b.i32(c.postInfinity);
        b.i32(static_cast<int32_t>(c.keys.size()));
        for (const KeyDef& k : c.keys) {
            b.f32(k.time);
            b.f32(k.value);
            b.i32(k.inType);
            b.i32(k.outType);
        }
        out.chunk(qiv::kChunkAnimCurve, ids[c.name], c.name, b);
    }
    {
        Bytes b;
        b.i32(static_cast<int32_t>(model.curves.size()));
        for (const CurveDef& c : model.curves) {
            b.u32(ids[c.name]);
            b.u32(ids[c.target]);
            b.u32(c.attribute);
        }
        out.chunk(qiv::kChunkConnections, 0, "DEFAULTKONNECT", b);
    }
    {
        // One record per transform that has children, in transform order; children in the order
        // transforms, meshes, lights, cameras, each as declared.
        std::vector<std::pair<std::string, std::vector<std::string>>> records;
        auto childrenOf = [&](const std::string& parent) {
            std::vector<std::string> children;
            for (const TransformDef& t : model.transforms) {
                if (t.parent == parent) {
                    children.push_back(t.name);
                }
            }
            for (const MeshDef& m : model.meshes) {
                if (m.parent == parent) {
                    children.push_back(m.name);
                }
            }
            for (const LightDef& l : model.lights) {
                if (l.parent == parent) {
                    children.push_back(l.name);
                }
            }
            for (const CameraDef& c : model.cameras) {
                if (c.parent == parent) {
                    children.push_back(c.name);
                }
            }
            return children;
        };
        for (const StandardView& view : kStandardViews) {
            records.push_back({view.transform, {view.camera}});
        }
        for (const TransformDef& t : model.transforms) {
            std::vector<std::string> children = childrenOf(t.name);
            if (!children.empty()) {
                records.push_back({t.name, std::move(children)});
            }
        }
        Bytes b;
        b.u32(static_cast<uint32_t>(records.size()));
        for (const auto& [parent, children] : records) {
            b.u32(ids[parent]);
            b.u32(static_cast<uint32_t>(children.size()));
            for (const std::string& child : children) {
                b.u32(ids[child]);
            }
        }
        out.chunk(qiv::kChunkHierarchy, 0, "DEFAULTHIERARCHY", b);
    }
    return out.finish();
}

} // namespace tovnik::scenebuild
