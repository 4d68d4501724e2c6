/*
 * Opens SDL's default audio device for signed 16-bit stereo and lets SDL's audio thread fill each
 * block it needs from the mixer. The audio subsystem is initialised once per output and quit again
 * when opening fails or when the output is destroyed.
 */
#include "audio/DeviceOutput.hpp"

#include <SDL.h>

namespace tovnik {
namespace {

constexpr int kStereo = 2;
constexpr int kBytesPerFrame = kStereo * static_cast<int>(sizeof(int16_t));

} // namespace

std::unique_ptr<DeviceOutput> DeviceOutput::open(int frequency, Mixer& mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    // The output exists before the device so that its address can serve as the callback's
    // userdata. A failed open destroys it with device_ still 0, so its destructor neither closes
    // nor quits.
    std::unique_ptr<DeviceOutput> output(new DeviceOutput(0, mixer));
    SDL_AudioSpec wanted{};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kStereo;
    wanted.samples = kBlockFrames;
    wanted.callback = &DeviceOutput::fill;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device really takes.
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return output;
}

DeviceOutput::~DeviceOutput()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void DeviceOutput::start() { SDL_PauseAudioDevice(device_, 0); }

void DeviceOutput::stop()
{
    // Returns once the callback has left: no block is rendered after this.
    SDL_PauseAudioDevice(device_, 1);
}

void DeviceOutput::fill(void* user, uint8_t* stream, int length)
{
    auto* output = static_cast<DeviceOutput*>(user);
    // SDL gives the length in bytes, four per stereo frame; for example, 4096 bytes are 1024
    // frames.
    output->mixer_.render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length / kBytesPerFrame));
}

} // namespace tovnik
