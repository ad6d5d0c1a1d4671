#include "app/Unit1.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "app/Merge.h"
#include "engine/files/folder_listing.h"
#include "engine/pml/messages.h"
#include "shell/ShellAPI.h"
#include "shell/ShlObj.h"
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
            .method("Button1Click", &TForm1::Button1Click);
    return &published;
}

void TForm1::FormCreate(TObject*) {
    DragAcceptFiles(Handle, TRUE);
    ListBox1->DragMode = dmAutomatic;
    // Files the program is opened with ("Open with" in a file manager) come in as a drop.
    for (int i = 1; i <= ParamCount(); ++i) {
        UnicodeString FileName = ExpandFileName(ParamStr(i));
        AddDroppedFile(FileName);
    }
}

void TForm1::WMDropFiles(TWMDropFiles& Message) {
    const HDROP drop = Message.Drop;
    const std::unique_ptr<DropFiles, void (*)(HDROP)> finish(drop, DragFinish);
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
        ShowMessage(Folder + u": " + UnicodeString(hapchigi::pml::translate("cannot be read")) +
                    u": " + UnicodeString(Error.code().message()));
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

void TForm1::ListBox1DragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) {
    Accept = true;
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
// taken out again.
void TForm1::ListBox1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_DELETE && Key != VK_BACK)
        return;
    if (ListBox1->ItemIndex >= 0)
        ListBox1->Items->Delete(ListBox1->ItemIndex);
    Key = 0;
}

void TForm1::Button1Click(TObject*) {
    if (ListBox1->Items->Count == 0) {
        ShowMessage(u"합칠 파워포인트파일들을 끌어다 놓으세여");
        return;
    }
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
            }
        } busy(this);
        merged = merge->pptmerge(MyList.get(), Edit1->Text);
    }
    if (!merged) // the merger has told the user why; the list stays for another try
        return;
    ShowMessage(u"합치기 완료~~");
    ListBox1->Clear();
    Edit1->Clear();
}
