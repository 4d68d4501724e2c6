/*
 * Decodes one libopenmpt module at a time into stereo 16-bit blocks for the output's render calls.
 * A single mutex is shared between the main-thread calls and the rendering thread. Each call
 * checks its handle against that of the module loaded last. render serves the prebuffered frames
 * first, then decodes live, pads with silence, runs the DSP callbacks and feeds the level meter.
 * The meter's packed value is published atomically, so it can be read without the lock.
 */
#include "audio/Mixer.hpp"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

namespace tovnik {
namespace {

constexpr size_t kStereo = 2;
constexpr size_t kBytesPerFrame = kStereo * sizeof(int16_t);
// libopenmpt treats a repeat count of -1 as endless repetition.
constexpr int32_t kRepeatForever = -1;
// A seek starts this far ahead of its target and decodes the rest, in blocks of this many frames.
constexpr double kSeekLeadInSeconds = 0.5;
constexpr size_t kSeekBlockFrames = 4096;

} // namespace

Mixer::Mixer(int frequency) : frequency_(frequency), meter_(frequency) {}

Mixer::~Mixer() { unload(); }

void Mixer::unload()
{
    if (module_) {
        openmpt_module_destroy(module_);
        module_ = nullptr;
    }
}

uint32_t Mixer::load(const void* data, size_t size, uint32_t flags)
{
    return load(OpenedModule::open(data, size), flags);
}

uint32_t Mixer::load(OpenedModule opened, uint32_t flags)
{
    if (!opened) {
        return 0;
    }
    openmpt_module* module = opened.release();
    if (flags & kLoop) {
        openmpt_module_set_repeat_count(module, kRepeatForever);
    }
    // The prebuffer is sized at frequency × kPrebufferMs / 1000 frames of two samples each.
    // Allocating it before taking the lock keeps the allocation out of the time render may wait.
    std::vector<int16_t> prebuffer(static_cast<size_t>(frequency_) * kPrebufferMs / 1000 * kStereo);

    std::lock_guard lock(mutex_);
    unload();
    module_ = module;
    // Module and DSP handles come from one counter that starts at 1, so 0 stays the failure value
    // and a module handle goes stale after a reload.
    moduleHandle_ = ++lastHandle_;
    playing_ = false;
    prebuffer_.swap(prebuffer);
    prebufferFrames_ = 0;
    prebufferRead_ = 0;
    dsps_ = {};
    meter_.clear();
    level_.store(0, std::memory_order_relaxed);
    return moduleHandle_;
}

bool Mixer::prebuffer(uint32_t module)
{
    std::lock_guard lock(mutex_);
    if (module == 0 || module != moduleHandle_) {
        return false;
    }
    // Repeated calls decode nothing more once frames are buffered; a module that decodes to
    // nothing leaves 0 and is tried again on the next call.
    if (prebufferFrames_ == 0) {
        prebufferFrames_ = decode(prebuffer_.data(), prebuffer_.size() / kStereo);
    }
    return true;
}

bool Mixer::play(uint32_t module)
{
    std::lock_guard lock(mutex_);
    if (module == 0 || module != moduleHandle_) {
        return false;
    }
    playing_ = true;
    return true;
}

bool Mixer::seek(uint32_t module, double seconds)
{
    std::lock_guard lock(mutex_);
    if (module == 0 || module != moduleHandle_) {
        return false;
    }
    // The module lands on the start of a row at or before the lead-in; the rest of the way is
    // decoded and dropped, its last samples going through the level meter.
    openmpt_module_ctl_set_boolean(module_, "seek.sync_samples", 1);
    const double target = std::max(seconds, 0.0);
    const double landed = openmpt_module_set_position_seconds(module_, std::max(target - kSeekLeadInSeconds, 0.0));
    // For example, a seek to 10 s asks for 9.5 s. If the module lands at 9.4 s, then 0.6 × 44100 =
    // 26460 frames are decoded and dropped, in six blocks of 4096 and one of 1884.
    size_t toSkip = static_cast<size_t>(std::llround(std::max(target - landed, 0.0) * frequency_));
    meter_.clear();
    std::vector<int16_t> block(kSeekBlockFrames * kStereo);
    while (toSkip > 0) {
        const size_t wanted = std::min(toSkip, kSeekBlockFrames);
        const size_t got = decode(block.data(), wanted);
        meter_.add(block.data(), got);
        if (got < wanted) {
            break;
        }
        toSkip -= wanted;
    }
    level_.store(meter_.packed(), std::memory_order_relaxed);
    // The prebuffer is refilled from the new position and read from its start, so playback resumes
    // there.
    prebufferFrames_ = decode(prebuffer_.data(), prebuffer_.size() / kStereo);
    prebufferRead_ = 0;
    return true;
}

bool Mixer::isPlaying(uint32_t module) const
{
    std::lock_guard lock(mutex_);
    return module != 0 && module == moduleHandle_ && playing_;
}

uint32_t Mixer::level(uint32_t module) const
{
    // Only the main thread changes the handle, so reading it here needs no lock.
    return module != 0 && module == moduleHandle_ ? level_.load(std::memory_order_relaxed) : 0;
}

uint32_t Mixer::addDSP(uint32_t module, DSPProc proc, void* user)
{
    std::lock_guard lock(mutex_);
    if (module == 0 || module != moduleHandle_ || proc == nullptr) {
        return 0;
    }
    const auto free = std::find_if(dsps_.begin(), dsps_.end(), [](const DSP& dsp) { return dsp.handle == 0; });
    if (free == dsps_.end()) {
        return 0;
    }
    *free = {++lastHandle_, proc, user};
    return free->handle;
}

bool Mixer::removeDSP(uint32_t module, uint32_t dsp)
{
    std::lock_guard lock(mutex_);
    if (module == 0 || module != moduleHandle_ || dsp == 0) {
        return false;
    }
    const auto found = std::find_if(dsps_.begin(), dsps_.end(), [dsp](const DSP& d) { return d.handle == dsp; });
    if (found == dsps_.end()) {
        return false;
    }
    *found = {};
    return true;
}

size_t Mixer::decode(int16_t* samples, size_t frames)
{
    size_t done = 0;
    // This loops because libopenmpt may return fewer frames than asked; a return of 0 means the
    // module has ended.
    while (done < frames) {
        const size_t got =
            openmpt_module_read_interleaved_stereo(module_, frequency_, frames - done, samples + done * kStereo);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void Mixer::render(int16_t* samples, size_t frames)
{
    std::lock_guard lock(mutex_);
    size_t done = 0;
    const bool playing = module_ != nullptr && playing_;
    if (playing) {
        // For example, asking for 1024 frames with 300 still buffered copies those 300 and decodes
        // the other 724.
        const size_t fromPrebuffer = std::min(frames, prebufferFrames_ - prebufferRead_);
        std::copy_n(prebuffer_.data() + prebufferRead_ * kStereo, fromPrebuffer * kStereo, samples);
        prebufferRead_ += fromPrebuffer;
        done = fromPrebuffer + decode(samples + fromPrebuffer * kStereo, frames - fromPrebuffer);
        playing_ = done == frames; // a short read is the end of the module
    }
    // Whatever was not decoded becomes silence, all of the block when nothing is playing, so the
    // device always gets full blocks.
    std::fill(samples + done * kStereo, samples + frames * kStereo, int16_t{0});
    if (playing) {
        for (const DSP& dsp : dsps_) {
            if (dsp.handle != 0) {
                // Each callback gets its own handle, the module handle and the block's size in
                // bytes, and may change the samples in place before they are heard.
                dsp.proc(dsp.handle, moduleHandle_, samples, static_cast<uint32_t>(frames * kBytesPerFrame), dsp.user);
            }
        }
    }
    // The meter is fed even when nothing plays, so silence brings the level down to 0 within one
    // window.
    meter_.add(samples, frames);
    level_.store(meter_.packed(), std::memory_order_relaxed);
}

} // namespace tovnik
