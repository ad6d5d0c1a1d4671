#include "vcl/message_box.h"

#include "vcl/Forms.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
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

QMessageBox::Icon icon_of(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::error:
        return QMessageBox::Critical;
    case BoxIcon::question:
        return QMessageBox::Question;
    case BoxIcon::information:
        break;
    }
    return QMessageBox::NoIcon;
}

// The program's own window owns the box. The active window may be one the program does not own,
// such as the progress window of the server it drives: that one goes when the work ends, even
// while the box telling how the work ended is open, and would take a box made its child with it.
QWidget* owner() {
    if (Application != nullptr && Application->MainForm != nullptr)
        return Application->MainForm->widget();
    return QApplication::activeWindow();
}

BoxAnswer show_modal(const MessageBox& box) {
    // A box that appears during a busy spell still wants an ordinary pointer.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox dialog(icon_of(box.icon), static_cast<QString>(box.caption),
                       static_cast<QString>(box.text), QMessageBox::NoButton, owner());
    QPushButton* chosen_by_default = nullptr;
    if (box.buttons == BoxButtons::yes_no) {
        // The toolkit's captions are in the program's language, whatever Qt's translations say.
        QPushButton* yes = dialog.addButton(QStringLiteral("예"), QMessageBox::YesRole);
        QPushButton* no = dialog.addButton(QStringLiteral("아니오"), QMessageBox::NoRole);
        dialog.setEscapeButton(no);
        chosen_by_default = box.default_answer == BoxAnswer::yes ? yes : no;
    } else {
        chosen_by_default = dialog.addButton(QMessageBox::Ok);
    }
    dialog.setDefaultButton(chosen_by_default);
    widen_for_caption(dialog);
    dialog.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    if (box.buttons == BoxButtons::ok)
        return BoxAnswer::ok;
    return dialog.buttonRole(dialog.clickedButton()) == QMessageBox::YesRole ? BoxAnswer::yes
                                                                             : BoxAnswer::no;
}

MessageBoxHandler& current_handler() {
    static MessageBoxHandler handler = show_modal;
    return handler;
}

} // namespace

BoxAnswer show_message_box(const MessageBox& box) {
    return current_handler()(box);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    return std::exchange(current_handler(), handler ? std::move(handler) : show_modal);
}

MessageBoxCapture::MessageBoxCapture()
    : previous_(set_message_box_handler([this](const MessageBox& box) {
          boxes_.push_back(box);
          return box.buttons == BoxButtons::ok ? BoxAnswer::ok
                                               : answer_.value_or(box.default_answer);
      })) {}

MessageBoxCapture::~MessageBoxCapture() {
    set_message_box_handler(std::move(previous_));
}

} // namespace hapchigi::vcl
