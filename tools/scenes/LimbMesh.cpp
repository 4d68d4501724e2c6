/*
 * Builds the capsule limbs in three steps: restPose resolves each joint's parent and rest-pose
 * world position, capsuleRings lays out one capsule's rings along a bone, and addLimbs places
 * segments + 1 vertices per ring around the bone's axis, gives each ring one shared list of
 * blended influences and stitches neighbouring rings into triangles. Positions and influences are
 * appended per vertex, while uvs and normals are appended per face corner, so the two grow at
 * different rates.
 */
#include "tools/scenes/LimbMesh.hpp"

#include "math/Mat4.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovnik::scenebuild {

namespace {

constexpr int kBodyRings = 6;            // rings along a bone, ends included
constexpr float kCapAngles[] = {30, 60}; // elevations of the rings of each cap above the limb's end, degrees
constexpr float kBlendReach = 1.5f;      // a blend runs this many limb radii into a bone ...
constexpr float kBlendShare = 0.45f;     // ... but no further than this share of its length

// A joint's rest-pose world matrix and origin, the index of its parent in joints (-1 when none is
// found), and whether some later joint names it as parent.
struct Rest {
    Mat4 world;
    Vec3 position;
    int parent = -1;
    bool hasChildren = false;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector gives +y rather than NaNs, so a zero-length bone still gets an axis.
Vec3 normalised(Vec3 a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? a * (1.0f / length) : Vec3{0, 1, 0};
}

// 3x² − 2x³ after clamping: 0 up to x = 0, 1 from x = 1, flat at both ends so weights ease in and
// out.
float smoothstep(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// World matrices of the rest pose: local = T(translate) * R(rotate), as a joint without
// orientation, rotate axis or scale computes it.
std::vector<Rest> restPose(const std::vector<JointDef>& joints)
{
    std::vector<Rest> rest(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) {
        const JointDef& j = joints[i];
        Mat4 local = Mat4::rotation({j.rotate.x, j.rotate.y, j.rotate.z});
        preTranslate(local, {j.translate.x, j.translate.y, j.translate.z});
        // Only earlier joints are searched, so a parent listed after its child is not found and
        // the child acts as a root; if several earlier joints carry the parent name, the last one
        // wins and each is marked as having children.
        for (size_t p = 0; p < i; ++p) {
            if (joints[p].name == j.parent) {
                rest[i].parent = static_cast<int>(p);
                rest[p].hasChildren = true;
            }
        }
        rest[i].world = rest[i].parent < 0 ? local : rest[static_cast<size_t>(rest[i].parent)].world * local;
        rest[i].position = transformPoint(rest[i].world, {0, 0, 0});
    }
    return rest;
}

// Walks the parent chain upwards from joint; a joint counts as in its own tree, so inTree(rest,
// root, root) is true.
bool inTree(const std::vector<Rest>& rest, size_t joint, size_t root)
{
    for (int j = static_cast<int>(joint); j >= 0; j = rest[static_cast<size_t>(j)].parent) {
        if (static_cast<size_t>(j) == root) {
            return true;
        }
    }
    return false;
}

// One ring of a capsule: its distance along the bone from the start joint, its radius, and how
// far its normals lean along the bone (-1 at the start pole, +1 at the end pole).
struct Ring {
    float along;
    float radius;
    float lean;
};

// Twelve rings from start pole to end pole: the pole, the 60° and 30° cap rings, six body rings
// tapering linearly from r0 to r1, the 30° and 60° end rings, the end pole. For r0 = 0.1 the 60°
// start ring sits at along −0.0866, radius 0.05, lean −0.866.
std::vector<Ring> capsuleRings(float length, float r0, float r1)
{
    const float degrees = std::numbers::pi_v<float> / 180.0f;
    std::vector<Ring> rings{{-r0, 0.0f, -1.0f}};
    for (auto it = std::rbegin(kCapAngles); it != std::rend(kCapAngles); ++it) {
        const float a = *it * degrees; // from the pole down to the body
        rings.push_back({-r0 * std::sin(a), r0 * std::cos(a), -std::sin(a)});
    }
    for (int k = 0; k < kBodyRings; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(kBodyRings - 1);
        rings.push_back({length * t, r0 + (r1 - r0) * t, 0.0f});
    }
    for (const float angle : kCapAngles) {
        const float a = angle * degrees; // from the body up to the pole
        rings.push_back({length + r1 * std::sin(a), r1 * std::cos(a), std::sin(a)});
    }
    rings.push_back({length + r1, 0.0f, 1.0f});
    return rings;
}

} // namespace

void addLimbs(MeshDef& mesh, SkinDef& skin, const std::vector<JointDef>& joints, size_t root, int segments)
{
    // A first pass finds the figure's vertical extent, padded by each joint's end radius, because
    // v needs it before any vertex is made; the floor on height keeps v finite.
    const std::vector<Rest> rest = restPose(joints);
    float lowest = rest[root].position.y;
    float highest = lowest;
    for (size_t i = 0; i < joints.size(); ++i) {
        if (inTree(rest, i, root)) {
            lowest = std::min(lowest, rest[i].position.y - joints[i].radiusEnd);
            highest = std::max(highest, rest[i].position.y + joints[i].radiusEnd);
        }
    }
    const float height = std::max(highest - lowest, 1e-6f);

    // Every joint with a parent inside root's tree ends one bone; since root is in its own tree, a
    // root that has a parent also gets the bone from that parent.
    for (size_t child = 0; child < joints.size(); ++child) {
        const int owner = rest[child].parent;
        if (owner < 0 || !inTree(rest, child, root)) {
            continue;
        }
        const Rest& start = rest[static_cast<size_t>(owner)];
        const Vec3 axis = rest[child].position - start.position;
        const float length = std::sqrt(dot(axis, axis));
        const Vec3 d = normalised(axis);
        // The reference switches to y when the bone runs close to z, so removing its part along d
        // never leaves a near-zero vector.
        const Vec3 reference = std::fabs(d.z) > 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
        const Vec3 e1 = normalised(reference - d * dot(reference, d)); // the side u = 0.5 shows
        const Vec3 e2 = cross(d, e1);
        const float r0 = joints[child].radiusStart;
        const float r1 = joints[child].radiusEnd;
        // Example: r0 = 0.1 on a bone of length 1 gives min(0.15, 0.45) = 0.15. Capping each blend
        // at 0.45 of the length keeps the start and end blends from overlapping, so the owner's
        // weight stays within 0..1; the 1e-4 floor keeps the divisions finite.
        const float startBlend = std::max(std::min(kBlendReach * r0, kBlendShare * length), 1e-4f);
        const float endBlend = std::max(std::min(kBlendReach * r1, kBlendShare * length), 1e-4f);
        const std::string& ownerName = joints[static_cast<size_t>(owner)].name;
        const std::string* above = start.parent >= 0 ? &joints[static_cast<size_t>(start.parent)].name : nullptr;
        const std::string* below = rest[child].hasChildren ? &joints[child].name : nullptr;

        const std::vector<Ring> rings = capsuleRings(length, r0, r1);
        const auto first = static_cast<int32_t>(mesh.positions.size());
        for (const Ring& ring : rings) {
            // Weights: half the joint above at the start, half the joint below at the end, more
            // of each on the caps that reach into their bones.
            const float wAbove = above == nullptr     ? 0.0f
                                 : ring.along >= 0.0f ? 0.5f * (1.0f - smoothstep(ring.along / startBlend))
                                                      : 0.5f + 0.5f * smoothstep(-ring.along / startBlend);
            // Mirrors wAbove at the end joint. Example for wAbove with r0 = 0.1 and startBlend
            // 0.15: along 0 gives 0.5, along 0.15 gives 0, and the start pole at −0.1 gives 0.5 +
            // 0.5·smoothstep(0.667) ≈ 0.87, leaving the owner about 0.13.
            const float wBelow = below == nullptr       ? 0.0f
                                 : ring.along <= length ? 0.5f * smoothstep(1.0f - (length - ring.along) / endBlend)
                                                        : 0.5f + 0.5f * smoothstep((ring.along - length) / endBlend);
            // The owner comes first and stays even at weight 0; the other joints are listed only
            // when they take a share.
            std::vector<Influence> influences{{ownerName, 1.0f - wAbove - wBelow}};
            if (wAbove > 0.0f) {
                influences.push_back({*above, wAbove});
            }
            if (wBelow > 0.0f) {
                influences.push_back({*below, wBelow});
            }
            // The first and last columns share a position at the seam but carry u = 0 and u = 1;
            // phi runs from −π to π, so u = 0.5 gives radial = e1 and the seam lies on the −e1
            // side.
            for (int j = 0; j <= segments; ++j) {
                const float u = static_cast<float>(j) / static_cast<float>(segments);
                const float phi = 2.0f * std::numbers::pi_v<float> * (u - 0.5f);
                const Vec3 radial = e1 * std::cos(phi) + e2 * std::sin(phi);
                const Vec3 p = start.position + d * ring.along + radial * ring.radius;
                mesh.positions.push_back({p.x, p.y, p.z});
                skin.vertices.push_back(influences);
            }
        }
        const auto ringSize = static_cast<int32_t>(segments + 1);
        // Recovers a vertex's ring and column to build one corner's uv and normal; it must run in
        // face order, since uvs and normals are stored per face corner.
        auto corner = [&](int32_t vertex) {
            const Vec3 p{mesh.positions[static_cast<size_t>(vertex)].x, mesh.positions[static_cast<size_t>(vertex)].y,
                         mesh.positions[static_cast<size_t>(vertex)].z};
            const int32_t local = vertex - first;
            const Ring& ring = rings[static_cast<size_t>(local / ringSize)];
            const float u = static_cast<float>(local % ringSize) / static_cast<float>(segments);
            const Vec3 centre = start.position + d * ring.along;
            // Pole rings have zero radius, so their normals come from lean alone and point along
            // ±d; body rings have lean 0 and purely radial normals.
            const Vec3 outward = ring.radius > 0.0f ? normalised(p - centre) : Vec3{};
            const Vec3 n =
                normalised(outward * std::sqrt(std::max(0.0f, 1.0f - ring.lean * ring.lean)) + d * ring.lean);
            mesh.uvs.push_back(u);
            mesh.uvs.push_back((p.y - lowest) / height);
            mesh.normals.push_back(n.x);
            mesh.normals.push_back(n.y);
            mesh.normals.push_back(n.z);
        };
        auto triangle = [&](int32_t a, int32_t b, int32_t c) {
            mesh.faces.push_back({a, b, c});
            corner(a);
            corner(b);
            corner(c);
        };
        // Each cell splits into a-b-c and a-c-e; a triangle is dropped when two of its corners lie
        // on a zero-radius ring, where they coincide, so each pole closes as a fan of one triangle
        // per segment.
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            for (int32_t j = 0; j < segments; ++j) {
                const int32_t a = first + static_cast<int32_t>(i) * ringSize + j;
                const int32_t b = a + 1;
                const int32_t c = b + ringSize;
                const int32_t e = a + ringSize;
                if (rings[i].radius > 0.0f) {
                    triangle(a, b, c);
                }
                if (rings[i + 1].radius > 0.0f) {
                    triangle(a, c, e);
                }
            }
        }
    }
}

} // namespace tovnik::scenebuild
