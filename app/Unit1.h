/*
 * Declares the main window, which gathers files in a list and merges them, in list order, into the
 * path in the edit box. Drops, pastes, the file dialog and the command line all go through
 * AddDroppedFile, which filters by extension and expands folders.
 */
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"

class TForm1 : public TForm {
public: // published: bound by name from Unit1.dfm
    TLabel* Label1;
    TListBox* ListBox1;
    TEdit* Edit1;
    TButton* Button1;
    void FormCreate(TObject* Sender);
    void ListBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ListBox1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                          bool& Accept);
    void ListBox1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ListBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Button1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

private:
    void WMDropFiles(TWMDropFiles& Message);
    // Does not release the handle: WMDropFiles finishes its drop, while a pasted one belongs to
    // the clipboard.
    void AddDroppedFiles(HDROP Drop);
    void AddDroppedFile(UnicodeString& FileName);
    void AddDroppedFolder(const UnicodeString& Folder);
    void AddChosenFiles();
    void PasteFiles();

public:
    // Set on mouse down; both drag handlers find the dragged entry from it.
    TPoint DragStartPoint;

    explicit TForm1(TComponent* Owner);
    TForm1(TComponent* Owner, int Dummy);

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_DROPFILES, TWMDropFiles, WMDropFiles)
    END_MESSAGE_MAP(TForm)

protected:
    const hapchigi::vcl::FormClass* form_class() const override;
};

extern TForm1* Form1;
