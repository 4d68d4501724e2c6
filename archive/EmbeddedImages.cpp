// Placeholder until the build embeds the packed images: both are empty.
#include "archive/EmbeddedImages.hpp"

namespace tovnik {

EmbeddedArchive musicImage() { return {}; }
EmbeddedArchive dataImage() { return {}; }

} // namespace tovnik
