/*
 * Builds little-endian byte images of mesh, texture and material chunk bodies for tests. The
 * anonymous helpers append 32-bit integers, and the bit patterns of floats, low byte first.
 * meshBody, textureBody and materialBody chain those helpers in field order. putI32 then lets a
 * test overwrite four bytes in place, for example at the offset that uvSetCountOffset gives.
 */
#include "support/SurfaceBytes.hpp"

#include <cstring>
#include <limits>

namespace tovnik::test {
namespace {

// Shifts the unsigned value so the low byte goes first; for example, 258 appends 2, 1, 0, 0.
void appendI32(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
}

// memcpy carries the float's bit pattern over unchanged rather than converting its value to an
// integer.
void appendF32(std::vector<uint8_t>& bytes, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendI32(bytes, bits);
}

} // namespace

// The vector must already hold at least offset + 4 bytes, because operator[] does no bounds check.
void putI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

size_t uvSetCountOffset(const MeshShape& shape)
{
    // Skips the vertex count, 12 bytes per position (three floats), the face count and 12 bytes
    // per face (three indices); for example, 3 positions and 1 face give 4 + 36 + 4 + 12 = 56.
    return 4 + 12 * shape.positions.size() + 4 + 12 * shape.faces.size();
}

std::vector<uint8_t> meshBody(const MeshShape& shape)
{
    std::vector<uint8_t> body;
    appendI32(body, static_cast<int32_t>(shape.positions.size()));
    for (const Vec3& p : shape.positions) {
        appendF32(body, p.x);
        appendF32(body, p.y);
        appendF32(body, p.z);
    }
    appendI32(body, static_cast<int32_t>(shape.faces.size()));
    for (const auto& face : shape.faces) {
        for (int32_t index : face) {
            appendI32(body, index);
        }
    }
    appendI32(body, shape.numUVSets);
    // Six floats per face for each UV set; entries missing from uvs are written as 0, and any
    // beyond the count are dropped.
    const size_t uvFloats = static_cast<size_t>(shape.numUVSets) * shape.faces.size() * 6;
    for (size_t i = 0; i < uvFloats; ++i) {
        appendF32(body, i < shape.uvs.size() ? shape.uvs[i] : 0.0f);
    }
    // One normal per face corner, each (0, 0, 1).
    for (size_t corner = 0; corner < shape.faces.size() * 3; ++corner) {
        appendF32(body, 0.0f);
        appendF32(body, 0.0f);
        appendF32(body, 1.0f);
    }
    // Three NaN floats per face.
    for (size_t f = 0; f < shape.faces.size() * 3; ++f) {
        appendF32(body, std::numeric_limits<float>::quiet_NaN());
    }
    // Only groupEnds gets a count; the material IDs follow with no count of their own, written
    // exactly as many as the vector holds.
    appendI32(body, static_cast<int32_t>(shape.groupEnds.size()));
    for (int32_t end : shape.groupEnds) {
        appendI32(body, end);
    }
    for (int32_t id : shape.groupMaterialIDs) {
        appendI32(body, id);
    }
    return body;
}

std::vector<uint8_t> textureBody(const std::string& fileName)
{
    std::vector<uint8_t> body;
    appendI32(body, static_cast<int32_t>(fileName.size()));
    body.insert(body.end(), fileName.begin(), fileName.end());
    std::string identifier;
    for (char c : fileName) {
        // Upper-cases a to z and turns each dot into an underscore, so black.tga becomes
        // BLACK_TGA.
        identifier += c == '.' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    appendI32(body, static_cast<int32_t>(identifier.size()));
    body.insert(body.end(), identifier.begin(), identifier.end());
    // Eight zero bytes close the body.
    body.insert(body.end(), 8, 0);
    return body;
}

std::vector<uint8_t> materialBody(const std::vector<MaterialReference>& references)
{
    std::vector<uint8_t> body;
    // Four floats of 0.5, then eight of 0.0, come before the reference count.
    for (int i = 0; i < 4; ++i) {
        appendF32(body, 0.5f);
    }
    for (int i = 0; i < 8; ++i) {
        appendF32(body, 0.0f);
    }
    appendI32(body, static_cast<int32_t>(references.size()));
    for (const MaterialReference& reference : references) {
        appendI32(body, reference.textureID);
        appendI32(body, reference.value);
    }
    return body;
}

} // namespace tovnik::test
