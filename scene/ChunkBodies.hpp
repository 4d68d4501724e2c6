#pragma once
// The scene file's chunk bodies, each described once: one `describe(stream, body)` per chunk kind
// lists the body's fields in file order, and the same lines read a body (stream = BodyReader, the
// loader) and write one (stream = BodyWriter, the scene writer). `stream | field` reads or writes one
// value; the other operations say how a counted array is laid out and how a reader guards it.
//
// Reading never goes past the body: a BodyReader fails softly (zeros, a sticky flag) and allocates
// an array only once the body is known to hold it. The counts a body stores are kept as stored
// (storedCounts, in reading order), since the loader's trace lines print them even where the body
// turns out not to hold what they announce.
//
// Adding a chunk kind: a body struct here, its describe, its reader in scene/ChunkReaders.cpp with
// its row in the loader's dispatch table, and its place in the writer's writeScene.
#include "base/ByteReader.hpp"
#include "math/Vec3.hpp"
#include "scene/ChunkFormat.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tovnik::qiv {

// Arrays are copied as they lie: little-endian values on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// Bodies are the descriptions below; a writer describes a const one, a reader a mutable one.
template <typename Body, typename Kind>
concept BodyOf = std::same_as<std::remove_const_t<Body>, Kind>;

// Values stored as they lie in memory: one 32-bit word each, or a packed run of them.
template <typename T>
concept PlainValue = std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0 && alignof(T) == 4;

// What a record list does with a record the body cuts short: drop it, or keep what was read of it.
enum class CutRecord { Drop, Keep };

// Larger than any element count a body can hold; keeps count products far from overflow.
constexpr int64_t kCountLimit = int64_t{1} << 40;

// a x b for counts, or -1 (which no array accepts) when a factor is negative or the product is
// beyond any body.
constexpr int64_t countProduct(int64_t a, int64_t b)
{
    if (a < 0 || b < 0 || (b != 0 && a > kCountLimit / b)) {
        return -1;
    }
    return a * b;
}

