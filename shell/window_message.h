#pragma once

#include <QEvent>

#include "shell/Windows.h"

namespace hapchigi::shell {

// A window message travelling as a Qt event to the widget that stands for the window.
// The toolkit's form widget answers it by setting result.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(UINT message, WPARAM wparam, LPARAM lparam)
        : QEvent(type()), message(message), wparam(wparam), lparam(lparam) {}

    static QEvent::Type type();

    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result = 0;
};

} // namespace hapchigi::shell
