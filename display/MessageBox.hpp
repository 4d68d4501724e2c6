#pragma once
// The show's only user-visible failures: a modal box with a title and a text ("ERROR" at start-up,
// "SHUTDOWN ERROR" at shutdown). Where no display exists (the offscreen and dummy video drivers,
// or no video at all) the same title and text go to standard error instead.

namespace tovnik {

enum class MessageKind { Error, Information };

void showMessage(MessageKind kind, const char* title, const char* text);

inline void showStartupError(const char* text) { showMessage(MessageKind::Error, "ERROR", text); }
inline void showShutdownError(const char* text) { showMessage(MessageKind::Information, "SHUTDOWN ERROR", text); }

} // namespace tovnik
