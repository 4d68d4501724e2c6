/*
 * Tests the GL window that the GLTestContext fixture opens on the offscreen driver: the projection
 * set on resize, pumpMessage handling one event per call, and the centred 4:3 picture area with
 * black bars around it. sizeChanged builds resize events aimed at the current window and the tests
 * push them. pendingEvents pumps and counts the queue without emptying it. fitPicture is checked
 * on its own as a plain function, and then through the window.
 */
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
    // Addressed to the window whose GL context is current, so pumpMessage takes it as its own
    // window's event.
    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(SDL_GL_GetCurrentWindow()));
    event.window.data1 = width;
    event.window.data2 = height;
    return event;
}

int pendingEvents()
{
    SDL_PumpEvents();
    // A null array with SDL_PEEKEVENT counts the queued events without removing them.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(GLWindowTest, ZeroHeightGivesAFiniteProjection)
{
    // A zero height must not turn the aspect into an infinity or NaN; every projection element
    // stays finite and the stored height stays 0.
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
    // f = cot(17.5°), the y scale of a 35° vertical field of view; the x scale is f divided by the
    // 640/480 aspect.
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
    // Two events, so the test can see that one pump takes only the first.
    ASSERT_EQ(pendingEvents(), 2);

    testing::internal::CaptureStdout();
    const bool quit = pumpMessage();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace, "yo resizeme 13107520 0 320 200\n");
    EXPECT_EQ(window.width, 320);
    EXPECT_EQ(window.height, 200);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // 200 × 4 / 3 = 266.7 gives a 267-wide picture, centred at (320 − 267) / 2 = 26.
    EXPECT_EQ(viewport[0], 26);
    EXPECT_EQ(viewport[2], 267);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_EQ(pendingEvents(), 1);
    EXPECT_FALSE(quit);
}

TEST(PictureArea, LargestCentredFourByThreeAreaOfTheClient)
{
    const struct {
        int width;
        int height;
        PictureArea expected;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},     {1280, 960, {0, 0, 1280, 960}}, {1920, 1080, {240, 0, 1440, 1080}},
        {1366, 768, {171, 0, 1024, 768}}, {800, 800, {0, 100, 800, 600}}, {1000, 700, {33, 0, 933, 700}},
        {3, 1000, {0, 499, 3, 2}},        {0, 0, {0, 0, 0, 0}},           {640, 0, {320, 0, 0, 0}},
        {-5, 10, {0, 5, 0, 0}},
    };
    // 1920x1080: 1080 × 4 / 3 = 1440 wide at x = 240; 800x800: 800 × 3 / 4 = 600 high at y = 100;
    // zero or negative sizes give empty areas.
    for (const auto& c : cases) {
        const PictureArea area = fitPicture(c.width, c.height);
        EXPECT_EQ(area, c.expected) << c.width << "x" << c.height << " gave " << area.x << "," << area.y << " "
                                    << area.width << "x" << area.height;
    }
}

// A decorated, resizable window on the offscreen driver, smaller events than its surface so that
// every pixel read lies on it.
class ResizableWindowTest : public test::GLTestContext {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.open("tovnik-test", 0, 0, 640, 480, 32, false, false, WindowKind::Window));
        // Only a lower bound is checked; every resize case below stays inside the 640x480 surface.
        ASSERT_GE(window.width, 640);
        ASSERT_GE(window.height, 480);
    }
};

TEST_F(ResizableWindowTest, ResizeKeepsTheFourByThreePictureCentredWithBlackBars)
{
    const struct {
        int width;
        int height;
        PictureArea picture;
    } cases[] = {
        {600, 300, {100, 0, 400, 300}},
        {400, 480, {0, 90, 400, 300}},
        {640, 480, {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event event = sizeChanged(c.width, c.height);
        SDL_PushEvent(&event);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(pumpMessage());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(window.picture, c.picture) << c.width << "x" << c.height;

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ((PictureArea{viewport[0], viewport[1], viewport[2], viewport[3]}), c.picture);
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // The x to y scale ratio stays 4/3, so the projection follows the picture's aspect rather
        // than the client's.
        EXPECT_NEAR(projection[5] / projection[0], 4.0 / 3.0, 1e-5) << "the 4:3 picture is not stretched";

        // A frame in the show's green, then the bars: the picture is green to its edges and
        // nothing beside or above it is.
        glClearColor(0.1f, 0.3f, 0.2f, 1.0f);
        window.clear(GL_COLOR_BUFFER_BIT);
        window.paintBars();
        const PictureArea& p = c.picture;
        const std::vector<uint8_t> green = readPixel(p.x + p.width / 2, p.y + p.height / 2);
        // 0.3 of 255 is about 76, so a green channel above 60 tells the clear colour from black.
        EXPECT_GT(green[1], 60);
        EXPECT_EQ(readPixel(p.x, p.y), green);
        EXPECT_EQ(readPixel(p.x + p.width - 1, p.y + p.height - 1), green);
        const std::vector<uint8_t> black{0, 0, 0};
        if (p.x > 0) {
            // The columns just outside each side of the picture, on the middle row, must be bar
            // black.
            EXPECT_EQ(readPixel(p.x - 1, c.height / 2), black);
            EXPECT_EQ(readPixel(p.x + p.width, c.height / 2), black);
        }
        if (p.y > 0) {
            EXPECT_EQ(readPixel(c.width / 2, p.y - 1), black);
            EXPECT_EQ(readPixel(c.width / 2, p.y + p.height), black);
        }
    }
}

TEST_F(GLWindowTest, KeyQuitAndCloseEndTheShow)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Built by sizeChanged so it carries the current window's id; only its event kind becomes
    // close.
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
    // The probe turns motion reports on for one warp, then puts back what the window chose: the
    // flood below meets the window's own setting.
    auto* sdlWindow = static_cast<SDL_Window*>(SDL_GL_GetCurrentWindow());
    const Uint8 windowsChoice = SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    SDL_WarpMouseInWindow(sdlWindow, 5, 5);
    const bool warpsReportMotion = pendingEvents() > 0;
    SDL_EventState(SDL_MOUSEMOTION, windowsChoice);
    SDL_FlushEvent(SDL_MOUSEMOTION); // the probe's own report
    ASSERT_TRUE(warpsReportMotion) << "a warp must report motion, or this test cannot fail";
    // 1500 warps flood the queue with motion reports, if the window keeps them on, all ahead of
    // the key.
    for (int i = 0; i < 1500; ++i) {
        SDL_WarpMouseInWindow(sdlWindow, i % 640, (i * 7) % 480);
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_PushEvent(&key);
    // pumpMessage takes one event per call, so the key can end the show on the first pump only if
    // no motion is queued in front of it.
    EXPECT_TRUE(pumpMessage()) << "the key ends the show on the first pump";
}

} // namespace
} // namespace tovnik
