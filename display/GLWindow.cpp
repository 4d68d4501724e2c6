#include "display/GLWindow.hpp"

#include "base/Trace.hpp"
#include "display/DriverPinning.hpp"
#include "display/MessageBox.hpp"
#ifdef __EMSCRIPTEN__
#include "gl/web/webgl/WebGL.hpp"
#endif

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <cstdio>

namespace tovnik {
namespace {

constexpr const char* kWindowDataKey = "tovnik.GLWindow";
constexpr double kFieldOfViewDegrees = 35.0;
constexpr float kNearPlane = 0.1f; // widened to double when handed to gluPerspective
constexpr double kFarPlane = 1000.0;
constexpr int kWindowShareOfDesktop = 2;
constexpr int kWindowShareDivisor = 3;

} // namespace

GLWindow::~GLWindow() { close(); }

bool GLWindow::open(const char* newTitle, int newX, int newY, int newWidth, int newHeight, int newColorBits,
                    bool newFullscreen, bool vsync, WindowKind newKind)
{
    close();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    colorBits = newColorBits;
    kind = newKind;
    fullscreen = newFullscreen && kind == WindowKind::Show;
    title = newTitle;
    return createWindow() && createContext(vsync);
}

bool GLWindow::createWindow()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        showStartupError("Failed To Register The Window Class.");
        return false;
    }
    videoStarted_ = true;
    // The show does not use the mouse. Its events never enter the queue, so a flood of pointer motion
    // cannot stand between a key press and the one event the pump takes each frame.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
        SDL_EventState(type, SDL_IGNORE);
    }

    // The pixel format is asked for before the window exists: RGBA, no alpha, 24 depth, 8 stencil.
    const int channelBits = colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
#ifdef __EMSCRIPTEN__
    // In a web page the context is WebGL 1 (OpenGL ES 2), under the project's own OpenGL 1.x layer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
#endif

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS;
    int windowX = SDL_WINDOWPOS_CENTERED;
    int windowY = SDL_WINDOWPOS_CENTERED;
    if (fullscreen) {
        x = 0;
        y = 0;
        windowX = 0;
        windowY = 0;
        SDL_ShowCursor(SDL_DISABLE);
    }
    sizeForKind();
    if (kind == WindowKind::Window) {
        flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    } else if (kind == WindowKind::Desktop) {
        flags = SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_ShowCursor(SDL_DISABLE);
    }
    window_ = SDL_CreateWindow(title.c_str(), windowX, windowY, width, height, flags);
    if (window_ == nullptr) {
        showStartupError("Window Creation Error.");
        return false;
    }
    SDL_SetWindowData(window_, kWindowDataKey, this);
    if (fullscreen) {
        switchToFullscreen();
    }
    return true;
}

// A window starts at two thirds of the desktop's height, 4:3, and never smaller than asked; the
// desktop kind covers the whole desktop.
void GLWindow::sizeForKind()
{
    SDL_DisplayMode desktop{};
    if (kind == WindowKind::Show || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return;
    }
    if (kind == WindowKind::Desktop) {
        width = desktop.w;
        height = desktop.h;
        return;
    }
    const PictureArea fitted = fitPicture(desktop.w, desktop.h * kWindowShareOfDesktop / kWindowShareDivisor);
    if (fitted.height > height) {
        width = fitted.width;
        height = fitted.height;
    }
}

void GLWindow::switchToFullscreen()
{
    // Only a real 640 x 480 mode at the asked depth will do; anything else keeps the window.
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.format = colorBits >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool modeExists = display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
                            closest.w == width && closest.h == height;
    if (modeExists && SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0) {
        return;
    }
    showStartupError("FullScreen Failed, using Windowed");
    fullscreen = false;
    SDL_SetWindowPosition(window_, 0, 0);
}

bool GLWindow::createContext(bool vsync)
{
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        showStartupError("Can't Create A GL Rendering Context.");
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        showStartupError("Can't Activate The GL Rendering Context.");
        return false;
    }
    pinGLDrivers();
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (kind != WindowKind::Show) {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }
    resize(width, height);
    return true;
}

void GLWindow::close()
{
    if (fullscreen && window_ != nullptr) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_ShowCursor(SDL_ENABLE);
        fullscreen = false;
    }
    if (kind == WindowKind::Desktop && window_ != nullptr) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (context_ != nullptr) {
        if (SDL_GL_MakeCurrent(window_, nullptr) != 0) {
            showShutdownError("wglMakeCurrent() failed");
        }
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_SetWindowData(window_, kWindowDataKey, nullptr);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
}

void GLWindow::resize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    picture = fitPicture(width, height);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A client with no height keeps its width over 1, as if the picture were all of it.
    const int aspectWidth = picture.height > 0 ? picture.width : width;
    const int aspectHeight = picture.height > 0 ? picture.height : 1;
    gluPerspective(kFieldOfViewDegrees, static_cast<double>(aspectWidth) / aspectHeight,
                   static_cast<double>(kNearPlane), kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Clears, like draws, stay inside the picture; the bars are painted apart.
    if (picture == PictureArea{0, 0, width, height}) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(picture.x, picture.y, picture.width, picture.height);
        glEnable(GL_SCISSOR_TEST);
        paintBars();
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLWindow::paintBars() const
{
    if (picture == PictureArea{0, 0, width, height}) {
        return;
    }
    // Left and right of the picture, or below and above it: the two strips it leaves over.
    const PictureArea bars[2] = {
        picture.x > 0 ? PictureArea{0, 0, picture.x, height} : PictureArea{0, 0, width, picture.y},
        picture.x > 0 ? PictureArea{picture.x + picture.width, 0, width - picture.x - picture.width, height}
                      : PictureArea{0, picture.y + picture.height, width, height - picture.y - picture.height},
    };
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const PictureArea& bar : bars) {
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
}

void GLWindow::clear(unsigned int mask) { glClear(mask); }

void GLWindow::swapBuffers() { SDL_GL_SwapWindow(window_); }

void* GLWindow::nativeHandle() const { return window_; }

#ifdef __EMSCRIPTEN__
// The web build's GL is the project's own layer: its entry points, not the browser's.
void* glProcAddress(const char* name) { return webGLProcAddress(name); }
#else
void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
#endif

bool pumpMessage()
{
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        return false;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            const int newWidth = event.window.data1;
            const int newHeight = event.window.data2;
            const int packedSize = ((newHeight & 0xFFFF) << 16) | (newWidth & 0xFFFF);
            trace("yo resizeme %i %i %i %i\n", packedSize, 0, newWidth, newHeight);
            SDL_Window* sdlWindow = SDL_GetWindowFromID(event.window.windowID);
            auto* owner =
                sdlWindow != nullptr ? static_cast<GLWindow*>(SDL_GetWindowData(sdlWindow, kWindowDataKey)) : nullptr;
            if (owner != nullptr) {
                owner->resize(newWidth, newHeight);
            }
        }
        return false;
    default: return false;
    }
}

} // namespace tovnik
