#pragma once
// PLACEHOLDER owned by the surface branch, which replaces this file with the real Material.
// The scene code needs only a default-constructible, copyable Node subclass named Material.
#include "scene/nodes/Node.hpp"

namespace tovnik {

class Material : public Node {
public:
    Material() { nodeType = qiv::kNodeTypeMaterial; }
};

} // namespace tovnik
