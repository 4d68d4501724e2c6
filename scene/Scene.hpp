#pragma once
// One animated 3-D scene loaded from a scene file (.qiv): the nodes by value in one array per type,
// the loader with its chunk readers, the link pass, and the per-frame update and draw. Scene time
// runs in units of 1/30 s at speed 1.0; update's step is in hundredths of a second.
//
// Node storage: std::deque never moves an element when it grows at the back, so the plain pointers
// between nodes (parent, children, curves, materials, skin influences) stay valid however the chunks
// of a file are ordered.
//
// Chunk readers take the chunk header and its first body byte; the loader guarantees that
// header.size body bytes follow. A reader returns false when the body does not hold what its kind
// needs (too short, a negative count, an index out of range) and it made nothing of it; a reference
// to a node the scene lacks is dropped, as the format allows, and is no failure. The MESH, MATERIAL
// and TEXTURE readers live in SceneSurfaceChunks.cpp, the others in Scene.cpp.
#include "scene/ChunkFormat.hpp"
#include "scene/ContentSource.hpp"
#include "scene/nodes/AnimCurve.hpp"
#include "scene/nodes/AudioNode.hpp"
#include "scene/nodes/Camera.hpp"
#include "scene/nodes/Joint.hpp"
#include "scene/nodes/Light.hpp"
#include "scene/nodes/Material.hpp"
#include "scene/nodes/Mesh.hpp"
#include "scene/nodes/SkinCluster.hpp"
#include "scene/nodes/Texture.hpp"
#include "scene/nodes/Transform.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace tovnik {

class Scene {
public:
    // Result codes of load.
    static constexpr uint32_t kLoadOk = 0;
    static constexpr uint32_t kLoadNotExtracted = 0xBAD00100;
    static constexpr uint32_t kLoadWrongMagic = 0xBAD00200;
    // The file is damaged: what could be read loaded as usual, and skipped() says what could not.
    static constexpr uint32_t kLoadDamaged = 0xBAD00300;
    // Result of applyConnection when no node has the target identifier.
    static constexpr uint32_t kTargetNotFound = 0xBADBADBA;
    // Scene time units per hundredth of a second at speed 1 (single-precision bits 0x3E999999).
    static constexpr float kSceneUnitsPerStep = 0.29999998f;
    // The link pass evaluates every curve once at this time: the start pose and the joints' bind pose.
    static constexpr float kLinkEvaluationTime = qiv::kBindPoseTime;
    // The show camera: the fifth CAMERA chunk of a file.
    static constexpr size_t kShowCameraIndex = 4;

    // A part of the last loaded file that the loader skipped.
    struct Skipped {
        enum class Why {
            FileHeaderCut,  // the file ends inside its 8-byte header
            ChunkHeaderCut, // the file ends inside a chunk's 76-byte header
            BodyCut,        // a chunk's body runs past the end of the file; the walk stops there
            BodyRefused,    // the chunk's reader found its body unusable
            UnknownType,    // no reader knows the chunk's type
        };
        Why why;
        size_t offset = 0;       // of the chunk, or of the cut header
        size_t bytesLeft = 0;    // from offset to the end of the file
        qiv::ChunkHeader header; // the chunk's header (zeros for a cut header)
    };

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Takes the file fileName from content and loads it; its textures load from content too, which
    // must outlive the scene.
    uint32_t load(ContentSource& content, const char* fileName);
    // Loads a scene file held in memory (the bytes stay the caller's); its textures load from
    // `textures`, or from nowhere. Everything the file holds in whole chunks loads; kLoadDamaged
    // says that something was skipped.
    uint32_t loadFromMemory(const uint8_t* data, size_t size, ContentSource* textures = nullptr);

    // What the last load skipped, in file order; empty after a whole file.
    const std::vector<Skipped>& skipped() const { return skipped_; }

    // Advances the clock by speed * 0.29999998 * step and brings every node up to that time.
    void update(float step);
    // Sets the view from the show camera's parent, one GL light per Light, and draws every visible
    // mesh under its parent's world matrix.
    void draw();

    // First node with nodeID among meshes, joints, transforms, lights, cameras, textures, in that
    // order, each from index 0; null when none has it.
    Node* findNodeById(uint32_t nodeID);
    void link();
    // The ten node counts, to standard error.
    void printCounts() const;
    // Destroys every node.
    void clear();

    // Hands curve and code to the first transform, joint or light with targetID.
    uint32_t applyConnection(AnimCurve& curve, uint32_t targetID, uint32_t code);

    bool readChunkTransform(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkJoint(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkMesh(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkLight(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkCamera(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkAnimCurve(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkSkinCluster(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkMaterial(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkHierarchy(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkTexture(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkConnections(const qiv::ChunkHeader& header, const uint8_t* body);
    bool readChunkAudio(const qiv::ChunkHeader& header, const uint8_t* body);

    float viewOffsetX = 0.0f;
    float time = 0.0f;
    // What rounding took from time on its last step; update gives it back on the next.
    float timeCarry = 0.0f;
    float speed = 1.0f;
    std::deque<Mesh> meshes;
    std::deque<Joint> joints;
    std::deque<Transform> transforms;
    std::deque<Camera> cameras;
    std::deque<Light> lights;
    std::deque<AnimCurve> animKurves;
    std::deque<Material> materials;
    std::deque<Texture> textures;
    std::deque<SkinCluster> skins;
    std::deque<AudioNode> audios;
    // The skin clusters' deformed meshes: children of their source mesh's parent, not in meshes.
    std::vector<std::unique_ptr<Mesh>> deformedMeshes;

private:
    // False when the type is unknown or its reader refused the body.
    bool dispatchChunk(const qiv::ChunkHeader& header, const uint8_t* body, Skipped::Why& why);

    ContentSource* textures_ = nullptr; // where the scene's textures load from; not owned
    int maxLights_ = -1;                // GL_MAX_LIGHTS, asked once on the first draw
    std::vector<Skipped> skipped_;
};

} // namespace tovnik
