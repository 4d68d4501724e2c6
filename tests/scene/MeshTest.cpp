// Meshes: which MESH bodies make a mesh, drawing group by group with each group's material,
// texture coordinates per unit, display lists and copies.
#include "scene/nodes/Mesh.hpp"
#include "gl/GLExtensions.hpp"
#include "scene/Scene.hpp"
#include "support/SurfaceBytes.hpp"
#include "support/SurfaceGLTest.hpp"
#include "support/TgaBytes.hpp"
#include "tools/qiv/QivWriter.hpp"

#include <GL/glext.h>

#include <array>
#include <memory>
#include <string>

namespace tovnik {
namespace {

using test::MeshShape;

// quadSpec's only group names this material, and the tests give their Material this nodeID so that
// linkMaterial matches it.
constexpr int32_t kQuadMaterialID = 5;

// Two triangles covering the whole frame, texture coordinates 0..1 across it.
MeshShape quadSpec()
{
    MeshShape shape;
    shape.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    shape.faces = {{0, 1, 2}, {0, 2, 3}};
    // Texture coordinates are given per face corner, not per vertex. Face 1 repeats the
    // coordinates of corners 0 and 2 because it shares those vertices.
    shape.uvs = {0, 0, 1, 0, 1, 1, /* face 1 */ 0, 0, 1, 1, 0, 1};
    // One group whose end is face index 1, the last of two faces. The chunk test refuses an end of
    // 2, which equals numFaces.
    shape.groupEnds = {1};
    shape.groupMaterialIDs = {kQuadMaterialID};
    return shape;
}

// Twelve triangles side by side, face i in the i-th twelfth of the frame's width.
MeshShape stripSpec(const std::vector<int32_t>& groupEnds, const std::vector<int32_t>& materialIDs)
{
    MeshShape shape;
    for (int32_t i = 0; i < 12; ++i) {
        // With i / 6, face 0 spans x from -1 to -5/6 and face 11 spans 5/6 to 1. Each triangle has
        // three vertices of its own, and its apex is at the centre of its twelfth.
        const float x0 = -1.0f + static_cast<float>(i) / 6.0f;
        const float x1 = x0 + 1.0f / 6.0f;
        shape.positions.push_back({x0, -0.5f, 0});
        shape.positions.push_back({x1, -0.5f, 0});
        shape.positions.push_back({(x0 + x1) / 2, 0.5f, 0});
        shape.faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    shape.groupEnds = groupEnds;
    shape.groupMaterialIDs = materialIDs;
    return shape;
}

qiv::ChunkHeader meshHeader(const std::vector<uint8_t>& body)
{
    qiv::ChunkHeader header;
    header.type = qiv::kChunkMesh;
    header.id = 3;
    header.size = static_cast<uint32_t>(body.size());
    return header;
}

// The scene is built and destroyed inside the stdout capture, so its trace, including what it
// prints while clearing, stays out of the test log. If no mesh was made, an empty Mesh is
// returned.
std::unique_ptr<Mesh> readMesh(const MeshShape& shape)
{
    const std::vector<uint8_t> body = test::meshBody(shape);
    std::unique_ptr<Mesh> mesh;
    testing::internal::CaptureStdout();
    {
        Scene scene; // its trace lines, clearing included, go to the capture
        EXPECT_TRUE(scene.readChunkMesh(meshHeader(body), body.data()));
        // The mesh is copied out before the block ends, because the scene that holds scene.meshes
        // is destroyed there.
        mesh = scene.meshes.empty() ? std::make_unique<Mesh>() : std::make_unique<Mesh>(scene.meshes[0]);
    }
    testing::internal::GetCapturedStdout();
    return mesh;
}

TEST(MeshChunkTest, BodiesThatPointOutsideTheirArraysMakeNoMesh)
{
    struct Case {
        std::string what;
        std::vector<uint8_t> body;
        bool created;
    };
    const MeshShape quad = quadSpec();
    const std::vector<uint8_t> good = test::meshBody(quad);
    // Overwrites a single int32 in a copy of the good body. The other counts are left unchanged,
    // so only that field is out of range.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> body = good;
        test::putI32(body, offset, value);
        return body;
    };
    // Edits a copy of the shape and encodes it again, so every count in the body stays consistent
    // with the edit.
    auto withSpec = [](MeshShape shape, auto change) {
        change(shape);
        return test::meshBody(shape);
    };
    // The body ends with the group count followed by 8 bytes per group. For the quad's one group
    // this is 4 + 8 = 12 bytes before the end.
    const size_t numGroupsOffset = good.size() - 4 - 8 * quad.groupEnds.size();
    // Dropping the last byte leaves every count intact but the body one byte short of them.
    std::vector<uint8_t> truncated = good;
    truncated.pop_back();

    const Case cases[] = {
        {"the quad", good, true},
        {"no groups",
         withSpec(quad,
                  [](MeshShape& s) {
                      s.groupEnds.clear();
                      s.groupMaterialIDs.clear();
                  }),
         true},
        {"no texture coordinates", withSpec(quad, [](MeshShape& s) { s.numUVSets = 0; }), true},
        {"one byte short", truncated, false},
        {"vertex count beyond the body", patched(0, 0x7FFFFFFF), false},
        {"negative vertex count", patched(0, -1), false},
        {"corner indexes one past the vertices", withSpec(quad, [](MeshShape& s) { s.faces[1][2] = 4; }), false},
        {"negative corner index", withSpec(quad, [](MeshShape& s) { s.faces[0][0] = -1; }), false},
        {"last group ends at numFaces", withSpec(quad, [](MeshShape& s) { s.groupEnds = {2}; }), false},
        {"earlier group ends past the faces",
         withSpec(quad,
                  [](MeshShape& s) {
                      // The first group's end, 3, lies past faces 0..1. The second end, 1, would
                      // be valid on its own.
                      s.groupEnds = {3, 1};
                      s.groupMaterialIDs = {1, 2};
                  }),
         false},
        {"negative UV set count", patched(test::uvSetCountOffset(quad), -1), false},
        {"UV set count beyond the body", patched(test::uvSetCountOffset(quad), 0x7FFFFFFF), false},
        {"negative group count", patched(numGroupsOffset, -1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        testing::internal::CaptureStdout();
        scene.readChunkMesh(meshHeader(c.body), c.body.data());
        const std::string trace = testing::internal::GetCapturedStdout();
        ASSERT_EQ(scene.meshes.size(), c.created ? 1u : 0u);
        // Only the valid quad checks its details: the trace is exactly the vertex line, and the
        // one group has a null material because nothing was linked.
        if (c.what == "the quad") {
            EXPECT_EQ(trace, "vertices: 4\n");
            const Mesh& mesh = scene.meshes[0];
            EXPECT_EQ(mesh.nodeID, 3u);
            EXPECT_EQ(mesh.numFaces, 2);
            EXPECT_EQ(mesh.groupMaterials, std::vector<Material*>{nullptr});
        }
    }
}

class MeshTest : public test::SurfaceGLTest {};

TEST_F(MeshTest, TexturedQuadLandsOnItsTexels)
{
    // Row 0 of the file is the bottom row of the texture.
    const std::vector<uint8_t> red = {200, 0, 0}, green = {0, 200, 0}, blue = {0, 0, 200}, yellow = {200, 200, 0};
    // Texels are in file row order, row 0 at the bottom: red and green along the bottom, blue and
    // yellow along the top.
    Texture texture;
    std::vector<uint8_t> texels = red;
    for (const auto& texel : {green, blue, yellow}) {
        texels.insert(texels.end(), texel.begin(), texel.end());
    }
    prepareTexture(texture, 2, 2, texels);
    Material material;
    material.nodeID = kQuadMaterialID;
    material.setTexture(0, &texture, 1);

    struct Case {
        std::string what;
        int32_t numUVSets;
        std::array<std::vector<uint8_t>, 4> corners; // bottom left, bottom right, top left, top right
    };
    const Case cases[] = {
        {"one UV set", 1, {red, green, blue, yellow}},
        {"no UV set: the current coordinate (0.75, 0.75) holds", 0, {yellow, yellow, yellow, yellow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshShape shape = quadSpec();
        shape.numUVSets = c.numUVSets;
        const std::unique_ptr<Mesh> mesh = readMesh(shape);
        mesh->linkMaterial(material);
        const GLfloat current[2] = {0.75f, 0.75f};
        multiTexCoord2fv(GL_TEXTURE0_ARB, current);
        glClear(GL_COLOR_BUFFER_BIT);
        mesh->drawImmediate();
        // The four reads are at the centres of the frame's quarters, one in each texel's region of
        // the quad.
        EXPECT_TRUE(test::colourNear(readPixel(160, 120), c.corners[0]));
        EXPECT_TRUE(test::colourNear(readPixel(480, 120), c.corners[1]));
        EXPECT_TRUE(test::colourNear(readPixel(160, 360), c.corners[2]));
        EXPECT_TRUE(test::colourNear(readPixel(480, 360), c.corners[3]));
    }
}

TEST_F(MeshTest, GroupsDrawTheirFacesWithTheirOwnMaterials)
{
    constexpr int kGroupColours = 6;
    std::array<Texture, kGroupColours> textures;
    std::array<Material, kGroupColours> materials;
    std::array<std::vector<uint8_t>, kGroupColours> colours;
    // Each group gets its own colour; for example, i = 0 gives (40, 250, 0) and i = 5 gives (240,
    // 50, 85).
    for (int i = 0; i < kGroupColours; ++i) {
        colours[i] = {static_cast<uint8_t>(40 * (i + 1)), static_cast<uint8_t>(250 - 40 * i),
                      static_cast<uint8_t>(i * 17)};
        prepareTexture(textures[i], 1, 1, colours[i]);
        // Identifiers 101..106 match the material identifiers used in the cases. The case that
        // uses 999 finds no match.
        materials[i].nodeID = static_cast<uint32_t>(101 + i);
        materials[i].setTexture(0, &textures[i], 1);
    }
    const std::vector<uint8_t> black = {0, 0, 0};

    struct Case {
        std::string what;
        std::vector<int32_t> groupEnds;
        std::vector<int32_t> materialIDs;
        std::array<int, 12> colourOfFace; // index into colours, -1 for nothing drawn
    };
    const Case cases[] = {
        {"six groups ending 2, 4, 6, 8, 10, 11",
         {2, 4, 6, 8, 10, 11},
         {101, 102, 103, 104, 105, 106},
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {"one group ending at the last face", {11}, {103}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"no groups", {}, {}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"unknown material keeps the texture bound before it",
         {6, 11},
         {102, 999},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Mesh> mesh = readMesh(stripSpec(c.groupEnds, c.materialIDs));
        // All six materials are offered to each mesh; linkMaterial is expected to attach only the
        // ones the mesh's groups name.
        for (Material& material : materials) {
            mesh->linkMaterial(material);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        mesh->drawImmediate();
        for (int face = 0; face < 12; ++face) {
            SCOPED_TRACE("face " + std::to_string(face));
            // The centre column of face's twelfth of the 640-wide frame: face 0 gives 26 and face
            // 11 gives 23 * 640 / 24 = 613. Row 240 is where the triangle, spanning y -0.5..0.5,
            // passes through that column.
            const int x = (2 * face + 1) * 640 / 24;
            const int colour = c.colourOfFace[face];
            // -1 expects black, the clear colour, because nothing is drawn there.
            EXPECT_TRUE(test::colourNear(readPixel(x, 240), colour < 0 ? black : colours[colour]));
        }
    }
}

TEST_F(MeshTest, SecondUVSetFollowsTheFirstAndGoesToUnitOne)
{
    MeshShape shape = quadSpec();
    shape.numUVSets = 2;
    // 24 floats make two sets of 12: 6 corners × 2 coordinates. Each float holds its own index, so
    // the set and corner can be read from the value.
    shape.uvs.resize(24);
    for (size_t i = 0; i < shape.uvs.size(); ++i) {
        shape.uvs[i] = static_cast<float>(i);
    }
    const std::unique_ptr<Mesh> mesh = readMesh(shape);
    // No material is linked; only the coordinates sent to each unit are checked.
    mesh->drawImmediate();

    // The last corner drawn is corner 2 of face 1: float 10 of set 0, float 12 + 10 of set 1.
    GLfloat unit0[4] = {}, unit1[4] = {};
    activeTexture(GL_TEXTURE0_ARB);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit0);
    activeTexture(GL_TEXTURE1_ARB);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit1);
    EXPECT_FLOAT_EQ(unit0[0], 10.0f);
    EXPECT_FLOAT_EQ(unit0[1], 11.0f);
    EXPECT_FLOAT_EQ(unit1[0], 22.0f);
    EXPECT_FLOAT_EQ(unit1[1], 23.0f);
}

TEST_F(MeshTest, DisplayListsAreOwnedByOneMesh)
{
    Texture texture;
    prepareTexture(texture, 1, 1, {30, 60, 90});
    Material material;
    material.nodeID = kQuadMaterialID;
    material.setTexture(0, &texture, 1);
    std::unique_ptr<Mesh> mesh = readMesh(quadSpec());
    mesh->linkMaterial(material);

    // Building twice must either reuse the same list name or delete the first list.
    mesh->buildDisplayList();
    const GLuint first = mesh->displayList;
    ASSERT_TRUE(glIsList(first));
    mesh->buildDisplayList();
    const GLuint second = mesh->displayList;
    EXPECT_TRUE(glIsList(second));
    EXPECT_TRUE(second == first || !glIsList(first)) << "the first list was not deleted";

    {
        // A copy has displayList 0 and the same positions and material pointers. Destroying it
        // must leave the source's list alive.
        const Mesh copy(*mesh);
        EXPECT_EQ(copy.displayList, 0u);
        EXPECT_EQ(copy.positions, mesh->positions);
        EXPECT_EQ(copy.groupMaterials, mesh->groupMaterials);
    }
    EXPECT_TRUE(glIsList(second)) << "destroying the copy deleted the source's list";
    glClear(GL_COLOR_BUFFER_BIT);
    // draw() is expected to render the centre in the linked texture's single colour.
    mesh->draw();
    EXPECT_TRUE(test::colourNear(readPixel(320, 240), {30, 60, 90}));

    // Destroying the mesh that owns the list deletes it. No GL error may remain afterwards.
    mesh.reset();
    EXPECT_FALSE(glIsList(second));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The quad as the scene writer describes it.
qiv::MeshDesc quadDesc(uint32_t id, int32_t numUVSets)
{
    const MeshShape shape = quadSpec();
    qiv::MeshDesc mesh;
    mesh.id = id;
    mesh.name = "quadShape";
    mesh.positions = shape.positions;
    mesh.faces = shape.faces;
    mesh.numUVSets = numUVSets;
    for (int32_t set = 0; set < numUVSets; ++set) {
        for (float uv : shape.uvs) {
            // Each set is offset by its index, so set 1 differs from set 0 by +1 in every
            // coordinate and the loaded uvs show both sets in order.
            mesh.uvs.push_back(uv + static_cast<float>(set));
        }
    }
    for (size_t corner = 0; corner < 6; ++corner) {
        // One normal per face corner, six in all, with y set to the corner index. The last one
        // reads back as (0, 5, 1).
        mesh.cornerNormals.insert(mesh.cornerNormals.end(), {0.0f, static_cast<float>(corner), 1.0f});
    }
    return mesh;
}

TEST_F(MeshTest, WrittenSurfaceChunksLoadAsDescribed)
{
    qiv::SceneDesc desc;
    desc.textures = {{1, "file1", "black.tga"}, {2, "file2", "tiledwords_256_256.tga"}};
    qiv::MaterialDesc plain;
    plain.id = 7;
    plain.name = "lambert1";
    qiv::MaterialDesc textured;
    textured.id = 8;
    textured.name = "lambert2";
    textured.color1 = {0, 0, 0, 0};
    // The textured material names texture 2 first, so its slot 0 resolves to textures[1] and slot
    // 1 to textures[0].
    textured.textures = {{2, 1}, {1, 1}};
    desc.materials = {plain, textured};
    qiv::MeshDesc mesh = quadDesc(3, 2);
    // Groups name material 8 and then material 7, so the loaded groupMaterials point to
    // materials[1] and then materials[0].
    mesh.addGroup(1, 8);
    mesh.addGroup(1, 7);
    desc.meshes = {mesh};

    Scene scene;
    testing::internal::CaptureStdout();
    const std::vector<uint8_t> file = qiv::writeScene(desc);
    ASSERT_EQ(scene.loadFromMemory(file.data(), file.size()), Scene::kLoadOk);
    testing::internal::GetCapturedStdout();

    ASSERT_EQ(scene.textures.size(), 2u);
    EXPECT_EQ(scene.textures[1].fileName, "tiledwords_256_256.tga");
    EXPECT_EQ(scene.textures[1].name, "file2");
    ASSERT_EQ(scene.materials.size(), 2u);
    const Material& material = scene.materials[1];
    EXPECT_EQ(material.textureRefs[0], &scene.textures[1]);
    EXPECT_EQ(material.textureRefs[1], &scene.textures[0]);
    EXPECT_EQ(material.textureIDs[0], 2);
    // The plain material was written without setting color1 and reads back 0.5 in its first
    // component.
    EXPECT_FLOAT_EQ(scene.materials[0].color1[0], 0.5f);

    ASSERT_EQ(scene.meshes.size(), 1u);
    const Mesh& loaded = scene.meshes[0];
    EXPECT_EQ(loaded.name, "quadShape");
    EXPECT_EQ(loaded.positions, mesh.positions);
    EXPECT_EQ(loaded.faceIndices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(loaded.uvs, mesh.uvs);
    ASSERT_EQ(loaded.cornerNormals.size(), 6u);
    EXPECT_EQ(loaded.cornerNormals[5], (Vec3{0, 5, 1}));
    EXPECT_EQ(loaded.groupEnds, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(loaded.groupMaterials, (std::vector<Material*>{&scene.materials[1], &scene.materials[0]}));
}

TEST_F(MeshTest, SceneDrawsItsTexturedMeshUnderItsTransform)
{
    constexpr uint32_t kTextureID = 1, kMeshID = 3, kTransformID = 4;
    qiv::SceneDesc desc;
    // The texture's file is not in the data image. The trace must still show the load attempt made
    // during linking.
    desc.textures = {{kTextureID, "file1", "nosuchentry_2_2.tga"}};
    qiv::MaterialDesc material;
    material.id = kQuadMaterialID;
    material.name = "lambert2";
    material.textures = {{kTextureID, 1}};
    desc.materials = {material};
    qiv::MeshDesc mesh = quadDesc(kMeshID, 1);
    mesh.addGroup(2, kQuadMaterialID);
    desc.meshes = {mesh};
    desc.transforms = {{kTransformID, "quad"}};
    desc.addChild(kTransformID, kMeshID);
    const std::vector<uint8_t> file = qiv::writeScene(desc);

    Scene scene;
    testing::internal::CaptureStdout();
    ASSERT_EQ(scene.loadFromMemory(file.data(), file.size()), Scene::kLoadOk);
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_NE(trace.find("vertices: 4\n"), std::string::npos);
    EXPECT_NE(trace.find("Loading Texture... nosuchentry_2_2.tga\n"), std::string::npos)
        << "the link pass's first draw loads the texture";
    ASSERT_EQ(scene.meshes[0].groupMaterials[0], &scene.materials[0]);
    EXPECT_NE(scene.meshes[0].displayList, 0u);

    // The entry is not in the data image; give the texture its image as a successful load would.
    const std::vector<uint8_t> texels = {200, 0, 0, 0, 200, 0, 0, 0, 200, 200, 200, 0};
    const std::vector<uint8_t> tga = test::TgaBytes(2, 2, 24).pixels(texels).build();
    ASSERT_TRUE(scene.textures[0].decode(tga.data(), tga.size()));
    // decode fills the image and upload gives it to GL, as a successful file load would have.
    scene.textures[0].upload();

    // Identity modelview: the transform's default translation leaves the quad filling the frame.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    scene.update(0.0f);
    scene.draw();
    EXPECT_TRUE(test::colourNear(readPixel(160, 120), {200, 0, 0}));
    EXPECT_TRUE(test::colourNear(readPixel(480, 120), {0, 200, 0}));
    EXPECT_TRUE(test::colourNear(readPixel(160, 360), {0, 0, 200}));
    EXPECT_TRUE(test::colourNear(readPixel(480, 360), {200, 200, 0}));

    // Marked intermediate, as a skin marks the mesh it deforms, the same mesh is no longer drawn.
    scene.meshes[0].setIntermediate(true);
    glClear(GL_COLOR_BUFFER_BIT);
    scene.update(0.0f);
    scene.draw();
    for (const auto& [x, y] : {std::pair{160, 120}, std::pair{480, 120}, std::pair{160, 360}, std::pair{480, 360}}) {
        EXPECT_TRUE(test::colourNear(readPixel(x, y), {0, 0, 0})) << x << ", " << y;
    }
}

} // namespace
} // namespace tovnik
