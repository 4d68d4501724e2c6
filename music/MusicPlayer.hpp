#pragma once
// Placeholder until the audio layer lands: plays nothing and reports silence.
#include <cstdint>

namespace tovnik {

class MusicPlayer {
public:
    bool init(bool soundEnabled, int frequency, void* window);
    bool load(const char* name, uint32_t flags);
    void play();
    void stop();
    bool shutdown();
    void getLevels(int* left, int* right) const;
    void setDSP(bool on);
};

} // namespace tovnik
