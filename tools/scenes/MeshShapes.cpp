/*
 * Builds flat-shaded primitives out of quads: addQuad, addBox and addTube each work out four
 * corners with texture coordinates and hand them to addFace, which appends four fresh positions
 * and two triangles with one uv pair and one normal per triangle corner. Positions are not shared
 * between quads, so each face keeps its own hard normal. endGroup records the current face count,
 * so it goes after the faces its group covers.
 */
#include "tools/scenes/MeshShapes.hpp"

#include <cmath>
#include <numbers>

namespace tovnik::scenebuild {

namespace {

// A corner's position with its texture coordinate (s, t).
struct Corner {
    Vec position;
    float s;
    float t;
};

// Appends the quad a-b-c-d (counter-clockwise seen from the side `normal` points to) as two triangles.
void addFace(MeshDef& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d, Vec normal)
{
    const auto base = static_cast<int32_t>(mesh.positions.size());
    for (const Corner* corner : {&a, &b, &c, &d}) {
        mesh.positions.push_back(corner->position);
    }
    // Splitting along the 0-2 diagonal keeps the quad's counter-clockwise winding in both
    // triangles.
    const std::array<std::array<int32_t, 3>, 2> triangles{{{0, 1, 2}, {0, 2, 3}}};
    const Corner* corners[] = {&a, &b, &c, &d};
    for (const auto& triangle : triangles) {
        mesh.faces.push_back({base + triangle[0], base + triangle[1], base + triangle[2]});
        for (int32_t k : triangle) {
            mesh.uvs.push_back(corners[k]->s);
            mesh.uvs.push_back(corners[k]->t);
            mesh.normals.push_back(normal.x);
            mesh.normals.push_back(normal.y);
            mesh.normals.push_back(normal.z);
        }
    }
}

} // namespace

// Example: w = 2, h = 1, centreX = 3 gives x from 2 to 4 and y from −0.5 to 0.5, corners
// counter-clockwise seen from +z.
void addQuad(MeshDef& mesh, float w, float h, const UvRect& uv, float centreX)
{
    const float x0 = centreX - w * 0.5f;
    const float x1 = centreX + w * 0.5f;
    const float y0 = -h * 0.5f;
    const float y1 = h * 0.5f;
    addFace(mesh, {{x0, y0, 0}, uv.u0, uv.v0}, {{x1, y0, 0}, uv.u1, uv.v0}, {{x1, y1, 0}, uv.u1, uv.v1},
            {{x0, y1, 0}, uv.u0, uv.v1}, {0, 0, 1});
}

void addBox(MeshDef& mesh, float w, float h, float d, const UvRect& uv)
{
    const float x = w * 0.5f;
    const float y = h * 0.5f;
    const float z = d * 0.5f;
    // For every side right × up equals normal, so at(−1,−1), at(1,−1), at(1,1), at(−1,1) run
    // counter-clockwise seen from outside the box.
    struct Side {
        Vec normal;
        Vec right;
        Vec up;
        float out;  // half extent along the normal
        float wide; // half extent along right
        float high; // half extent along up
    };
    const Side sides[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, z, x, y},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, z, x, y},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, x, z, y}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, x, z, y},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, y, x, z}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, y, x, z},
    };
    for (const Side& side : sides) {
        auto at = [&](float a, float b) {
            return Vec{side.normal.x * side.out + side.right.x * a * side.wide + side.up.x * b * side.high,
                       side.normal.y * side.out + side.right.y * a * side.wide + side.up.y * b * side.high,
                       side.normal.z * side.out + side.right.z * a * side.wide + side.up.z * b * side.high};
        };
        addFace(mesh, {at(-1, -1), uv.u0, uv.v0}, {at(1, -1), uv.u1, uv.v0}, {at(1, 1), uv.u1, uv.v1},
                {at(-1, 1), uv.u0, uv.v1}, side.normal);
    }
}

void addTube(MeshDef& mesh, float radius, float height, int segments, const UvRect& uv)
{
    const float y0 = -height * 0.5f;
    const float y1 = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        // Angles start at −z and turn towards +x (p = (r·sin a, −r·cos a)), so the first segment
        // starts at (0, 0, −r).
        const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(segments);
        // u grows linearly with the angle, u0 at −z and u1 after a full turn, so the texture's
        // seam lies at −z.
        const float s0 = uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(i) / static_cast<float>(segments);
        const float s1 = uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec p0{radius * std::sin(a0), 0, -radius * std::cos(a0)};
        const Vec p1{radius * std::sin(a1), 0, -radius * std::cos(a1)};
        const float mid = (a0 + a1) * 0.5f;
        // Pointing inward at the segment's mid-angle flat-shades each segment for a viewer inside
        // the tube.
        const Vec inward{-std::sin(mid), 0, std::cos(mid)};
        // Seen from the axis, angle grows to the right, so p0 -> p1 runs left to right.
        addFace(mesh, {{p0.x, y0, p0.z}, s0, uv.v0}, {{p1.x, y0, p1.z}, s1, uv.v0}, {{p1.x, y1, p1.z}, s1, uv.v1},
                {{p0.x, y1, p0.z}, s0, uv.v1}, inward);
    }
}

void endGroup(MeshDef& mesh, const std::string& material)
{
    // faceEnd is the face count so far; emitQiv turns consecutive ends back into group sizes.
    mesh.groups.push_back({material, static_cast<int>(mesh.faces.size())});
}

} // namespace tovnik::scenebuild
