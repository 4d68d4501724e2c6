#pragma once
// The show's only window and its OpenGL context, on SDL2: a borderless 640 x 480 window, full
// screen where the display offers that mode, double-buffered RGBA with 24 depth and 8 stencil bits,
// and a 35-degree perspective projection. pumpMessage() turns window events into the show's only
// input: any key press, a quit or a window close ends the show. Sizes are in pixels.
#include "display/PictureArea.hpp"

#include <string>

struct SDL_Window;

namespace tovnik {

// How the window meets the screen.
enum class WindowKind {
    Show,    // borderless at the asked size; full screen asks the display for a mode of that size
    Window,  // a decorated, resizable window, the picture scaled to fit
    Desktop, // full screen at the desktop's own resolution, without a mode change
};

class GLWindow {
public:
    GLWindow() = default;
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window and its GL context; false (after showing the failing step's message) when
    // there is no display or no context to draw on. A refused full-screen mode is not a failure.
    // Window and Desktop ignore `fullscreen`; Desktop ignores the size and takes the desktop's.
    bool open(const char* title, int x, int y, int width, int height, int colorBits, bool fullscreen, bool vsync = true,
              WindowKind kind = WindowKind::Show);
    void close();

    // Viewport and projection for a new client size: the picture is the largest 4:3 area in the
    // middle of the client (all of it at 4:3), and every draw and clear stays inside it. A height of
    // 0 is taken as 1.
    void resize(int width, int height);
    void clear(unsigned int mask);
    // Paints the bars beside or above the picture black; nothing when the picture fills the client.
    void paintBars() const;
    void swapBuffers();
    void* nativeHandle() const;

    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    int colorBits = 32;
    bool fullscreen = false;
    WindowKind kind = WindowKind::Show;
    PictureArea picture{0, 0, 640, 480};
    std::string title;

private:
    bool createWindow();
    void sizeForKind();
    bool createContext(bool vsync);
    void switchToFullscreen();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
};

// The current GL context's entry point for a function name (null when unknown).
void* glProcAddress(const char* name);

// Handles at most one pending window event; true when it asks the show to end (a key press, a quit
// or a window close).
bool pumpMessage();

} // namespace tovnik
