#include "app/Unit1.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "app/Merge.h"
#include "app/Messages.h"
#include "engine/files/folder_listing.h"
#include "engine/pml/messages.h"
#include "shell/ShellAPI.h"
#include "shell/ShlObj.h"
#include "shell/clipboard.h"
#include "shell/desktop_folder.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "vcl/published.h"

TForm1* Form1;

namespace {

const char16_t output_name[] = u"/합친파일.pptx";

// Where the merged file goes unless the user says otherwise: on the desktop, or in the
// home folder when there is no desktop folder.
UnicodeString DefaultOutputPath() {
    std::vector<WCHAR> desktop(MAX_PATH, u'\0');
    if (SHGetSpecialFolderPathW(nullptr, desktop.data(), CSIDL_DESKTOPDIRECTORY, FALSE))
        return UnicodeString(desktop.data()) + output_name;
    return UnicodeString(hapchigi::shell::home_folder().string()) + output_name;
}

// The formats that keep macros, by the extension that names them; only the first file's
// macros can go into the merge, and only into one of these.
bool HoldsMacros(const UnicodeString& FileName) {
    const UnicodeString Ext = AnsiUpperCase(ExtractFileExt(FileName));
    return Ext == u".PPTM" || Ext == u".POTM" || Ext == u".PPSM";
}

} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

TForm1::TForm1(TComponent* Owner, int Dummy) : TForm(Owner, Dummy) {}

const hapchigi::vcl::FormClass* TForm1::form_class() const {
    static const hapchigi::vcl::FormClass published =
        hapchigi::vcl::FormClass(u":/Unit1.dfm")
            .field("Label1", &TForm1::Label1)
            .field("ListBox1", &TForm1::ListBox1)
            .field("Edit1", &TForm1::Edit1)
            .field("Button1", &TForm1::Button1)
            .method("FormCreate", &TForm1::FormCreate)
            .method("ListBox1MouseDown", &TForm1::ListBox1MouseDown)
            .method("ListBox1DragOver", &TForm1::ListBox1DragOver)
            .method("ListBox1DragDrop", &TForm1::ListBox1DragDrop)
            .method("ListBox1KeyDown", &TForm1::ListBox1KeyDown)
            .method("Edit1KeyDown", &TForm1::Edit1KeyDown)
            .method("Button1Click", &TForm1::Button1Click)
            .method("FormKeyDown", &TForm1::FormKeyDown);
    return &published;
}

void TForm1::FormCreate(TObject*) {
    DragAcceptFiles(Handle, TRUE);
    ListBox1->DragMode = dmAutomatic;
    // Named for screen readers: the box by the label beside it, the list for what it holds.
    Label1->FocusControl = Edit1;
    ListBox1->AccessibleName = LoadMsg("Files to merge");
    // Files the program is opened with ("Open with" in a file manager) come in as a drop.
    for (int i = 1; i <= ParamCount(); ++i) {
        UnicodeString FileName = ExpandFileName(ParamStr(i));
        AddDroppedFile(FileName);
    }
}

void TForm1::WMDropFiles(TWMDropFiles& Message) {
    const std::unique_ptr<DropFiles, void (*)(HDROP)> finish(Message.Drop, DragFinish);
    AddDroppedFiles(Message.Drop);
}

void TForm1::AddDroppedFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, std::numeric_limits<UINT>::max(), nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asking for the length first: a name cut to a fixed buffer can name another file.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<WCHAR> buffer(length + 1, u'\0');
        if (length == 0 || DragQueryFileW(drop, i, buffer.data(), length + 1) == 0)
            continue;
        UnicodeString FileName(buffer.data());
        AddDroppedFile(FileName);
    }
}

void TForm1::AddDroppedFile(UnicodeString& FileName) {
    std::error_code NotAFolder;
    if (std::filesystem::is_directory(FileName.utf8(), NotAFolder)) {
        AddDroppedFolder(FileName);
        return;
    }
    const UnicodeString Ext = AnsiUpperCase(ExtractFileExt(FileName));
    // OpenDocument presentations too: LibreOffice turns them into packages for the merge.
    if (Ext.SubString(2, 3) != u"PPT" && Ext != u".ODP" && Ext != u".OTP" && Ext != u".FODP")
        return;
    ListBox1->Items->Add(FileName);
    Edit1->Text = DefaultOutputPath();
}

// A folder stands for the presentations directly in it, listed as the command line takes them.
void TForm1::AddDroppedFolder(const UnicodeString& Folder) {
    std::vector<std::filesystem::path> Files;
    try {
        Files = hapchigi::files::presentations_in(Folder.utf8());
    } catch (const std::filesystem::filesystem_error& Error) {
        ShowMessage(Folder + u": " +
                    UnicodeString(hapchigi::pml::translate("cannot be read: %1$s",
                                                           {Error.code().message()})));
        return;
    }
    if (Files.empty()) {
        ShowMessage(
            Folder + u": " +
            UnicodeString(hapchigi::pml::translate("is a folder with no presentation in it")));
        return;
    }
    for (const auto& File : Files)
        ListBox1->Items->Add(UnicodeString(File.string()));
    Edit1->Text = DefaultOutputPath();
}

void TForm1::ListBox1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    DragStartPoint = TPoint(X, Y);
}

