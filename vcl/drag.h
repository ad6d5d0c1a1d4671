#pragma once

#include <QPoint>

class TControl;

namespace hapchigi::vcl {

// The one drag of a control that can be under way: armed by a press, started once the
// pointer has moved beyond the threshold, ended by the release. It lives entirely in
// the mouse events of the source control, which keeps the pointer grabbed meanwhile, so
// it never meets a drag and drop between programs.
class DragTracker {
public:
    static DragTracker& instance();

    void arm(TControl* source, QPoint global_press);
    bool armed_by(const TControl* control) const noexcept { return source_ && source_ == control; }
    bool started() const noexcept { return started_; }
    void move(QPoint global);
    // Drops on the control under the pointer if it accepted, then ends the drag.
    void release(QPoint global);
    void cancel();
    // A control being destroyed takes its part in a drag with it.
    void forget(const TControl* control);

private:
    void update_target(QPoint global);
    void leave_target();

    TControl* source_ = nullptr;
    QPoint press_;
    bool started_ = false;
    TControl* target_ = nullptr;
    bool accepted_ = false;
};

} // namespace hapchigi::vcl
