#pragma once
// The two archive images compiled into the program: the music image ("g.it") and the data image
// (the ten scene files and the textures). Each call gives the same record.
#include "archive/Archive.hpp"

#include <span>

namespace tovnik {

EmbeddedArchive musicImage();
EmbeddedArchive dataImage();

// The textures of the data image that the scenes' first draws load at start-up, in the order they
// load them (the scenes in the show's load order), each named once: a texture loaded before is
// shared, not loaded again. Written by the scene builder from the scenes.
std::span<const char* const> startupTextures();

} // namespace tovnik
