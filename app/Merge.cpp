#include "app/Merge.h"

#include <filesystem>

#include "app/Messages.h"
#include "com/hresult.h"
#include "engine/files/same_file.h"
#include "vcl/ComObj.h"
#include "vcl/Dialogs.h"

namespace {

// Saving over an input before its slides are read would lose that file.
bool names_an_input(TStringList* MyList, const UnicodeString& Result) {
    if (Result.IsEmpty())
        return false;
    const std::filesystem::path output(Result.u16());
    for (int i = 0; i < MyList->Count; ++i)
        if (hapchigi::files::same_file(std::filesystem::path(MyList->Strings[i].u16()), output))
            return true;
    return false;
}

} // namespace

bool TMerge::pptmerge(TStringList* MyList, UnicodeString Result) {
    if (names_an_input(MyList, Result)) {
        ShowMessage(u"저장할 파일이 합칠 파일 중 하나랑 같아여...다른 이름으로 저장해 주세여");
        return false;
    }

    Variant App;
    try {
        App = CreateOleObject("PowerPoint.Application");
    } catch (...) {
        ShowMessage(u"에러발생...아마도 오피스가 안깔려있는거 같아여...");
        return false;
    }

    try {
        App.OlePropertySet("Visible", true);
        Variant Pres = App.OlePropertyGet("Presentations").OleFunction("Open", MyList->Strings[0]);
        Pres.OleProcedure("SaveAs", Result);

        const int n = MyList->Count - 1;
        for (int i = 1; i <= n; ++i) {
            Variant count = Pres.OlePropertyGet("Slides").OlePropertyGet("Count");
            Pres.OlePropertyGet("Slides").OleProcedure("InsertFromFile", MyList->Strings[i], count);
        }

        Pres.OleProcedure("Save");
        App.OleProcedure("Quit");
    } catch (const EOleException& E) {
        // Cancelled in the server's progress window: not a failure to show as one.
        if (E.ErrorCode != E_ABORT)
            throw;
        // Let go of the server first: its window goes, and the previous output is back.
        App = Unassigned;
        ShowMessage(LoadMsg("The merge was cancelled; %1$s was left as it was.", {Result}));
        return false;
    }
    App = Unassigned;
    return true;
}
