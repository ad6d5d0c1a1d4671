#include "vcl/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace hapchigi::vcl {
namespace {

void show_modal(const MessageBox& box) {
    // A box that appears during a busy spell still wants an ordinary pointer.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox dialog(box.icon == BoxIcon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                       static_cast<QString>(box.caption), static_cast<QString>(box.text),
                       QMessageBox::Ok, QApplication::activeWindow());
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