// While an entry is dragged over the list, a line shows where it will land.
void TForm1::ListBox1DragOver(TObject*, TObject* Source, int X, int Y, TDragState State,
                              bool& Accept) {
    Accept = true;
    const int from = ListBox1->ItemAtPos(DragStartPoint, true);
    const int to = ListBox1->ItemAtPos(TPoint(X, Y), true);
    if (Source != ListBox1 || State == dsDragLeave || from < 0 || from == to)
        ListBox1->SetInsertMark(-1, false);
    else if (to < 0)
        ListBox1->SetInsertMark(ListBox1->Items->Count - 1, true);
    else
        ListBox1->SetInsertMark(to, from < to);
}

void TForm1::ListBox1DragDrop(TObject*, TObject* Source, int X, int Y) {
    auto* list = dynamic_cast<TListBox*>(Source);
    if (!list)
        return;
    const int from = list->ItemAtPos(DragStartPoint, true);
    if (from < 0) // pressed below the last entry: nothing was picked up
        return;
    list->Items->Move(from, list->ItemAtPos(TPoint(X, Y), true));
}

// An entry that cannot be merged, such as a file moved away after it was dropped, can be
// taken out again; the entry after it is then selected, so that Delete can go on. Alt with
// Up or Down moves the selected entry one place, for those who do not drag.
void TForm1::ListBox1KeyDown(TObject*, WORD& Key, TShiftState Shift) {
    const int index = ListBox1->ItemIndex;
    if (Key == VK_DELETE || Key == VK_BACK) {
        Key = 0;
        if (index < 0)
            return;
        ListBox1->Items->Delete(index);
        if (ListBox1->Items->Count > 0)
            ListBox1->ItemIndex = std::min(index, ListBox1->Items->Count - 1);
    } else if ((Key == VK_UP || Key == VK_DOWN) && Shift == (TShiftState() << ssAlt)) {
        const int to = Key == VK_UP ? index - 1 : index + 1;
        Key = 0;
        if (index < 0 || to < 0 || to >= ListBox1->Items->Count)
            return;
        ListBox1->Items->Move(index, to);
        ListBox1->ItemIndex = to;
    }
}

void TForm1::Edit1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_RETURN)
        return;
    Key = 0;
    Button1->Click();
}

// Files come by keyboard too: Ctrl+O or Insert chooses them in the desktop's file dialog,
// Ctrl+V or Shift+Insert pastes those copied in a file manager.
void TForm1::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    const TShiftState none, ctrl = TShiftState() << ssCtrl, shift = TShiftState() << ssShift;
    if ((Key == 'O' && Shift == ctrl) || (Key == VK_INSERT && Shift == none)) {
        Key = 0;
        AddChosenFiles();
    } else if ((Key == 'V' && Shift == ctrl) || (Key == VK_INSERT && Shift == shift)) {
        Key = 0;
        PasteFiles();
    }
}

void TForm1::AddChosenFiles() {
    const auto OpenDialog1 = std::make_unique<TOpenDialog>(nullptr);
    OpenDialog1->Title = LoadMsg("Add presentations");
    // The names a drop takes: extensions beginning with "ppt", and OpenDocument presentations.
    OpenDialog1->Filter =
        LoadMsg("Presentations") + u"|*.ppt*;*.PPT*;*.odp;*.ODP;*.otp;*.OTP;*.fodp;*.FODP";
    OpenDialog1->Options = {ofAllowMultiSelect};
    if (!OpenDialog1->Execute())
        return;
    for (int i = 0; i < OpenDialog1->Files->Count; ++i) {
        UnicodeString FileName = OpenDialog1->Files->Strings[i];
        AddDroppedFile(FileName);
    }
}

void TForm1::PasteFiles() {
    if (!OpenClipboard(Handle))
        return;
    if (const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP)))
        AddDroppedFiles(drop);
    CloseClipboard();
}

void TForm1::Button1Click(TObject*) {
    if (ListBox1->Items->Count == 0) {
        ShowMessage(u"합칠 파워포인트파일들을 끌어다 놓으세여");
        return;
    }
    // A file already at the output path is the user's: replacing it is asked first.
    const UnicodeString Result = Edit1->Text;
    if (FileExists(Result) &&
        MessageDlg(LoadMsg("%1$s already exists.\nDo you want to replace it?", {Result}),
                   mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
        return;
    const auto merge = std::make_unique<TMerge>();
    const auto MyList = std::make_unique<TStringList>();
    for (int i = 0; i < ListBox1->Items->Count; ++i)
        MyList->Add(ListBox1->Items->Strings[i]);

    bool merged = false;
    {
        // The window keeps painting while the server works, but takes nothing in: a drop
        // or a click meanwhile is refused, and none waits to run once the merge is over.
        struct Busy {
            TForm1* form;
            explicit Busy(TForm1* form) : form(form) {
                Screen->Cursor = crHourGlass;
                form->Enabled = false;
            }
            ~Busy() {
                Application->ProcessMessages();
                form->Enabled = true;
                Screen->Cursor = crDefault;
                // Back where the merge was started, ready for the next.
                form->Button1->SetFocus();
            }
        } busy(this);
        merged = merge->pptmerge(MyList.get(), Result);
    }
    if (!merged) // the merger has told the user why; the list stays for another try
        return;
    UnicodeString Done = u"합치기 완료~~";
    if (HoldsMacros(MyList->Strings[0]) && !HoldsMacros(Result))
        Done += u"\n\n" + LoadMsg("%1$s is macro-enabled; %2$s cannot hold macros, so any it "
                                  "had were left out (.pptm, .potm and .ppsm keep them).",
                                  {MyList->Strings[0], Result});
    ShowMessage(Done);
    ListBox1->Clear();
    Edit1->Clear();
}
