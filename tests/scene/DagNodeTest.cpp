/*
 * Checks how DagNode walks a hand-built tree: visibility and world matrices pushed down from a
 * root, copying, and the depth limit on walks. Each test wires its nodes with link and starts
 * walks at the root. The matrix tests call updateRootMatrix before propagateMatrices so that the
 * root's world matrix is set first.
 */
#include "scene/nodes/DagNode.hpp"
#include "scene/nodes/Mesh.hpp"
#include "scene/nodes/Transform.hpp"

#include <gtest/gtest.h>

namespace tovnik {
namespace {

// addChild and setParent are separate calls, so both directions of the link are set here.
void link(DagNode& parent, DagNode& child)
{
    parent.addChild(&child);
    child.setParent(&parent);
}

TEST(DagNode, VisibilityFollowsEveryAncestorButSparesIntermediateMeshes)
{
    Transform root;
    Transform hidden;
    Transform shownBelowHidden;
    Mesh deep;
    Mesh intermediate;
    Transform shown;
    Mesh visibleMesh;
    link(root, hidden);
    link(hidden, shownBelowHidden);
    link(shownBelowHidden, deep);
    link(hidden, intermediate);
    link(root, shown);
    link(shown, visibleMesh);
    hidden.visible = 0;
    intermediate.setIntermediate(true);
    intermediate.visible = 1;
    // Though cleared here, this flag reads visible after propagation, because an ordinary mesh's
    // flag is overwritten with what comes down from its visible parent.
    visibleMesh.visible = 0;

    root.propagateVisibility(1);
    EXPECT_FALSE(deep.isVisible()) << "a hidden transform hides everything below it, however deep";
    EXPECT_TRUE(shownBelowHidden.isVisible()) << "a transform's own flag is never overwritten";
    EXPECT_TRUE(intermediate.isVisible()) << "an intermediate mesh keeps its flag";
    EXPECT_TRUE(visibleMesh.isVisible());

    hidden.visible = 1;
    root.propagateVisibility(1);
    EXPECT_TRUE(deep.isVisible());
}

TEST(DagNode, MatricesReachTransformsButNotLeavesOrWhatHangsBelowThem)
{
    Transform root;
    Transform child;
    Mesh mesh;
    Transform belowMesh;
    link(root, child);
    link(root, mesh);
    link(mesh, belowMesh);
    root.setTranslate(1, 0, 0);
    root.setScale(1, 1, 1);
    child.setTranslate(0, 2, 0);
    child.setScale(1, 1, 1);
    belowMesh.setTranslate(0, 0, 3);
    belowMesh.setScale(1, 1, 1);

    root.updateRootMatrix();
    root.propagateMatrices();
    EXPECT_EQ(child.world[12], 1.0f);
    EXPECT_EQ(child.world[13], 2.0f);
    EXPECT_EQ(mesh.world, Mat4::identity());
    // belowMesh is a transform with its own translate, yet it keeps the identity, because the walk
    // does not go on past a mesh.
    EXPECT_EQ(belowMesh.world, Mat4::identity());
}

TEST(DagNode, CopyRefersToTheSameNeighboursWithItsOwnMatrices)
{
    Transform parent;
    Transform node;
    Transform child;
    link(parent, node);
    link(node, child);
    Transform copy(node);
    EXPECT_EQ(copy.getParent(), &parent);
    ASSERT_EQ(copy.numChild(), 1);
    EXPECT_EQ(copy.children[0], &child);
    copy.local[0] = 5.0f;
    EXPECT_EQ(node.local[0], 1.0f);
    EXPECT_EQ(parent.numChild(), 1) << "the parent does not learn of the copy";
}

TEST(DagNode, WalksStopAtTheDepthLimit)
{
    std::vector<Transform> chain(DagNode::kMaxDepth + 50);
    for (size_t i = 1; i < chain.size(); ++i) {
        link(chain[i - 1], chain[i]);
        chain[i].setTranslate(1, 0, 0);
        chain[i].setScale(1, 1, 1);
    }
    chain[0].setScale(1, 1, 1);
    chain[0].updateRootMatrix();
    chain[0].propagateMatrices();
    chain[0].propagateVisibility(1);
    // chain[0] has no translate and each later node adds 1 in x, so the node kMaxDepth links down
    // sits at x = kMaxDepth, while nodes past the limit stay at identity.
    EXPECT_EQ(chain[DagNode::kMaxDepth].world[12], static_cast<float>(DagNode::kMaxDepth));
    EXPECT_EQ(chain.back().world, Mat4::identity());
    // The ancestor search from the last node still reaches chain[0], kMaxDepth + 49 links up.
    EXPECT_TRUE(chain.back().hasAncestorOrSelf(&chain[0]));
}

} // namespace
} // namespace tovnik
