#include "display/GLWindow.hpp"
#include "support/GLTestContext.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>

namespace tovnik {
namespace {

using GLWindowTest = test::GLTestContext;

SDL_Event sizeChanged(int width, int height)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(SDL_GL_GetCurrentWindow()));
    event.window.data1 = width;
    event.window.data2 = height;
    return event;
}

int pendingEvents()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(GLWindowTest, ZeroHeightGivesAFiniteProjection)
{
    window.resize(640, 0);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (float element : projection) {
        EXPECT_TRUE(std::isfinite(element));
    }
    EXPECT_EQ(window.height, 0);
}

TEST_F(GLWindowTest, ProjectionIsThirtyFiveDegreesAtTheWindowsAspect)
{
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double f = 1.0 / std::tan(35.0 * M_PI / 360.0);
    EXPECT_NEAR(projection[5], f, 1e-5);
    EXPECT_NEAR(projection[0], f / (640.0 / 480.0), 1e-5);
}

TEST_F(GLWindowTest, PumpTakesOneEventPerCallAndResizesOnSizeChange)
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event first = sizeChanged(320, 200);
    SDL_Event second = sizeChanged(400, 300);
    SDL_PushEvent(&first);
    SDL_PushEvent(&second);
    ASSERT_EQ(pendingEvents(), 2);

    testing::internal::CaptureStdout();
    const bool quit = pumpMessage();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace, "yo resizeme 13107520 0 320 200\n");
    EXPECT_EQ(window.width, 320);
    EXPECT_EQ(window.height, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_EQ(pendingEvents(), 1);
    EXPECT_FALSE(quit);
}

TEST_F(GLWindowTest, KeyQuitAndCloseEndTheShow)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close = sizeChanged(0, 0);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    for (SDL_Event event : {key, quit, close}) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_PushEvent(&event);
        EXPECT_TRUE(pumpMessage()) << "event type " << event.type;
    }
}

TEST_F(GLWindowTest, MouseNeverQueuesAheadOfAKey)
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Moving the pointer goes the way a driver's motion reports go (the offscreen driver cannot warp).
    auto* sdlWindow = static_cast<SDL_Window*>(SDL_GL_GetCurrentWindow());
    SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    SDL_WarpMouseInWindow(sdlWindow, 5, 5);
    const bool warpsReportMotion = pendingEvents() > 0;
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE); // as the window leaves it; drops the report
    ASSERT_TRUE(warpsReportMotion) << "a warp must report motion, or this test cannot fail";
    for (int i = 0; i < 1500; ++i) {
        SDL_WarpMouseInWindow(sdlWindow, i % 640, (i * 7) % 480);
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_PushEvent(&key);
    EXPECT_TRUE(pumpMessage()) << "the key ends the show on the first pump";
}

} // namespace
} // namespace tovnik
