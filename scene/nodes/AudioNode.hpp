#pragma once
// Records that a scene file carried an AUDIO chunk; holds nothing and does nothing.
#include "scene/nodes/Node.hpp"

namespace tovnik {

class AudioNode : public Node {
public:
    AudioNode() = default;
};

} // namespace tovnik
