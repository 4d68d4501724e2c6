/*
 * Shows a titled message as an SDL message box or, where no display can take one or SDL fails to
 * show it, as plain output. While any HeldMessages lives, showMessage instead copies each message
 * into a shared queue under a mutex. The last holder to end shows the queue in arrival order.
 */
#include "display/MessageBox.hpp"

#include "display/Desktop.hpp"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tovnik {
namespace {

// Asks the running driver first, then the SDL_VIDEODRIVER setting, and guesses from the desktop
// only when neither is set; offscreen and dummy never get a box.
bool displayCanShowBoxes()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        driver = SDL_getenv("SDL_VIDEODRIVER");
    }
    if (driver == nullptr) {
        return desktopExists();
    }
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 && driverDisplayExists(driver);
}

struct Message {
    MessageKind kind;
    std::string title;
    std::string text;
};

struct Holding {
    std::mutex mutex;
    int holders = 0;
    std::vector<Message> waiting;
};

Holding& holding()
{
    static Holding state;
    return state;
}

// Where no box can be shown: standard error, or in a web page the page's own message line.
#ifdef __EMSCRIPTEN__
EM_JS(void, showWithoutBox, (const char* title, const char* text), {
    if (Module.onShowMessage)
        Module.onShowMessage(UTF8ToString(title), UTF8ToString(text));
});
#else
void showWithoutBox(const char* title, const char* text) { std::fprintf(stderr, "%s: %s\n", title, text); }
#endif

void showNow(MessageKind kind, const char* title, const char* text)
{
    const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // A nonzero result from SDL means the box failed, and the message falls through to the plain
    // output.
    if (displayCanShowBoxes() && SDL_ShowSimpleMessageBox(flags, title, text, nullptr) == 0) {
        return;
    }
    showWithoutBox(title, text);
}

} // namespace

void showMessage(MessageKind kind, const char* title, const char* text)
{
    Holding& state = holding();
    {
        const std::lock_guard lock(state.mutex);
        // The strings are copied into the queue, so the caller's pointers need not outlive the
        // call.
        if (state.holders > 0) {
            state.waiting.push_back(Message{kind, title, text});
            return;
        }
    }
    // The message is shown outside the lock, so other threads can queue or show messages while a
    // box is open.
    showNow(kind, title, text);
}

HeldMessages::HeldMessages()
{
    Holding& state = holding();
    const std::lock_guard lock(state.mutex);
    ++state.holders;
}

HeldMessages::~HeldMessages()
{
    Holding& state = holding();
    std::vector<Message> released;
    {
        const std::lock_guard lock(state.mutex);
        // Holders can nest, and only the last one to end takes the queue; its messages are shown
        // once the lock is dropped.
        if (--state.holders == 0) {
            released.swap(state.waiting);
        }
    }
    for (const Message& message : released) {
        showNow(message.kind, message.title.c_str(), message.text.c_str());
    }
}

} // namespace tovnik
