#pragma once
// The scene file (.qiv) layout in one place, shared by the loader, the scene writer and tovnik-qiv.
// All integers are 32-bit little-endian, all floats IEEE single precision little-endian. A file is an
// 8-byte header (magic, one skipped word) followed by chunks: a 76-byte header (type, id, size,
// 64-byte name) and `size` body bytes, with no padding between chunks.
#include <cstddef>
#include <cstdint>

namespace tovnik::qiv {

// File header.
constexpr uint32_t kMagic = 0x56495141;      // the bytes "AQIV" read as one little-endian word
constexpr uint32_t kHeaderWord = 0x3DCCCCCD; // the float 0.1; the loader skips it
constexpr size_t kFileHeaderSize = 8;

// Chunk header: type, id, size, name.
constexpr size_t kChunkHeaderSize = 76;
constexpr size_t kNameFieldSize = 64; // NUL-terminated, at most 63 characters, zero-padded
constexpr size_t kMaxNameLength = kNameFieldSize - 1;

// A chunk header as the loader hands it to a chunk reader: `name` is always NUL-terminated here,
// even when the file's 64 bytes are not.
struct ChunkHeader {
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t size = 0;
    char name[kNameFieldSize + 1] = {};
};

// Chunk types.
constexpr uint32_t kChunkTransform = 0x0A001000;
constexpr uint32_t kChunkJoint = 0x0A002000;
constexpr uint32_t kChunkMesh = 0x0A003000;
constexpr uint32_t kChunkLight = 0x0A004000;
constexpr uint32_t kChunkCamera = 0x0A005000;
constexpr uint32_t kChunkAnimCurve = 0x0A006000;
constexpr uint32_t kChunkSkin = 0x0A007000;
constexpr uint32_t kChunkMaterial = 0x0A008000;
constexpr uint32_t kChunkHierarchy = 0x0A009000;
constexpr uint32_t kChunkInfo = 0x0A00B000;
constexpr uint32_t kChunkTexture = 0x0A00C000;
constexpr uint32_t kChunkConnections = 0x0A00D000;
constexpr uint32_t kChunkAudio = 0x0A00E000;

// Node type identifiers, stored in Node::nodeType.
constexpr uint32_t kNodeTypeNode = 0xA0000000; // also SkinCluster and AudioNode
constexpr uint32_t kNodeTypeCamera = 0xA0001000;
constexpr uint32_t kNodeTypeLight = 0xA0002000;
constexpr uint32_t kNodeTypeJoint = 0xA0003000;
constexpr uint32_t kNodeTypeTransform = 0xA0004000;
constexpr uint32_t kNodeTypeMesh = 0xA0005000;
constexpr uint32_t kNodeTypeMaterial = 0xA0006000;
constexpr uint32_t kNodeTypeTexture = 0xA0007000;
constexpr uint32_t kNodeTypeAnimCurve = 0xA0008000;
constexpr uint32_t kNodeTypeDagNode = 0xA0009000;

// Attribute codes of a KURVEKONNECT record. Transforms and joints take 0x1010..0x10A0 (curve index =
// (code - 0x1010) / 0x10); lights take the three colour codes. Any other code connects nothing.
constexpr uint32_t kAttrTranslateX = 0x1010;
constexpr uint32_t kAttrTranslateY = 0x1020;
constexpr uint32_t kAttrTranslateZ = 0x1030;
constexpr uint32_t kAttrRotateX = 0x1040;
constexpr uint32_t kAttrRotateY = 0x1050;
constexpr uint32_t kAttrRotateZ = 0x1060;
constexpr uint32_t kAttrScaleX = 0x1070;
constexpr uint32_t kAttrScaleY = 0x1080;
constexpr uint32_t kAttrScaleZ = 0x1090;
constexpr uint32_t kAttrVisibility = 0x10A0;
constexpr uint32_t kAttrColorRed = 0x10C0;
constexpr uint32_t kAttrColorGreen = 0x10D0;
constexpr uint32_t kAttrColorBlue = 0x10E0;
constexpr uint32_t kAttrCodeStep = 0x10;
constexpr int kTransformCurveCount = 10; // nine components and visibility

// Fixed body sizes and record sizes.
constexpr size_t kTransformBodySize = 60;    // translate, rotate, scale, rotatePivot, scalePivot
constexpr size_t kJointBodySize = 60;        // translate, rotate, scale, ori, rotateaxis
constexpr size_t kCameraBodySize = 4;        // fieldOfView
constexpr size_t kLightBodySize = 16;        // red, green, blue, alpha
constexpr size_t kAnimCurveHeaderSize = 12;  // preInfinity, postInfinity, key count
constexpr size_t kKeySize = 16;              // time, value, inType, outType
constexpr size_t kConnectionRecordSize = 12; // curve id, target id, attribute code
constexpr size_t kMaterialHeaderSize = 52;   // three RGBA colours, texture count
constexpr size_t kMaterialReferenceSize = 8; // texture id, value
constexpr int kMaxMaterialTextures = 2;
constexpr size_t kInfoBodySize = 536; // the size of an INFO block

// MESH body, per face: 3 corner indices, 6 floats per UV set, 9 normal floats, 3 face-vector floats.
constexpr int kIndicesPerFace = 3;
constexpr int kUVFloatsPerFace = 6;
constexpr int kNormalFloatsPerFace = 9;
constexpr int kFaceVectorFloatsPerFace = 3;

// TEXTURE body: name length, name, identifier length, identifier, 8-byte trailer.
constexpr size_t kMaxTextureNameLength = 511;
constexpr size_t kTextureTrailerSize = 8;

// Curve extrapolation and tangent types.
constexpr int32_t kInfinityCycle = 2; // any other value holds the end key's value
constexpr int32_t kTangentStep = 1;
constexpr int32_t kTangentLinear = 2;
constexpr int32_t kTangentFlat = 3;
constexpr int32_t kTangentSmooth = 4;
constexpr int32_t kTangentLinear2 = 5;

// Scene time (units of 1/30 s) at which the loader evaluates every curve once while linking: joints
// take their bind pose there, so a skinned mesh is modelled in the pose its joints' curves hold then.
constexpr float kBindPoseTime = -2000.0f;

} // namespace tovnik::qiv
