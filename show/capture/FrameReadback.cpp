/*
 * Copies drawn frames out of GL into caller memory, either through two pixel pack buffers or, when
 * the driver lacks them, through two plain byte vectors. start() and collect() each keep their own
 * count and pick slot count % 2, so the nth collect reads the slot the nth start filled. The
 * buffer entry points are looked up once per process and shared by every instance.
 */
#include "show/capture/FrameReadback.hpp"

#include "show/capture/VideoEncoder.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace tovnik {

struct FrameReadback::BufferCalls {
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLDELETEBUFFERSPROC erase = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLMAPBUFFERPROC map = nullptr;
    PFNGLUNMAPBUFFERPROC unmap = nullptr;
};

namespace {

template <typename Proc>
void lookUp(Proc& proc, const char* name)
{
    proc = reinterpret_cast<Proc>(SDL_GL_GetProcAddress(name));
}

// Pixel buffer objects came with GL 2.1; an older context may still offer the extension.
bool pixelBuffersOffered()
{
    // A version string such as "4.6 Mesa" reads as 4.6 and counts; "2.0", or a string that does
    // not parse, falls back to the extension check.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    const bool modern = version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                        (major > 2 || (major == 2 && minor >= 1));
    return modern || SDL_GL_ExtensionSupported("GL_ARB_pixel_buffer_object");
}

} // namespace

const FrameReadback::BufferCalls* FrameReadback::loadBufferCalls()
{
    static FrameReadback::BufferCalls calls;
    // The lambda runs only on the first call, so the answer comes from whichever context is
    // current then. A single missing entry point makes the whole set count as absent.
    static const bool loaded = [] {
        if (!pixelBuffersOffered()) {
            return false;
        }
        lookUp(calls.gen, "glGenBuffers");
        lookUp(calls.erase, "glDeleteBuffers");
        lookUp(calls.bind, "glBindBuffer");
        lookUp(calls.data, "glBufferData");
        lookUp(calls.map, "glMapBuffer");
        lookUp(calls.unmap, "glUnmapBuffer");
        return calls.gen && calls.erase && calls.bind && calls.data && calls.map && calls.unmap;
    }();
    return loaded ? &calls : nullptr;
}

namespace {

void readFrame(int width, int height, void* into)
{
    // Packing alignment 1 keeps rows tightly packed, so a frame fills exactly width * height * 4
    // bytes, which is frameBytes_.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, into);
}

} // namespace

FrameReadback::FrameReadback(int width, int height)
    : width_(width), height_(height), frameBytes_(static_cast<size_t>(width) * height * VideoEncoder::kBytesPerPixel),
      calls_(loadBufferCalls())
{
    if (calls_ == nullptr) {
        for (std::vector<uint8_t>& buffer : unbuffered_) {
            buffer.resize(frameBytes_);
        }
        return;
    }
    calls_->gen(2, buffers_);
    for (const unsigned int buffer : buffers_) {
        calls_->bind(GL_PIXEL_PACK_BUFFER, buffer);
        // A null data pointer only reserves frameBytes_ of storage per buffer; nothing is copied
        // in.
        calls_->data(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes_), nullptr, GL_STREAM_READ);
    }
    // Unbinding here means a later glReadPixels with no buffer bound writes to client memory
    // rather than into this buffer.
    calls_->bind(GL_PIXEL_PACK_BUFFER, 0);
}

FrameReadback::~FrameReadback()
{
    if (calls_ != nullptr) {
        calls_->erase(2, buffers_);
    }
}

void FrameReadback::start()
{
    const int slot = started_ % 2;
    ++started_;
    if (calls_ == nullptr) {
        readFrame(width_, height_, unbuffered_[slot].data());
        return;
    }
    calls_->bind(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
    readFrame(width_, height_, nullptr); // into the bound buffer, from offset 0
    calls_->bind(GL_PIXEL_PACK_BUFFER, 0);
}

bool FrameReadback::collect(uint8_t* pixels)
{
    const int slot = collected_ % 2;
    ++collected_;
    if (calls_ == nullptr) {
        std::memcpy(pixels, unbuffered_[slot].data(), frameBytes_);
        return true;
    }
    calls_->bind(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
    const void* mapped = calls_->map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    // When mapping fails, `pixels` is left untouched. collected_ has already advanced, though, so
    // the next collect still reads the next slot in order.
    if (mapped != nullptr) {
        std::memcpy(pixels, mapped, frameBytes_);
        calls_->unmap(GL_PIXEL_PACK_BUFFER);
    }
    calls_->bind(GL_PIXEL_PACK_BUFFER, 0);
    return mapped != nullptr;
}

} // namespace tovnik
