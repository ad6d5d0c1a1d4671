/*
 * Shows message boxes, captioned with the application's title, and the dialog for opening files.
 * MessageDlg translates its arguments into a MessageBox and the answer back into a modal result.
 * Execute goes through one replaceable handler, which starts out as the real Qt dialog, and copies
 * the chosen files into Files.
 */
#include "vcl/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::vcl::BoxAnswer;

// "Presentations (*.pptx)|*.pptx|All|*" as Qt writes it: "Presentations (*.pptx);;All (*)".
QString qt_filter(const UnicodeString& filter) {
    const QStringList parts = static_cast<QString>(filter).split(u'|');
    QStringList filters;
    // Stepping by pairs drops an odd part at the end, and an empty filter gives an empty string.
    // "Slides|*.ppt;*.pptx" becomes "Slides (*.ppt *.pptx)"; a description that already has a
    // bracket is kept as it is, and its own patterns count.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        if (!description.contains(u'('))
            description += QStringLiteral(" (%1)").arg(patterns);
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::vector<UnicodeString>>
show_file_dialog(const hapchigi::vcl::FileDialog& dialog) {
    QWidget* parent = QApplication::activeWindow();
    const QString title = static_cast<QString>(dialog.title);
    const QString filter = qt_filter(dialog.filter);
    QStringList chosen;
    if (dialog.multiple) {
        chosen = QFileDialog::getOpenFileNames(parent, title, QString(), filter);
    } else if (QString file = QFileDialog::getOpenFileName(parent, title, QString(), filter);
               !file.isEmpty()) {
        chosen << file;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    std::vector<UnicodeString> files;
    for (const QString& file : chosen)
        files.emplace_back(file);
    return files;
}

hapchigi::vcl::FileDialogHandler& file_dialog_handler() {
    static hapchigi::vcl::FileDialogHandler handler = show_file_dialog;
    return handler;
}

} // namespace

void ShowMessage(const UnicodeString& Msg) {
    hapchigi::vcl::show_message_box({Application->Title, Msg, hapchigi::vcl::BoxIcon::information});
}

int MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int,
               TMsgDlgBtn DefaultButton) {
    using namespace hapchigi::vcl;
    // Only mbYes in Buttons makes the box a question; without it there is OK alone. In a question,
    // a default other than mbYes becomes No.
    const bool asks = std::ranges::find(Buttons, mbYes) != Buttons.end();
    MessageBox box{Application->Title, Msg};
    box.icon = DlgType == mtError          ? BoxIcon::error
               : DlgType == mtConfirmation ? BoxIcon::question
                                           : BoxIcon::information;
    box.buttons = asks ? BoxButtons::yes_no : BoxButtons::ok;
    box.default_answer = !asks                    ? BoxAnswer::ok
                         : DefaultButton == mbYes ? BoxAnswer::yes
                                                  : BoxAnswer::no;
    switch (show_message_box(box)) {
    case BoxAnswer::yes:
        return mrYes;
    case BoxAnswer::no:
        return mrNo;
    case BoxAnswer::ok:
        break;
    }
    return mrOK;
}

TOpenDialog::TOpenDialog(TComponent* Owner) : TComponent(Owner), Files(&files_) {}

bool TOpenDialog::Execute() {
    const bool multiple = std::ranges::find(Options, ofAllowMultiSelect) != Options.end();
    const auto chosen = file_dialog_handler()({Title, Filter, multiple});
    // Cleared before the result is looked at, so a cancelled dialog leaves no files from an
    // earlier call.
    files_.Clear();
    if (!chosen)
        return false;
    for (const auto& file : *chosen)
        files_.Add(file);
    return !chosen->empty();
}

namespace hapchigi::vcl {

FileDialogHandler set_file_dialog_handler(FileDialogHandler handler) {
    // Returns the handler that was in place, so a caller can put it back later. An empty handler
    // restores the real dialog.
    return std::exchange(file_dialog_handler(), handler ? std::move(handler) : show_file_dialog);
}

} // namespace hapchigi::vcl
