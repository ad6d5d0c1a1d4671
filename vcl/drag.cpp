#include "vcl/drag.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <cstdlib>

#include "vcl/Controls.h"
#include "vcl/handler_call.h"

namespace hapchigi::vcl {
namespace {

QPoint client_point(const TControl* control, QPoint global) {
    return control->client_widget()->mapFromGlobal(global);
}

void show_drag_cursor(bool accepted) {
    QGuiApplication::changeOverrideCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

} // namespace

DragTracker& DragTracker::instance() {
    static DragTracker tracker;
    return tracker;
}

void DragTracker::arm(TControl* source, QPoint global_press) {
    cancel();
    source_ = source;
    press_ = global_press;
}

void DragTracker::move(QPoint global) {
    if (!source_)
        return;
    if (!started_) {
        const QPoint moved = global - press_;
        if (std::abs(moved.x()) <= DragThreshold && std::abs(moved.y()) <= DragThreshold)
            return;
        started_ = true;
        QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    }
    update_target(global);
}

void DragTracker::release(QPoint global) {
    if (!started_) {
        cancel();
        return;
    }
    update_target(global);
    TControl* const source = source_;
    TControl* const target = target_;
    const bool accepted = accepted_;
    cancel();
    if (target && accepted) {
        const QPoint at = client_point(target, global);
        call_handler([&] { target->DragDrop(source, at.x(), at.y()); });
    }
}

void DragTracker::cancel() {
    if (started_) {
        leave_target();
        QGuiApplication::restoreOverrideCursor();
    }
    source_ = nullptr;
    started_ = false;
    target_ = nullptr;
    accepted_ = false;
}

void DragTracker::forget(const TControl* control) {
    if (control == source_)
        cancel();
    else if (control == target_)
        target_ = nullptr;
}

void DragTracker::update_target(QPoint global) {
    QWidget* under = QApplication::widgetAt(global);
    TControl* target = under ? TControl::of(under) : nullptr;
    if (target != target_)
        leave_target();
    if (target) {
        const TDragState state = target == target_ ? dsDragMove : dsDragEnter;
        const QPoint at = client_point(target, global);
        bool accept = false;
        call_handler([&] { target->DragOver(source_, at.x(), at.y(), state, accept); });
        accepted_ = accept;
    } else {
        accepted_ = false;
    }
    target_ = target;
    show_drag_cursor(accepted_);
}

void DragTracker::leave_target() {
    if (!target_)
        return;
    TControl* const target = std::exchange(target_, nullptr);
    accepted_ = false;
    bool ignored = false;
    call_handler([&] { target->DragOver(source_, 0, 0, dsDragLeave, ignored); });
}

} // namespace hapchigi::vcl