// The archive identifier written beside a file name: upper case, '.' replaced by '_'.
inline std::string fileIdentifier(std::string_view fileName)
{
    std::string identifier(fileName);
    for (char& c : identifier) {
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return identifier;
}

class BodyReader {
public:
    BodyReader(const uint8_t* body, size_t size) : bytes_(body, size) {}

    bool ok() const { return bytes_.ok(); }
    // Every count read whole, as stored, in the order read.
    const std::vector<uint32_t>& storedCounts() const { return counts_; }

    BodyReader& operator|(uint32_t& value)
    {
        value = bytes_.u32();
        return *this;
    }
    BodyReader& operator|(int32_t& value)
    {
        value = bytes_.i32();
        return *this;
    }
    BodyReader& operator|(float& value)
    {
        value = bytes_.f32();
        return *this;
    }
    BodyReader& operator|(Vec3& v) { return *this | v.x | v.y | v.z; }
    BodyReader& operator|(std::array<float, 4>& color) { return *this | color[0] | color[1] | color[2] | color[3]; }

    // A stored count, then room for that many elements of at least elementBytes each; a negative
    // count or one the rest of the body cannot hold fails and leaves the array empty.
    template <typename T>
    void count(std::vector<T>& elements, size_t elementBytes)
    {
        const int32_t stored = bytes_.i32();
        noteCount(static_cast<uint32_t>(stored));
        size(elements, stored, elementBytes);
    }
    // A stored count, then that many values as they lie.
    template <PlainValue T>
    void array(std::vector<T>& values)
    {
        count(values, sizeof(T));
        copy(values);
    }
    // count values as they lie, the count known from earlier fields.
    template <PlainValue T>
    void values(std::vector<T>& values, int64_t count)
    {
        size(values, count, sizeof(T));
        copy(values);
    }
    // A stored count (CountType: int32_t, where a negative count means none, or uint32_t), then up to
    // `limit` records described by one(record); reading ends at the first record the body cuts short.
    template <typename CountType, typename T, typename Describe>
    void records(std::vector<T>& records, uint32_t limit, CutRecord cut, Describe one)
    {
        CountType stored{};
        *this | stored;
        noteCount(static_cast<uint32_t>(stored));
        uint32_t wanted = std::min(static_cast<uint32_t>(stored), limit);
        if constexpr (std::is_signed_v<CountType>) {
            wanted = stored < 0 ? 0u : wanted;
        }
        records.clear();
        for (uint32_t i = 0; i < wanted && ok(); ++i) {
            T record{};
            one(record);
            if (ok() || cut == CutRecord::Keep) {
                records.push_back(std::move(record));
            }
        }
    }
    // A length, then that many bytes of text; the text kept ends at its length, at a NUL, or after
    // maxKept bytes, whichever comes first.
    void text(std::string& text, size_t maxKept)
    {
        const int32_t length = bytes_.i32();
        text.clear();
        if (!fits(length, 1)) {
            return;
        }
        const auto* first = reinterpret_cast<const char*>(bytes_.current());
        const size_t kept = std::min(static_cast<size_t>(length), maxKept);
        text.assign(first, std::find(first, first + kept, '\0'));
        bytes_.skip(static_cast<size_t>(length));
    }
    // A field of `size` bytes holding text up to its first NUL.
    void fixedText(std::string& text, size_t size)
    {
        text.clear();
        if (!bytes_.has(size)) {
            return;
        }
        const auto* first = reinterpret_cast<const char*>(bytes_.current());
        text.assign(first, std::find(first, first + size, '\0'));
        bytes_.skip(size);
    }
    // count floats the loader passes over.
    void ignoredFloats(int64_t count)
    {
        if (fits(count, sizeof(float))) {
            bytes_.skip(static_cast<size_t>(count) * sizeof(float));
        }
    }
    // Bytes only the writer gives: the loader stops reading before them.
    template <typename Write>
    void unread(Write)
    {
    }

private:
    void noteCount(uint32_t stored)
    {
        if (ok()) {
            counts_.push_back(stored);
        }
    }
    // True when the rest of the body holds count elements of elementBytes each; otherwise (and for
    // a negative count) fails the reader.
    bool fits(int64_t count, size_t elementBytes)
    {
        if (count < 0 || static_cast<uint64_t>(count) > bytes_.remaining() / elementBytes) {
            bytes_.has(std::numeric_limits<size_t>::max());
            return false;
        }
        return true;
    }
    template <typename T>
    void size(std::vector<T>& elements, int64_t count, size_t elementBytes)
    {
        elements.clear();
        if (fits(count, elementBytes)) {
            elements.resize(static_cast<size_t>(count));
        }
    }
    template <typename T>
    void copy(std::vector<T>& values)
    {
        if (!values.empty()) {
            bytes_.bytes(values.data(), values.size() * sizeof(T));
        }
    }

    ByteReader bytes_;
    std::vector<uint32_t> counts_;
};

class BodyWriter {
public:
    BodyWriter& operator|(uint32_t value)
    {
        const auto* first = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), first, first + sizeof value);
        return *this;
    }
    BodyWriter& operator|(int32_t value) { return *this | static_cast<uint32_t>(value); }
    BodyWriter& operator|(float value)
    {
        uint32_t bits; // std::bit_cast is missing from the web build's standard library
        std::memcpy(&bits, &value, sizeof bits);
        return *this | bits;
    }
    BodyWriter& operator|(const Vec3& v) { return *this | v.x | v.y | v.z; }
    BodyWriter& operator|(const std::array<float, 4>& color)
    {
        return *this | color[0] | color[1] | color[2] | color[3];
    }

    template <typename T>
    void count(const std::vector<T>& elements, size_t)
    {
        *this | static_cast<uint32_t>(elements.size());
    }
    template <PlainValue T>
    void array(const std::vector<T>& values)
    {
        count(values, sizeof(T));
        bytes(values.data(), values.size() * sizeof(T));
    }
    template <PlainValue T>
    void values(const std::vector<T>& values, int64_t)
    {
        bytes(values.data(), values.size() * sizeof(T));
    }
    template <typename CountType, typename T, typename Describe>
    void records(const std::vector<T>& records, uint32_t, CutRecord, Describe one)
    {
        *this | static_cast<CountType>(records.size());
        for (const T& record : records) {
            one(record);
        }
    }
    void text(std::string_view text, size_t = 0)
    {
        *this | static_cast<int32_t>(text.size());
        bytes(text.data(), text.size());
    }
    // Text cut to size bytes, then zeros up to size.
    void fixedText(std::string_view text, size_t size)
    {
        const size_t length = std::min(text.size(), size);
        bytes(text.data(), length);
        data.insert(data.end(), size - length, 0);
    }
    // Undefined values, written as quiet NaNs.
    void ignoredFloats(int64_t count)
    {
        for (int64_t i = 0; i < count; ++i) {
            *this | std::numeric_limits<float>::quiet_NaN();
        }
    }
    template <typename Write>
    void unread(Write write)
    {
        write(*this);
    }
    void zeros(size_t count) { data.insert(data.end(), count, 0); }

    std::vector<uint8_t> data;

