#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/System.h"

// A modal box with the text and an OK button, captioned with the application's title.
void ShowMessage(const UnicodeString& Msg);

enum TMsgDlgType { mtInformation, mtConfirmation, mtError };
enum TMsgDlgBtn { mbYes, mbNo, mbOK };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;
enum TModalResult { mrNone = 0, mrOK = 1, mrYes = 6, mrNo = 7 };
inline const TMsgDlgButtons mbYesNo = {mbYes, mbNo};
inline const TMsgDlgButtons mbOKOnly = {mbOK};

// A modal box that asks: Yes and No, or OK alone. DefaultButton is what Enter chooses;
// closing the box answers No.
int MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
               int HelpCtx, TMsgDlgBtn DefaultButton);

enum TOpenOption { ofAllowMultiSelect };

// The desktop's dialog for choosing files to open. Filter pairs descriptions with patterns:
// "Presentations (*.pptx)|*.pptx|All files|*".
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);

    UnicodeString Title;
    UnicodeString Filter;
    std::vector<TOpenOption> Options;
    // The files chosen, in the order chosen.
    TStrings* const Files;

    // Shows the dialog; true when files were chosen.
    bool Execute();

private:
    TStringList files_;
};

namespace hapchigi::vcl {

struct FileDialog {
    UnicodeString title;
    UnicodeString filter;
    bool multiple = false;
};

// Every file dialog passes through here, as message boxes do: a handler set in place of the
// real dialog answers at once with the files chosen, or none for a dialog cancelled.
using FileDialogHandler =
    std::function<std::optional<std::vector<UnicodeString>>(const FileDialog&)>;
FileDialogHandler set_file_dialog_handler(FileDialogHandler handler);

} // namespace hapchigi::vcl
