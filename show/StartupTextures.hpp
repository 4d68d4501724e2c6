#pragma once
// The textures of the data image that the scenes' first draws load at start-up, in the order they
// load them, each named once (a texture loaded before is shared, not loaded again). The texture
// prefetch decodes these ahead.
#include <string>
#include <vector>

namespace tovnik {

std::vector<std::string> startupTextures();

} // namespace tovnik
