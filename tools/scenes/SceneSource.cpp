/*
 * Turns the text of a scene source into a SceneModel, one statement at a time. parseSceneSource
 * cuts the text into lines, drops '#' comments and trailing blanks, and joins lines that end in a
 * backslash. It splits each statement into words and hands them to Parser::statement, passing the
 * line where the statement began. Parser appends to the caller's model as it reads and keeps sets
 * of the names declared so far, so a statement can only refer to names declared above it. The
 * first failure records a "FILE:LINE: message" error and stops the read. Parser::finish then
 * checks the totals against the format's limits.
 */
#include "tools/scenes/SceneSource.hpp"

#include "scene/ChunkFormat.hpp"
#include "tools/scenes/LimbMesh.hpp"
#include "tools/scenes/MeshShapes.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

namespace tovnik::scenebuild {

namespace {

// Degrees-to-radians factor; for example "r 0 90 0" stores 90 * kDegrees, about 1.5708, in y.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// In parseWindows, a first window at 5 s gives a hidden key at 4 s (120 units), then the shown key
// at 5 s.
constexpr float kHiddenKeyLead = 1.0f; // seconds before a visibility window that the hidden key sits
constexpr int32_t kHoldEnds = 0;       // pre- and post-infinity: hold the end keys
// Upper bound on a tube's segment count; parseMesh checks the lower bound of 3 beside it.
constexpr int kMaxTubeSegments = 256;
// Bounds for the optional "sides N" of a skin; kDefaultLimbSides applies when the option is
// absent.
constexpr int kMaxLimbSides = 32;
constexpr int kDefaultLimbSides = 10;
// Checked as each light statement is read, so the ninth light fails at its own line.
constexpr size_t kMaxLights = 8;         // what GL offers
constexpr float kMaxSeconds = 100000.0f; // key and window times beyond this are refused

// One row per curve attribute keyword. angle marks values that parseCurve converts from degrees.
// light marks attributes whose target must be a light rather than a transform or joint.
struct Attribute {
    const char* name;
    uint32_t code;
    bool angle;
    bool light;
};

// Searched linearly by parseCurve. The first nine rows, tx to sz, are in the same order as the
// values array in restValue.
constexpr Attribute kAttributes[] = {
    {"tx", qiv::kAttrTranslateX, false, false}, {"ty", qiv::kAttrTranslateY, false, false},
    {"tz", qiv::kAttrTranslateZ, false, false}, {"rx", qiv::kAttrRotateX, true, false},
    {"ry", qiv::kAttrRotateY, true, false},     {"rz", qiv::kAttrRotateZ, true, false},
    {"sx", qiv::kAttrScaleX, false, false},     {"sy", qiv::kAttrScaleY, false, false},
    {"sz", qiv::kAttrScaleZ, false, false},     {"visible", qiv::kAttrVisibility, false, false},
    {"red", qiv::kAttrColorRed, false, true},   {"green", qiv::kAttrColorGreen, false, true},
    {"blue", qiv::kAttrColorBlue, false, true},
};

// Maps an interpolation keyword to the tangent type given to both the in- and out-tangent of every
// key of a curve.
struct Interpolation {
    const char* name;
    int32_t type;
};

constexpr Interpolation kInterpolations[] = {
    {"step", qiv::kTangentStep},
    {"linear", qiv::kTangentLinear},
    {"flat", qiv::kTangentFlat},
    {"smooth", qiv::kTangentSmooth},
};

// Holds the per-kind name sets that later statements check their references against. It must see
// statements in file order because every reference is to a name declared earlier.
class Parser {
public:
    // model_ refers to the caller's model, so every accepted statement lands there at once.
    Parser(const std::string& fileName, SceneModel& model) : fileName_(fileName), model_(model)
    {
        // The standard views and their transforms are added on writing; their names are taken.
        for (const char* name :
             {"persp", "perspShape", "top", "topShape", "front", "frontShape", "side", "sideShape"}) {
            names_.insert(name);
        }
    }

