#pragma once
// A node of the spatial hierarchy (transforms, joints, meshes, lights, cameras): local and world
// matrices, a parent, children in hierarchy-chunk order, and the visible and intermediate flags.
// Subclasses may override how the local and world matrices are made. Links to parent and children are non-owning
// pointers into the scene's arrays.
#include "math/Mat4.hpp"
#include "scene/nodes/Node.hpp"

#include <cstdint>
#include <vector>

namespace tovnik {

class DagNode : public Node {
public:
    // Hierarchy walks stop this many levels below their start, so no file can exhaust the stack.
    static constexpr int kMaxDepth = 1000;

    DagNode();
    DagNode(const DagNode&) = default;
    DagNode& operator=(const DagNode&) = default;
    ~DagNode() override;

    virtual void computeLocalMatrix();
    virtual void updateWorldMatrix(const DagNode& parentNode);
    virtual void updateRootMatrix();
    // The matrices children and drawing use, as 16 floats; null for a node that keeps none.
    virtual const float* worldMatrix() const;
    virtual const float* localMatrix() const;

    // Appends child to children; does not set the child's parent.
    void addChild(DagNode* child);
    // Removes child from children if it is there.
    void removeChild(const DagNode* child);
    void setParent(DagNode* newParent) { parent = newParent; }
    DagNode* getParent() const { return parent; }
    int numChild() const { return static_cast<int>(children.size()); }
    bool isVisible() const { return visible != 0; }
    bool isIntermediate() const { return intermediate != 0; }
    void setIntermediate(bool flag) { intermediate = flag ? 1 : 0; }

    // True when node is this node or one of its ancestors (or the chain is too deep to tell).
    bool hasAncestorOrSelf(const DagNode* node) const;

    // World matrices down the hierarchy, depth first: joints, transforms and plain DagNodes only;
    // a mesh, light or camera child is skipped with everything below it.
    void propagateMatrices();
    // A mesh that is not intermediate takes flag; a hidden node hides everything below it.
    void propagateVisibility(uint8_t flag);

    // "parent: %i numChild: %i\n", then the Node line.
    void print() const;

    Mat4 local;
    Mat4 world;
    DagNode* parent = nullptr;
    std::vector<DagNode*> children;
    uint8_t visible = 1;
    uint8_t intermediate = 0;

private:
    void propagateMatricesBelow(int depth);
    void propagateVisibilityBelow(uint8_t flag, int depth);
};

// The node as a DagNode when its type is one of the hierarchy types, else null.
DagNode* asDagNode(Node* node);

} // namespace tovnik
