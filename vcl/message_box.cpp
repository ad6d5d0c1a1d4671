#include "vcl/message_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace hapchigi::vcl {
namespace {

// A box is as wide as its text needs, which for a short message leaves the window manager
// too little room for the caption: it is cut to "…". The caption's width, with room for
// the frame's buttons, sets the least width.
void widen_for_caption(QMessageBox& dialog) {
    constexpr int frame_buttons = 120;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    const QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
    const int width =
        QFontMetrics(title_font).horizontalAdvance(dialog.windowTitle()) + frame_buttons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void show_modal(const MessageBox& box) {
    // A box that appears during a busy spell still wants an ordinary pointer.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox dialog(box.icon == BoxIcon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                       static_cast<QString>(box.caption), static_cast<QString>(box.text),
                       QMessageBox::Ok, QApplication::activeWindow());
    widen_for_caption(dialog);
    dialog.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
}

MessageBoxHandler& current_handler() {
    static MessageBoxHandler handler = show_modal;
    return handler;
}

} // namespace

void show_message_box(const MessageBox& box) {
    current_handler()(box);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    return std::exchange(current_handler(), handler ? std::move(handler) : show_modal);
}

MessageBoxCapture::MessageBoxCapture()
    : previous_(set_message_box_handler([this](const MessageBox& box) { boxes_.push_back(box); })) {
}

MessageBoxCapture::~MessageBoxCapture() {
    set_message_box_handler(std::move(previous_));
}

} // namespace hapchigi::vcl
