#include "app/Unit1.h"
#include "shell/Windows.h"
#include "vcl/Forms.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(&Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    } catch (...) {
        const Exception unknown(u"");
        Application->ShowException(&unknown);
    }
    return 0;
}