    // Requires a non-empty word list, since w[0] is read unchecked; parseSceneSource skips blank
    // statements. line becomes line_ for any error message.
    bool statement(int line, const std::vector<std::string>& words);
    // Runs after the last statement and checks the totals that no single statement can judge.
    bool finish();
    const std::string& error() const { return error_; }

private:
    // Returns false so that callers can write "return fail(...)". The false climbs up to
    // parseSceneSource, which stops at the first error.
    bool fail(const std::string& message)
    {
        error_ = fileName_ + ":" + std::to_string(line_) + ": " + message;
        return false;
    }
    bool number(const std::string& word, float& out);
    bool numbers(const std::vector<std::string>& words, size_t at, size_t count, float* out);
    bool seconds(const std::string& word, float& out);
    // Enforces one namespace for every kind of declared name, so a texture and a material cannot
    // share a name.
    bool newName(const std::string& name);
    bool isTransform(const std::string& name) const { return transforms_.count(name) != 0; }
    bool isJoint(const std::string& name) const { return joints_.count(name) != 0; }
    // Reads an optional trailing "uv U0 V0 U1 V1"; when absent, uv keeps the value the caller gave
    // it.
    bool uvOption(const std::vector<std::string>& words, size_t at, UvRect& uv);

    bool parseTransform(const std::vector<std::string>& w);
    bool parseJoint(const std::vector<std::string>& w);
    bool parseMesh(const std::vector<std::string>& w);
    bool parseSkin(const std::vector<std::string>& w);
    // The value a joint is modelled with for one transform attribute; used to give a joint's curve
    // its bind-pose key.
    float restValue(const std::string& joint, uint32_t code) const;
    bool parseTiles(const std::vector<std::string>& w);
    bool parseCurve(const std::vector<std::string>& w);
    bool parseWindows(const std::vector<std::string>& w, bool flash);

