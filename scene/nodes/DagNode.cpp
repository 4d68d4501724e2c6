/*
 * Implements the hierarchy links and the depth-bounded walks. propagateMatrices passes each
 * parent's world matrix to its joint, transform and plain DagNode children. propagateVisibility
 * carries a hidden flag downward, and hasAncestorOrSelf follows parent links upward. Here the
 * matrix methods do nothing and the matrix getters return null, leaving both to subclasses. Parent
 * and children are not owned, so the destructor only drops the pointers.
 */
#include "scene/nodes/DagNode.hpp"

#include "base/Trace.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tovnik {
namespace {

bool takesWorldMatrix(uint32_t nodeType)
{
    return nodeType == qiv::kNodeTypeJoint || nodeType == qiv::kNodeTypeTransform || nodeType == qiv::kNodeTypeDagNode;
}

} // namespace

DagNode::DagNode() : local(Mat4::identity()), world(Mat4::identity()) { nodeType = qiv::kNodeTypeDagNode; }

DagNode::~DagNode()
{
    parent = nullptr;
    children.clear();
}

void DagNode::computeLocalMatrix() {}

void DagNode::updateWorldMatrix(const DagNode&) {}

void DagNode::updateRootMatrix() {}

const float* DagNode::worldMatrix() const { return nullptr; }

const float* DagNode::localMatrix() const { return nullptr; }

void DagNode::addChild(DagNode* child) { children.push_back(child); }

void DagNode::removeChild(const DagNode* child)
{
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

bool DagNode::hasAncestorOrSelf(const DagNode* node) const
{
    const DagNode* current = this;
    for (int depth = 0; current != nullptr; ++depth) {
        // Returning once past kMaxDepth also ends the walk when the parent links form a cycle.
        if (current == node || depth > kMaxDepth) {
            return true;
        }
        current = current->parent;
    }
    return false;
}

void DagNode::propagateMatrices() { propagateMatricesBelow(0); }

void DagNode::propagateMatricesBelow(int depth)
{
    if (depth >= kMaxDepth) {
        return;
    }
    for (DagNode* child : children) {
        if (takesWorldMatrix(child->nodeType)) {
            child->updateWorldMatrix(*this);
            child->propagateMatricesBelow(depth + 1);
        }
    }
}

void DagNode::propagateVisibility(uint8_t flag) { propagateVisibilityBelow(flag, 0); }

void DagNode::propagateVisibilityBelow(uint8_t flag, int depth)
{
    // Only a non-intermediate mesh takes the inherited flag; any other node keeps its own visible
    // value. A hidden node passes 0 down, so a hidden transform hides its meshes even when the
    // caller passed 1.
    if (nodeType == qiv::kNodeTypeMesh && intermediate == 0) {
        visible = flag;
    }
    if (visible == 0) {
        flag = 0;
    }
    // The node at kMaxDepth is still updated; only its children are skipped.
    if (depth >= kMaxDepth) {
        return;
    }
    for (DagNode* child : children) {
        child->propagateVisibilityBelow(flag, depth + 1);
    }
}

void DagNode::print() const
{
    trace("parent: %i numChild: %i\n", static_cast<int>(reinterpret_cast<intptr_t>(parent)), numChild());
    printNode();
}

DagNode* asDagNode(Node* node) { return dynamic_cast<DagNode*>(node); }

} // namespace tovnik
