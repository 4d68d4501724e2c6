/*
 * Owns the mixer and one output, and forwards the module calls to the mixer. init builds the mixer
 * first and then picks the output: the offline one whenever the system is offline, otherwise the
 * SDL device or the null output. The mixer and the settings are kept only once that output exists.
 * Module calls answer 0 or false until init has succeeded, and free drops the output before the
 * mixer, which leaves init open again.
 */
#include "audio/AudioSystem.hpp"

#include "audio/DeviceOutput.hpp"
#include "audio/NullOutput.hpp"
#include "audio/OfflineOutput.hpp"

#include <utility>

namespace tovnik {

AudioSystem::AudioSystem(bool offline) : offline_(offline) {}

AudioSystem::~AudioSystem() { free(); }

bool AudioSystem::init(int device, int frequency, void*)
{
    if (initialised()) {
        // For example, init(-1, 44100) after init(-1, 44100) returns true, while init(-2, 44100)
        // returns false and the open output stays as it is.
        return device == device_ && frequency == frequency_;
    }
    if ((device != kDefaultDevice && device != kNullDevice) || frequency < kMinFrequency || frequency > kMaxFrequency) {
        return false;
    }
    auto mixer = std::make_unique<Mixer>(frequency);
    if (offline_) {
        output_ = std::make_unique<OfflineOutput>(*mixer);
    } else if (device == kDefaultDevice) {
        output_ = DeviceOutput::open(frequency, *mixer);
    } else {
        output_ = std::make_unique<NullOutput>(frequency, *mixer);
    }
    // DeviceOutput::open yields nothing when SDL cannot open a device; the local mixer is then
    // destroyed and the system stays uninitialised.
    if (!output_) {
        return false;
    }
    mixer_ = std::move(mixer);
    device_ = device;
    frequency_ = frequency;
    return true;
}

bool AudioSystem::start()
{
    if (!initialised()) {
        return false;
    }
    output_->start();
    started_ = true;
    return true;
}

bool AudioSystem::stop()
{
    if (!initialised()) {
        return false;
    }
    output_->stop();
    started_ = false;
    return true;
}

void AudioSystem::free()
{
    // The output goes first because it renders from the mixer it refers to.
    output_.reset();
    mixer_.reset();
    device_ = 0;
    frequency_ = 0;
    started_ = false;
}

uint32_t AudioSystem::loadModule(const void* data, size_t size, uint32_t flags)
{
    return mixer_ ? mixer_->load(data, size, flags) : 0;
}

uint32_t AudioSystem::loadModule(OpenedModule module, uint32_t flags)
{
    return mixer_ ? mixer_->load(std::move(module), flags) : 0;
}

bool AudioSystem::prebuffer(uint32_t module) { return mixer_ && mixer_->prebuffer(module); }

bool AudioSystem::play(uint32_t module) { return mixer_ && mixer_->play(module); }

bool AudioSystem::seek(uint32_t module, double seconds) { return mixer_ && mixer_->seek(module, seconds); }

uint32_t AudioSystem::level(uint32_t module) const { return mixer_ && started_ ? mixer_->level(module) : 0; }

uint32_t AudioSystem::setDSP(uint32_t module, DSPProc proc, void* user)
{
    return mixer_ ? mixer_->addDSP(module, proc, user) : 0;
}

bool AudioSystem::removeDSP(uint32_t module, uint32_t dsp) { return mixer_ && mixer_->removeDSP(module, dsp); }

bool AudioSystem::pull(int16_t* samples, size_t frames) { return output_ && output_->pull(samples, frames); }

} // namespace tovnik