    std::string fileName_;
    SceneModel& model_;
    std::string error_;
    int line_ = 0;
    // Every declared name of any kind, plus the standard view names preloaded by the constructor.
    std::set<std::string> names_;
    // Per-kind sets, used only to check that a reference names something of the right kind.
    std::set<std::string> transforms_;
    std::map<std::string, size_t> joints_; // index in model_.joints
    std::set<std::string> lights_;
    std::set<std::string> textures_;
    std::set<std::string> materials_;
    // The (target, attribute code) pairs that already have a curve. parseCurve and parseWindows
    // share it, so a transform gets at most one visibility curve by either route.
    std::set<std::pair<std::string, uint32_t>> curveTargets_;
};

// The whole word must be consumed, so "1.5x" fails because strtof stops at 'x'. The explicit empty
// test is needed because an empty word leaves end at the start, which equals c_str() + size().
// isfinite rejects "inf" and "nan", and errno catches values out of float range.
bool Parser::number(const std::string& word, float& out)
{
    // strtof only sets errno on failure, so a stale value from an earlier call is cleared first.
    errno = 0;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || errno != 0 || !std::isfinite(out)) {
        return fail("'" + word + "' is not a number");
    }
    return true;
}

// Times are bounded in seconds, before the caller scales them into scene units.
bool Parser::seconds(const std::string& word, float& out)
{
    if (!number(word, out)) {
        return false;
    }
    if (std::fabs(out) > kMaxSeconds) {
        return fail("time '" + word + "' is out of range");
    }
    return true;
}

// Reads count consecutive words starting at index at into out. The count is checked before any
// word is read. "t 1 2" at index 2 gives at=3 and count=3, which needs 6 words against 5 and
// fails. at must be at least 1, because the message quotes words[at - 1].
bool Parser::numbers(const std::vector<std::string>& words, size_t at, size_t count, float* out)
{
    if (at + count > words.size()) {
        return fail("'" + words[0] + "' needs " + std::to_string(count) + " numbers after '" + words[at - 1] + "'");
    }
    for (size_t i = 0; i < count; ++i) {
        if (!number(words[at + i], out[i])) {
            return false;
        }
    }
    return true;
}

// Checks the length before the insert, so an overlong name is never reserved. insert().second is
// false for a duplicate of any kind.
bool Parser::newName(const std::string& name)
{
    if (name.size() > qiv::kMaxNameLength) {
        return fail("name '" + name + "' is longer than 63 characters");
    }
    if (!names_.insert(name).second) {
        return fail("'" + name + "' is declared twice");
    }
    return true;
}

// The option must end the statement: "uv" plus four numbers is exactly five words, so extra or
// missing words fail here rather than in numbers.
bool Parser::uvOption(const std::vector<std::string>& words, size_t at, UvRect& uv)
{
    if (at == words.size()) {
        return true;
    }
    if (words[at] != "uv" || at + 5 != words.size()) {
        return fail("expected 'uv U0 V0 U1 V1' at the end, found '" + words[at] + "'");
    }
    float v[4];
    if (!numbers(words, at + 1, 4, v)) {
        return false;
    }
    uv = {v[0], v[1], v[2], v[3]};
    return true;
}

bool Parser::statement(int line, const std::vector<std::string>& w)
{
    // Stored for fail, which stamps every message with the statement's first line.
    line_ = line;
    const std::string& verb = w[0];
    // The words are rejoined with single spaces, so the original spacing is lost. A later info
    // statement replaces an earlier one.
    if (verb == "info") {
        std::string text;
        for (size_t i = 1; i < w.size(); ++i) {
            text += (i > 1 ? " " : "") + w[i];
        }
        model_.info = text;
        return true;
    }
    if (verb == "audio") {
        if (w.size() != 2) {
            return fail("usage: audio FILE");
        }
        if (!model_.audio.empty()) {
            return fail("a scene names one sound file");
        }
        model_.audio = w[1];
        return true;
    }
    if (verb == "texture") {
        if (w.size() != 3) {
            return fail("usage: texture NAME FILE");
        }
        if (!newName(w[1])) {
            return false;
        }
        textures_.insert(w[1]);
        model_.textures.push_back({w[1], w[2]});
        return true;
    }
    if (verb == "material") {
        if (w.size() != 2 && w.size() != 3) {
            return fail("usage: material NAME [TEXTURE]");
        }
        // The texture reference is checked before the name is claimed.
        if (w.size() == 3 && textures_.count(w[2]) == 0) {
            return fail("unknown texture '" + w[2] + "'");
        }
        if (!newName(w[1])) {
            return false;
        }
        materials_.insert(w[1]);
        model_.materials.push_back({w[1], w.size() == 3 ? w[2] : std::string()});
        return true;
    }
    if (verb == "transform") {
        return parseTransform(w);
    }
    if (verb == "light" || verb == "camera") {
        const bool light = verb == "light";
        // A camera has exactly 3 words. A light has 3, or 8 with "color" and four numbers.
        if (w.size() < 3 || (!light && w.size() != 3) || (light && w.size() != 3 && w.size() != 8)) {
            return fail(light ? "usage: light NAME TRANSFORM [color R G B A]" : "usage: camera NAME TRANSFORM");
        }
        if (!isTransform(w[2])) {
            return fail("unknown transform '" + w[2] + "'");
        }
        if (!newName(w[1])) {
            return false;
        }
        // The light and camera checks and the name claim run above this point, before the camera
        // is added.
        if (!light) {
            if (!model_.cameras.empty()) {
                return fail("a scene has one show camera");
            }
            model_.cameras.push_back({w[1], w[2]});
            return true;
        }
        if (model_.lights.size() == kMaxLights) {
            return fail("a scene has at most " + std::to_string(kMaxLights) + " lights");
        }
        LightDef def{w[1], w[2], {}};
        // A light without a color clause is given these four components.
        def.colour = {1.0f, 1.0f, 1.0f, 0.0f};
        if (w.size() == 8) {
            if (w[3] != "color") {
                return fail("expected 'color', found '" + w[3] + "'");
            }
            // Writes the four parsed numbers straight into the colour components.
            if (!numbers(w, 4, 4, def.colour.data())) {
                return false;
            }
        }
        lights_.insert(w[1]);
        model_.lights.push_back(def);
        return true;
    }
    if (verb == "joint") {
        return parseJoint(w);
    }
    if (verb == "mesh") {
        return parseMesh(w);
    }
    if (verb == "skin") {
        return parseSkin(w);
    }
    if (verb == "tiles") {
        return parseTiles(w);
    }
    if (verb == "curve") {
        return parseCurve(w);
    }
    if (verb == "show" || verb == "flash") {
        return parseWindows(w, verb == "flash");
    }
    return fail("unknown statement '" + verb + "'");
}

// Fields come as key/value groups in any order, and a repeated key overwrites the earlier one. A
// parent must already be a declared transform, and the name joins transforms_ only at the end. So
// a transform cannot be its own parent, and the hierarchy cannot loop.
bool Parser::parseTransform(const std::vector<std::string>& w)
{
    if (w.size() < 2) {
        return fail("usage: transform NAME [parent P] [t X Y Z] [r X Y Z] [s X Y Z] [pivot X Y Z]");
    }
    TransformDef def;
    def.name = w[1];
    size_t i = 2;
    while (i < w.size()) {
        const std::string& key = w[i];
        if (key == "parent") {
            if (i + 1 >= w.size() || !isTransform(w[i + 1])) {
                return fail("parent must name a transform declared before");
            }
            def.parent = w[i + 1];
            i += 2;
            continue;
        }
        // Picks the vector that the three numbers after the key fill; nullptr marks an unknown
        // key.
        Vec* target = key == "t"       ? &def.translate
                      : key == "r"     ? &def.rotate
                      : key == "s"     ? &def.scale
                      : key == "pivot" ? &def.pivot
                                       : nullptr;
        if (target == nullptr) {
            return fail("unknown transform field '" + key + "'");
        }
        float v[3];
        if (!numbers(w, i + 1, 3, v)) {
            return false;
        }
        const float k = key == "r" ? kDegrees : 1.0f;
        *target = {v[0] * k, v[1] * k, v[2] * k};
        // Skips the key and its three numbers.
        i += 4;
    }
    // The name is claimed only after every field parsed, so field errors are reported first.
    if (!newName(def.name)) {
        return false;
    }
    transforms_.insert(def.name);
    model_.transforms.push_back(def);
    return true;
}

// Like parseTransform, but a joint's parent must be a joint, it has no scale or pivot, and
// "radius" takes two numbers instead of three.
bool Parser::parseJoint(const std::vector<std::string>& w)
{
    if (w.size() < 2) {
        return fail("usage: joint NAME [parent J] [t X Y Z] [r X Y Z] [radius START END]");
    }
    JointDef def;
    def.name = w[1];
    size_t i = 2;
    while (i < w.size()) {
        const std::string& key = w[i];
        if (key == "parent") {
            if (i + 1 >= w.size() || !isJoint(w[i + 1])) {
                return fail("a joint's parent must name a joint declared before");
            }
            def.parent = w[i + 1];
            i += 2;
            continue;
        }
        float v[3];
        if (key == "radius") {
            if (!numbers(w, i + 1, 2, v)) {
                return false;
            }
            if (v[0] < 0.0f || v[1] < 0.0f) {
                return fail("a limb radius is not negative");
            }
            def.radiusStart = v[0];
            def.radiusEnd = v[1];
            // Skips "radius" and its two numbers.
            i += 3;
            continue;
        }
        if (key != "t" && key != "r") {
            return fail("unknown joint field '" + key + "'");
        }
        if (!numbers(w, i + 1, 3, v)) {
            return false;
        }
        const float k = key == "r" ? kDegrees : 1.0f;
        (key == "t" ? def.translate : def.rotate) = {v[0] * k, v[1] * k, v[2] * k};
        i += 4;
    }
    if (!newName(def.name)) {
        return false;
    }
    // Recorded before the push, so the value is the joint's index in model_.joints; restValue and
    // addLimbs use that index.
    joints_[def.name] = model_.joints.size();
    model_.joints.push_back(def);
    return true;
}

bool Parser::parseSkin(const std::vector<std::string>& w)
{
    // Five words without the option, seven with "sides N".
    if (w.size() != 5 && w.size() != 7) {
        return fail("usage: skin NAME TRANSFORM MATERIAL ROOTJOINT [sides N]");
    }
    if (!isTransform(w[2])) {
        return fail("unknown transform '" + w[2] + "'");
    }
    if (materials_.count(w[3]) == 0) {
        return fail("unknown material '" + w[3] + "'");
    }
    if (!isJoint(w[4])) {
        return fail("unknown joint '" + w[4] + "'");
    }
    // Read as a float like any number, then required to be a whole number from 3 to kMaxLimbSides,
    // so "10.5" and "2" both fail.
    float sides = kDefaultLimbSides;
    if (w.size() == 7) {
        if (w[5] != "sides") {
            return fail("expected 'sides N', found '" + w[5] + "'");
        }
        if (!number(w[6], sides)) {
            return false;
        }
    }
    if (sides < 3.0f || sides > kMaxLimbSides || sides != std::floor(sides)) {
        return fail("a limb has 3 to " + std::to_string(kMaxLimbSides) + " sides");
    }
    // The mesh and its skin are built together. addLimbs gets the joint list and the root joint's
    // index and fills both. An empty face list afterwards is reported as a root with no bones
    // below it.
    MeshDef mesh;
    mesh.name = w[1];
    mesh.parent = w[2];
    SkinDef skin;
    skin.mesh = w[1];
    addLimbs(mesh, skin, model_.joints, joints_.at(w[4]), static_cast<int>(sides));
    if (mesh.faces.empty()) {
        return fail("joint '" + w[4] + "' has no bones below it");
    }
    // The limb faces are closed as one group with the skin's material.
    endGroup(mesh, w[3]);
    if (!newName(mesh.name)) {
        return false;
    }
    model_.meshes.push_back(std::move(mesh));
    model_.skins.push_back(std::move(skin));
    return true;
}

float Parser::restValue(const std::string& joint, uint32_t code) const
{
    // Only called from parseCurve for a joint target. There light attributes are refused, since
    // names are unique and a joint is not a light, and visibility is refused too. That leaves only
    // the nine transform codes.
    const JointDef& j = model_.joints[joints_.at(joint)];
    const float values[] = {j.translate.x, j.translate.y, j.translate.z, j.rotate.x, j.rotate.y,
                            j.rotate.z,    1.0f,          1.0f,          1.0f};
    // Joints have no scale field, so the three scale slots give 1.
    return values[(code - qiv::kAttrTranslateX) / qiv::kAttrCodeStep];
}

// Each shape takes its own count of numbers, then an optional uv clause at the next index: 7 for
// quad, 8 for box and tube.
bool Parser::parseMesh(const std::vector<std::string>& w)
{
    if (w.size() < 5) {
        return fail("usage: mesh NAME TRANSFORM MATERIAL quad|box|tube ...");
    }
    if (!isTransform(w[2])) {
        return fail("unknown transform '" + w[2] + "'");
    }
    if (materials_.count(w[3]) == 0) {
        return fail("unknown material '" + w[3] + "'");
    }
    MeshDef mesh;
    mesh.name = w[1];
    mesh.parent = w[2];
    const std::string& shape = w[4];
    UvRect uv;
    if (shape == "quad") {
        float v[2];
        if (!numbers(w, 5, 2, v) || !uvOption(w, 7, uv)) {
            return false;
        }
        addQuad(mesh, v[0], v[1], uv);
    } else if (shape == "box") {
        float v[3];
        if (!numbers(w, 5, 3, v) || !uvOption(w, 8, uv)) {
            return false;
        }
        addBox(mesh, v[0], v[1], v[2], uv);
    } else if (shape == "tube") {
        float v[3];
        if (!numbers(w, 5, 3, v) || !uvOption(w, 8, uv)) {
            return false;
        }
        // The segment count arrives as a float, so "tube 1 2 8.5" fails the whole-number test.
        if (v[2] < 3.0f || v[2] > kMaxTubeSegments || v[2] != std::floor(v[2])) {
            return fail("a tube has 3 to 256 segments");
        }
        addTube(mesh, v[0], v[1], static_cast<int>(v[2]), uv);
    } else {
        return fail("unknown shape '" + shape + "' (quad, box or tube)");
    }
    endGroup(mesh, w[3]);
    if (!newName(mesh.name)) {
        return false;
    }
    model_.meshes.push_back(std::move(mesh));
    return true;
}

// Builds one mesh of quads in a row along x, one quad and face group per material word. The
// materials follow W H GAP and an optional uv clause.
bool Parser::parseTiles(const std::vector<std::string>& w)
{
    if (w.size() < 7) {
        return fail("usage: tiles NAME TRANSFORM W H GAP [uv U0 V0 U1 V1] MATERIAL...");
    }
    if (!isTransform(w[2])) {
        return fail("unknown transform '" + w[2] + "'");
    }
    float v[3];
    if (!numbers(w, 3, 3, v)) {
        return false;
    }
    UvRect uv;
    size_t first = 6;
    // w[6] exists because the size is at least 7. With "uv", the materials start after its four
    // numbers, at index 11.
    if (w[6] == "uv") {
        float r[4];
        if (!numbers(w, 7, 4, r)) {
            return false;
        }
        uv = {r[0], r[1], r[2], r[3]};
        first = 11;
    }
    // Covers "uv" followed by nothing more, and "uv" taking the place of the only material.
    if (first >= w.size()) {
        return fail("a row of tiles needs at least one material");
    }
    MeshDef mesh;
    mesh.name = w[1];
    mesh.parent = w[2];
    const size_t count = w.size() - first;
    const float pitch = v[0] + v[2];
    for (size_t i = 0; i < count; ++i) {
        const std::string& material = w[first + i];
        if (materials_.count(material) == 0) {
            return fail("unknown material '" + material + "'");
        }
        // Centres the row on x = 0 with centres one pitch apart. With three tiles, W 2 and GAP
        // 0.5, the pitch is 2.5 and the centres are -2.5, 0 and 2.5; a single tile sits at 0.
        const float centre = (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * pitch;
        addQuad(mesh, v[0], v[1], uv, centre);
        // Closing the group after each quad gives each tile its own material.
        endGroup(mesh, material);
    }
    if (!newName(mesh.name)) {
        return false;
    }
    model_.meshes.push_back(std::move(mesh));
    return true;
}

// Builds one CurveDef for TARGET.ATTR with keys in scene units, after checking the target's kind
// and that it has no curve yet. A joint's curve also gets a leading key at the bind pose.
bool Parser::parseCurve(const std::vector<std::string>& w)
{
    if (w.size() < 4) {
        return fail("usage: curve TARGET.ATTR step|linear|smooth|flat [cycle] TIME=VALUE...");
    }
    // Splits at the last dot, so the target may itself contain dots: "a.b.tx" gives target "a.b"
    // and attribute "tx".
    const size_t dot = w[1].rfind('.');
    if (dot == std::string::npos) {
        return fail("expected TARGET.ATTR, found '" + w[1] + "'");
    }
    const std::string target = w[1].substr(0, dot);
    const std::string attributeName = w[1].substr(dot + 1);
    const Attribute* attribute = nullptr;
    for (const Attribute& a : kAttributes) {
        if (attributeName == a.name) {
            attribute = &a;
        }
    }
    if (attribute == nullptr) {
        return fail("unknown attribute '" + attributeName + "'");
    }
    const bool joint = isJoint(target);
    // A light attribute needs a declared light. Any other attribute needs a transform or a joint.
    if (attribute->light ? lights_.count(target) == 0 : !isTransform(target) && !joint) {
        return fail("'" + attributeName + "' needs " + (attribute->light ? "a light" : "a transform") + ", not '" +
                    target + "'");
    }
    if (joint && attribute->code == qiv::kAttrVisibility) {
        return fail("a joint has no visibility; show or hide the transform above its skin");
    }
    // Claimed before the keys are parsed; a failure stops the whole read anyway.
    if (!curveTargets_.insert({target, attribute->code}).second) {
        return fail("'" + w[1] + "' already has a curve");
    }
    const Interpolation* interpolation = nullptr;
    for (const Interpolation& i : kInterpolations) {
        if (w[2] == i.name) {
            interpolation = &i;
        }
    }
    if (interpolation == nullptr) {
        return fail("unknown interpolation '" + w[2] + "' (step, linear, smooth or flat)");
    }
    CurveDef curve;
    curve.name = target + "_" + attributeName;
    curve.target = target;
    curve.attribute = attribute->code;
    curve.preInfinity = kHoldEnds;
    curve.postInfinity = kHoldEnds;
    size_t i = 3;
    // w[3] exists because the size is at least 4. "cycle" with no keys after it ends in the "needs
    // at least one key" error.
    if (w[i] == "cycle") {
        curve.preInfinity = qiv::kInfinityCycle;
        curve.postInfinity = qiv::kInfinityCycle;
        ++i;
    }
    // The split is at the first '=', so a negative value such as "2=-1" works.
    for (; i < w.size(); ++i) {
        const size_t equals = w[i].find('=');
        if (equals == std::string::npos) {
            return fail("expected TIME=VALUE, found '" + w[i] + "'");
        }
        float time = 0.0f;
        float value = 0.0f;
        if (!seconds(w[i].substr(0, equals), time) || !number(w[i].substr(equals + 1), value)) {
            return false;
        }
        // 2.5 s becomes 75 units, and for angle attributes a value of 90 becomes about 1.5708.
        KeyDef key{time * kUnitsPerSecond, value * (attribute->angle ? kDegrees : 1.0f), interpolation->type,
                   interpolation->type};
        // Compared after scaling. Equal times are refused, so the times strictly increase.
        if (!curve.keys.empty() && key.time <= curve.keys.back().time) {
            return fail("key times must increase ('" + w[i] + "')");
        }
        curve.keys.push_back(key);
    }
    if (curve.keys.empty()) {
        return fail("a curve needs at least one key");
    }
    if (joint) {
        // The loader takes the bind pose where it evaluates curves while linking: there the joint
        // holds its rest value, the pose the limbs are modelled in.
        if (curve.keys.front().time <= qiv::kBindPoseTime || curve.preInfinity == qiv::kInfinityCycle) {
            return fail("a joint's curve starts after the bind pose and does not cycle");
        }
        // A step key holding the joint's rest value from the bind pose until the first key given.
        curve.keys.insert(curve.keys.begin(), KeyDef{qiv::kBindPoseTime, restValue(target, attribute->code),
                                                     qiv::kTangentStep, qiv::kTangentStep});
    }
    model_.curves.push_back(std::move(curve));
    return true;
}

// Builds a visibility curve of step keys: 0 shortly before the first window, then 1 at each
// window's start and 0 at its end. "show" reads FROM-TO words from index 2; "flash" reads a LENGTH
// and then start times from index 3.
bool Parser::parseWindows(const std::vector<std::string>& w, bool flash)
{
    const size_t first = flash ? 3 : 2;
    if (w.size() <= first) {
        return fail(flash ? "usage: flash TRANSFORM LENGTH TIME..." : "usage: show TRANSFORM FROM-TO...");
    }
    if (!isTransform(w[1])) {
        return fail("unknown transform '" + w[1] + "'");
    }
    // Shares curveTargets_ with parseCurve, so "curve T.visible" and "show T" exclude each other.
    if (!curveTargets_.insert({w[1], qiv::kAttrVisibility}).second) {
        return fail("'" + w[1] + "' already has a visibility curve");
    }
    float length = 0.0f;
    if (flash && (!seconds(w[2], length) || length <= 0.0f)) {
        // error_ can only be non-empty here if seconds just failed, since any earlier failure ends
        // the read. An empty error_ means the length parsed but was not above 0.
        return error_.empty() ? fail("a flash lasts longer than 0 seconds") : false;
    }
    CurveDef curve;
    curve.name = w[1] + "_visible";
    curve.target = w[1];
    curve.attribute = qiv::kAttrVisibility;
    curve.preInfinity = kHoldEnds;
    curve.postInfinity = kHoldEnds;
    auto key = [](float seconds, float value) {
        return KeyDef{seconds * kUnitsPerSecond, value, qiv::kTangentStep, qiv::kTangentStep};
    };
    // Far below any allowed time, so the first window always passes the order check.
    float previousEnd = -1e30f;
    for (size_t i = first; i < w.size(); ++i) {
        float from = 0.0f;
        float to = 0.0f;
        if (flash) {
            if (!seconds(w[i], from)) {
                return false;
            }
            to = from + length;
        } else {
            // The search starts at index 1, so a leading minus is not taken as the separator:
            // "-2-3" gives -2 to 3.
            const size_t dash = w[i].find('-', 1);
            if (dash == std::string::npos) {
                return fail("expected FROM-TO, found '" + w[i] + "'");
            }
            if (!seconds(w[i].substr(0, dash), from) || !seconds(w[i].substr(dash + 1), to)) {
                return false;
            }
        }
        // "1-3 3-4" fails because 3 is not after the previous end of 3; windows may not touch.
        if (to <= from || from <= previousEnd) {
            return fail("windows must be in order, apart and longer than 0 ('" + w[i] + "')");
        }
        // Windows 2-4 and 6-7 give keys, in seconds, (1,0) (2,1) (4,0) (6,1) (7,0), each times 30
        // in units.
        if (curve.keys.empty()) {
            curve.keys.push_back(key(from - kHiddenKeyLead, 0.0f));
        }
        curve.keys.push_back(key(from, 1.0f));
        curve.keys.push_back(key(to, 0.0f));
        previousEnd = to;
    }
    model_.curves.push_back(std::move(curve));
    return true;
}

// Limits taken from the header: 53 meshes, 112 curves, and 67 transforms less the 4 standard
// views, which leaves 63 declared transforms.
bool Parser::finish()
{
    if (model_.cameras.empty()) {
        return fail("the scene has no show camera (camera NAME TRANSFORM)");
    }
    if (model_.meshes.size() > kMaxMeshes) {
        return fail("more than " + std::to_string(kMaxMeshes) + " meshes");
    }
    if (model_.transforms.size() + kStandardViews > kMaxTransforms) {
        return fail("more than " + std::to_string(kMaxTransforms - kStandardViews) + " transforms");
    }
    if (model_.curves.size() > kMaxCurves) {
        return fail("more than " + std::to_string(kMaxCurves) + " curves");
    }
    return true;
}

} // namespace

// The model is reset first, so a failed read never leaves an earlier scene's data behind. Its name
// is the file name without directory or last extension: ".../intro.scene" gives "intro", and a
// name without a dot is kept whole.
bool parseSceneSource(const std::string& text, const std::string& fileName, SceneModel& model, std::string& error)
{
    model = SceneModel{};
    const size_t slash = fileName.find_last_of('/');
    const std::string base = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    model.name = base.substr(0, base.rfind('.'));
    Parser parser(fileName, model);
    std::istringstream in(text);
    std::string raw;
    std::string pending;
    int line = 0;
    int statementLine = 0;
    while (std::getline(in, raw)) {
        ++line;
        // A '#' anywhere ends the line's content, even in the middle of a word.
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) {
            raw.erase(hash);
        }
        // Trailing blanks go first, so a backslash followed by spaces still continues the line.
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) {
            raw.pop_back();
        }
        // A statement that spans lines reports errors at its first line.
        if (pending.empty()) {
            statementLine = line;
        }
        const bool continues = !raw.empty() && raw.back() == '\\';
        if (continues) {
            raw.pop_back();
        }
        // Joined with a space, so "a\" followed by "b" gives two words, not "ab".
        pending += " " + raw;
        if (continues) {
            continue;
        }
        std::istringstream split(pending);
        pending.clear();
        std::vector<std::string> words;
        std::string word;
        while (split >> word) {
            words.push_back(word);
        }
        // Lines left with nothing after comment removal produce no words and are skipped.
        if (!words.empty() && !parser.statement(statementLine, words)) {
            error = parser.error();
            return false;
        }
    }
    if (!parser.finish()) {
        error = parser.error();
        return false;
    }
    return true;
}

} // namespace tovnik::scenebuild
