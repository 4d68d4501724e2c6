#pragma once
// The two archive images compiled into the program: the music image ("g.it") and the data image
// (the ten scene files and the textures). Each call gives a fresh record with position 0.
#include "archive/Archive.hpp"

namespace tovnik {

EmbeddedArchive musicImage();
EmbeddedArchive dataImage();

} // namespace tovnik
