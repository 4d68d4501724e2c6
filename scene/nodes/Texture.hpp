#pragma once
// PLACEHOLDER owned by the surface branch, which replaces this file with the real Texture.
// The scene code needs only a default-constructible, copyable Node subclass named Texture.
#include "scene/nodes/Node.hpp"

namespace tovnik {

class Texture : public Node {
public:
    Texture() { nodeType = qiv::kNodeTypeTexture; }
};

} // namespace tovnik
