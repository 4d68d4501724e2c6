/*
 * Gives the base node empty draw and update for subclasses to override, and prints its type, ID
 * and reference count.
 */
#include "scene/nodes/Node.hpp"

#include "base/Trace.hpp"

#include <cstdio>

namespace tovnik {

Node::~Node() = default;

void Node::draw() {}

void Node::update() {}

void Node::printNode() const
{
    trace("\nnodeType: %i nodeID: %i refCount: %i\n", static_cast<int>(nodeType), static_cast<int>(nodeID), refCount);
}

} // namespace tovnik