private:
    void bytes(const void* source, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(source);
        data.insert(data.end(), first, first + size);
    }
};

// INFO: a fixed block of text the loader skips.
struct InfoDesc {
    std::string text{}; // at the start of the 536-byte body
    friend bool operator==(const InfoDesc&, const InfoDesc&) = default;
};

template <typename Stream, BodyOf<InfoDesc> Body>
void describe(Stream& s, Body& info)
{
    s.fixedText(info.text, kInfoBodySize);
}

// TEXTURE: the image's archive entry, its identifier, and a trailer; the loader reads the name only.
struct TextureDesc {
    uint32_t id = 0;
    std::string name{};
    std::string fileName{}; // archive entry, e.g. "black.tga"
    friend bool operator==(const TextureDesc&, const TextureDesc&) = default;
};

template <typename Stream, BodyOf<TextureDesc> Body>
void describe(Stream& s, Body& texture)
{
    s.text(texture.fileName, kMaxTextureNameLength);
    s.unread([&](BodyWriter& w) {
        w.text(fileIdentifier(texture.fileName));
        w.zeros(kTextureTrailerSize);
    });
}

// AUDIO: a sound the show never plays; the loader reads nothing of its body.
struct AudioDesc {
    std::string fileName = "g.wav";
    friend bool operator==(const AudioDesc&, const AudioDesc&) = default;
};

template <typename Stream, BodyOf<AudioDesc> Body>
void describe(Stream& s, Body& audio)
{
    s.unread([&](BodyWriter& w) {
        w | int32_t{0};
        w.text(audio.fileName);
        w.text(fileIdentifier(audio.fileName));
    });
}

struct TextureReference {
    uint32_t textureID = 0;
    int32_t value = 1;
    friend bool operator==(const TextureReference&, const TextureReference&) = default;
};

// MATERIAL: three colours, then texture references (the loader takes the first two).
struct MaterialDesc {
    uint32_t id = 0;
    std::string name{};
    std::array<float, 4> color1 = {0.5f, 0.5f, 0.5f, 0.0f};
    std::array<float, 4> color2 = {};
    std::array<float, 4> color3 = {};
    std::vector<TextureReference> textures{}; // at most two
    friend bool operator==(const MaterialDesc&, const MaterialDesc&) = default;
};

template <typename Stream, BodyOf<MaterialDesc> Body>
void describe(Stream& s, Body& material)
{
    s | material.color1 | material.color2 | material.color3;
    s.template records<int32_t>(material.textures, kMaxMaterialTextures, CutRecord::Drop,
                                [&](auto& reference) { s | reference.textureID | reference.value; });
}

