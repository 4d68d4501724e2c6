#pragma once
// The limb-mesh generator: a body for a skeleton. Every bone (a joint to each of its children)
// becomes a tapered capsule modelled in the rest pose, in the space the root joint sits in, and the
// skin binds each of its vertices to the bone's joint with smooth weights that blend, half and half
// at every joint, into the bone above and the bone below. Texture coordinates: u runs once around a
// limb (0.5 on the side that faces +z in the rest pose), v runs up the whole figure (0 at its lowest
// point, 1 at its highest), so a picture can bake the figure's shading.
#include "tools/scenes/SceneModel.hpp"

#include <string>
#include <vector>

namespace tovnik::scenebuild {

// Appends the limbs of the tree under joints[root] to mesh (one group, not closed) and one list of
// influences per appended vertex to skin. `segments` is the number of sides around each limb.
void addLimbs(MeshDef& mesh, SkinDef& skin, const std::vector<JointDef>& joints, size_t root, int segments);

} // namespace tovnik::scenebuild
