#pragma once
// A material of the scene file: three colours that are kept but never reach GL, and up to two
// texture references resolved by nodeID when the chunk is read. Only slot 0 is ever bound: apply
// turns unit 1 off, unit 0 on, binds slot 0's texture and sets the wrap mode of whatever texture
// unit 0 then holds (clamp while clampTextures is set, else repeat).
#include "scene/nodes/Node.hpp"
#include "scene/nodes/Texture.hpp"

#include <array>
#include <cstdint>

namespace tovnik {

class Material : public Node {
public:
    static constexpr int kTextureSlots = 2;

    Material();

    // Slot 0 or 1; any other slot is ignored.
    void setTexture(int slot, Texture* texture, int32_t value);
    void apply() const;

    std::array<float, 4> color1 = {};
    std::array<float, 4> color2 = {};
    std::array<float, 4> color3 = {};
    int32_t numTextures = 0;
    std::array<int32_t, kTextureSlots> textureIDs = {};
    std::array<Texture*, kTextureSlots> textureRefs = {}; // not owned; null where the slot is empty
    std::array<int32_t, kTextureSlots> textureValues = {};
};

} // namespace tovnik
