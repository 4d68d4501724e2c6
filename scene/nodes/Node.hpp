#pragma once
// The base of every object a scene file creates: its type identifier, the identifier the file gave
// it and the name from its chunk header. Subclasses override draw (a debug marker; the show draws
// meshes only) and update.
#include "scene/ChunkFormat.hpp"

#include <cstdint>
#include <string>

namespace tovnik {

class Node {
public:
    Node() = default;
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;
    virtual ~Node();

    // Draws the node by itself (debug drawing for most types).
    virtual void draw();
    // Brings the node's own animated state up to the scene clock.
    virtual void update();

    // "\nnodeType: %i nodeID: %i refCount: %i\n"
    void printNode() const;

    uint32_t nodeType = qiv::kNodeTypeNode;
    uint32_t nodeID = 0;
    std::string name; // empty when the node has none
    int32_t refCount = 0;
};

} // namespace tovnik