// LIGHT: its colour.
struct LightDesc {
    uint32_t id = 0;
    std::string name = "pointLightShape1";
    std::array<float, 4> color = {1.0f, 1.0f, 1.0f, 0.0f};
    friend bool operator==(const LightDesc&, const LightDesc&) = default;
};

template <typename Stream, BodyOf<LightDesc> Body>
void describe(Stream& s, Body& light)
{
    s | light.color;
}

// CAMERA: its field of view.
struct CameraDesc {
    uint32_t id = 0;
    std::string name{};
    float fieldOfView = 0.950021505f;
    friend bool operator==(const CameraDesc&, const CameraDesc&) = default;
};

template <typename Stream, BodyOf<CameraDesc> Body>
void describe(Stream& s, Body& camera)
{
    s | camera.fieldOfView;
}

// MESH: positions, triangles, UV sets, corner normals, face vectors (never read) and material groups.
struct MeshDesc {
    uint32_t id = 0;
    std::string name{};
    std::vector<Vec3> positions{};
    std::vector<std::array<int32_t, 3>> faces{};
    int32_t numUVSets = 1;
    std::vector<float> uvs{};           // numUVSets * faces * 6: per face, (s, t) of corners 0, 1, 2
    std::vector<float> cornerNormals{}; // faces * 9: per face, the normals of corners 0, 1, 2
    std::vector<int32_t> groupEnds{};   // as stored: first face after each group, last face of the last
    std::vector<uint32_t> groupMaterialIDs{};

    // Appends a group of faceCount faces after the previous groups, using material materialID, and
    // keeps groupEnds in the stored form.
    void addGroup(int32_t faceCount, uint32_t materialID)
    {
        // Adding a group turns the previous last group's end back into the first-face-after form.
        if (!groupEnds.empty()) {
            groupEnds.back() += 1;
        }
        const int32_t start = groupEnds.empty() ? 0 : groupEnds.back();
        groupEnds.push_back(start + faceCount - 1);
        groupMaterialIDs.push_back(materialID);
    }
    // Appends one triangle with one UV pair and one normal per corner (for one UV set).
    void addFace(const std::array<int32_t, 3>& corners, const std::array<float, 6>& cornerUVs,
                 const std::array<Vec3, 3>& normals)
    {
        faces.push_back(corners);
        uvs.insert(uvs.end(), cornerUVs.begin(), cornerUVs.end());
        for (const Vec3& n : normals) {
            cornerNormals.insert(cornerNormals.end(), {n.x, n.y, n.z});
        }
    }
    friend bool operator==(const MeshDesc&, const MeshDesc&) = default;
};

template <typename Stream, BodyOf<MeshDesc> Body>
void describe(Stream& s, Body& mesh)
{
    s.array(mesh.positions);
    s.array(mesh.faces);
    s | mesh.numUVSets;
    const auto faces = static_cast<int64_t>(mesh.faces.size());
    s.values(mesh.uvs, countProduct(countProduct(mesh.numUVSets, faces), kUVFloatsPerFace));
    s.values(mesh.cornerNormals, countProduct(faces, kNormalFloatsPerFace));
    s.ignoredFloats(countProduct(faces, kFaceVectorFloatsPerFace));
    s.array(mesh.groupEnds);
    s.values(mesh.groupMaterialIDs, static_cast<int64_t>(mesh.groupEnds.size()));
}

// TRANSFORM: translate, rotate (radians), scale and the two pivots.
struct TransformDesc {
    uint32_t id = 0;
    std::string name{};
    Vec3 translate{};
    Vec3 rotate{}; // radians
    Vec3 scale = {1.0f, 1.0f, 1.0f};
    Vec3 rotatePivot{};
    Vec3 scalePivot{};
    friend bool operator==(const TransformDesc&, const TransformDesc&) = default;
};

template <typename Stream, BodyOf<TransformDesc> Body>
void describe(Stream& s, Body& transform)
{
    s | transform.translate | transform.rotate | transform.scale | transform.rotatePivot | transform.scalePivot;
}

