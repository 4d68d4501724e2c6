#pragma once
// Reads a scene source (data/scenes/*.scene): one statement per line, '#' starts a comment, a line
// ending in '\' continues on the next. Times are seconds of show time (turned into scene time units,
// 30 per second); angles are degrees (turned into radians). Statements:
//
//   info TEXT...                          words for the INFO block
//   audio FILE                            the sound file the AUDIO chunk names
//   texture NAME FILE                     an image of the data archive
//   material NAME [TEXTURE]
//   transform NAME [parent P] [t X Y Z] [r X Y Z] [s X Y Z] [pivot X Y Z]
//   light NAME TRANSFORM [color R G B A]  up to eight
//   camera NAME TRANSFORM                 the show camera (the four standard views come by themselves)
//   mesh NAME TRANSFORM MATERIAL quad W H [uv U0 V0 U1 V1]
//   mesh NAME TRANSFORM MATERIAL box W H D [uv U0 V0 U1 V1]
//   mesh NAME TRANSFORM MATERIAL tube RADIUS HEIGHT SEGMENTS [uv U0 V0 U1 V1]
//   tiles NAME TRANSFORM W H GAP [uv U0 V0 U1 V1] MATERIAL...
//                                         a row of quads along x, one material each
//   joint NAME [parent J] [t X Y Z] [r X Y Z] [radius START END]
//                                         a bone; the limb from its parent to it is START thick at
//                                         the parent and END at the joint (radii)
//   skin NAME TRANSFORM MATERIAL ROOT [sides N]
//                                         a mesh of limbs around every bone under joint ROOT (see
//                                         LimbMesh.hpp), bound to the joints; the root joint's space
//                                         is TRANSFORM's
//   curve TARGET.ATTR step|linear|smooth|flat [cycle] TIME=VALUE...
//         ATTR: tx ty tz rx ry rz sx sy sz visible (transforms), the same but visible (joints),
//         red green blue (lights). A joint's curve holds the joint's rest value at the bind pose.
//   show TRANSFORM FROM-TO...             visible inside these windows only
//   flash TRANSFORM LENGTH TIME...        visible for LENGTH seconds from each TIME
//
// Names are declared before they are used. A broken source is refused with "FILE:LINE: message".
#include "tools/scenes/SceneModel.hpp"

#include <string>

namespace tovnik::scenebuild {

inline constexpr float kUnitsPerSecond = 30.0f;
inline constexpr size_t kMaxMeshes = 53;
inline constexpr size_t kMaxTransforms = 67; // including the four standard views
inline constexpr size_t kMaxCurves = 112;
inline constexpr size_t kStandardViews = 4;

// Parses `text` (from the file `fileName`, used in messages) into `model`; on failure returns false
// with the message in `error`.
bool parseSceneSource(const std::string& text, const std::string& fileName, SceneModel& model, std::string& error);

} // namespace tovnik::scenebuild
