/*
 * Carries a window message to its widget as a synchronous Qt event. The event type is registered
 * once, on first use, and the event can live on the stack because sendEvent returns only after
 * delivery, with result filled in or still 0.
 */
#include "shell/window_message.h"

#include <QCoreApplication>
#include <QWidget>

namespace hapchigi::shell {

QEvent::Type WindowMessageEvent::type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

} // namespace hapchigi::shell

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd)
        return 0;
    hapchigi::shell::WindowMessageEvent event(Msg, wParam, lParam);
    QCoreApplication::sendEvent(hWnd, &event);
    return event.result;
}
