#include "music/MusicPlayer.hpp"

namespace tovnik {

bool MusicPlayer::init(bool, int, void*) { return true; }
bool MusicPlayer::load(const char*, uint32_t) { return false; }
void MusicPlayer::play() {}
void MusicPlayer::stop() {}
bool MusicPlayer::shutdown() { return true; }
void MusicPlayer::getLevels(int* left, int* right) const
{
    *left = 0;
    *right = 0;
}
void MusicPlayer::setDSP(bool) {}

} // namespace tovnik
