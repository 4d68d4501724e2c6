#pragma once
// The show's only window and its OpenGL context, on SDL2: a borderless 640 x 480 window, full
// screen where the display offers that mode, double-buffered RGBA with 24 depth and 8 stencil bits,
// and a 35-degree perspective projection. pumpMessage() turns window events into the show's only
// input: any key press, a quit or a window close ends the show.
#include <string>

struct SDL_Window;

namespace tovnik {

class GLWindow {
public:
    GLWindow() = default;
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window and its GL context; false (after showing the failing step's message) when
    // there is no display or no context to draw on. A refused full-screen mode is not a failure.
    bool open(const char* title, int x, int y, int width, int height, int colorBits, bool fullscreen,
              bool vsync = true);
    void close();

    // Viewport and projection for a new client size; a height of 0 is taken as 1.
    void resize(int width, int height);
    void clear(unsigned int mask);
    void swapBuffers();
    void* nativeHandle() const;

    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    int colorBits = 32;
    bool fullscreen = false;
    std::string title;

private:
    bool createWindow();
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
