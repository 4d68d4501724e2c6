#pragma once
// The show's only user-visible failures: a modal box with a title and a text ("ERROR" at start-up,
// "SHUTDOWN ERROR" at shutdown). Where no display exists (the offscreen and dummy video drivers,
// X11 without a DISPLAY, Wayland without a WAYLAND_DISPLAY, or no video at all) the same title and
// text go to standard error instead; in a web page, to the page's message line.

namespace tovnik {

enum class MessageKind { Error, Information };

void showMessage(MessageKind kind, const char* title, const char* text);

inline void showStartupError(const char* text) { showMessage(MessageKind::Error, "ERROR", text); }
inline void showShutdownError(const char* text) { showMessage(MessageKind::Information, "SHUTDOWN ERROR", text); }

// While one lives, messages wait, in order, and are shown when the last one ends. SDL shows a box
// from a forked child process, and a child forked while other threads run may find a lock one of
// them held taken for ever, and the program waits for the child for ever. Code that starts threads
// around work that may show a message holds its messages until the threads have stopped.
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
};

} // namespace tovnik