// Joint: translate, rotate, scale, joint orientation and rotation axis (angles in radians).
struct JointDesc {
    uint32_t id = 0;
    std::string name{};
    Vec3 translate{};
    Vec3 rotate{}; // radians
    Vec3 scale = {1.0f, 1.0f, 1.0f};
    Vec3 ori{};        // radians
    Vec3 rotateAxis{}; // radians
    friend bool operator==(const JointDesc&, const JointDesc&) = default;
};

template <typename Stream, BodyOf<JointDesc> Body>
void describe(Stream& s, Body& joint)
{
    s | joint.translate | joint.rotate | joint.scale | joint.ori | joint.rotateAxis;
}

struct KeyDesc {
    float time = 0.0f; // scene units, 30 per second of show time
    float value = 0.0f;
    int32_t inType = kTangentSmooth;
    int32_t outType = kTangentSmooth;
    friend bool operator==(const KeyDesc&, const KeyDesc&) = default;
};

// ANIMKURVE: the extrapolation on either side, then the keys.
struct CurveDesc {
    uint32_t id = 0;
    std::string name{};
    int32_t preInfinity = 0;
    int32_t postInfinity = 0;
    std::vector<KeyDesc> keys{};
    friend bool operator==(const CurveDesc&, const CurveDesc&) = default;
};

template <typename Stream, BodyOf<CurveDesc> Body>
void describe(Stream& s, Body& curve)
{
    s | curve.preInfinity | curve.postInfinity;
    s.count(curve.keys, kKeySize);
    for (auto& key : curve.keys) {
        s | key.time | key.value | key.inType | key.outType;
    }
}

// KURVEKONNECT: one record per curve driving one attribute of a node.
struct ConnectionDesc {
    uint32_t curveID = 0;
    uint32_t targetID = 0;
    uint32_t code = 0;
    friend bool operator==(const ConnectionDesc&, const ConnectionDesc&) = default;
};

template <typename Stream, BodyOf<std::vector<ConnectionDesc>> Body>
void describe(Stream& s, Body& connections)
{
    s.template records<int32_t>(connections, std::numeric_limits<uint32_t>::max(), CutRecord::Drop,
                                [&](auto& c) { s | c.curveID | c.targetID | c.code; });
}

// The hierarchy: one record per parent, listing its children.
struct HierarchyRecord {
    uint32_t parentID = 0;
    std::vector<uint32_t> childIDs{};
    friend bool operator==(const HierarchyRecord&, const HierarchyRecord&) = default;
};

// A record the body cuts inside its child list keeps the children before the cut.
template <typename Stream, BodyOf<std::vector<HierarchyRecord>> Body>
void describe(Stream& s, Body& records)
{
    constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();
    s.template records<uint32_t>(records, kAll, CutRecord::Keep, [&](auto& record) {
        s | record.parentID;
        s.template records<uint32_t>(record.childIDs, kAll, CutRecord::Drop, [&](auto& child) { s | child; });
    });
}

struct Influence {
    uint32_t jointID = 0;
    float weight = 0.0f;
    friend bool operator==(const Influence&, const Influence&) = default;
};

// SKIN: the skinned mesh, then per vertex its influencing joints and their weights.
struct SkinDesc {
    uint32_t meshID = 0;
    std::vector<std::vector<Influence>> vertices{}; // one list per vertex of the mesh
    friend bool operator==(const SkinDesc&, const SkinDesc&) = default;
};

template <typename Stream, BodyOf<SkinDesc> Body>
void describe(Stream& s, Body& skin)
{
    s | skin.meshID;
    s.count(skin.vertices, sizeof(int32_t));
    for (auto& influences : skin.vertices) {
        s.count(influences, 2 * sizeof(int32_t));
        for (auto& influence : influences) {
            s | influence.jointID;
        }
        for (auto& influence : influences) {
            s | influence.weight;
        }
    }
}

} // namespace tovnik::qiv
