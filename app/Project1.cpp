/*
 * Answers a lone help or version option on standard output and ends; otherwise it sets up the
 * application, creates the form and runs the message loop. The terminal check comes before
 * Application is touched. An exception that leaves the set-up or the loop is shown, and the exit
 * code is 0 even then.
 */
#include <clocale>
#include <iostream>

#include "app/Messages.h"
#include "app/Unit1.h"
#include "shell/Windows.h"
#include "vcl/Forms.h"

namespace {

// Asked from a terminal, the program answers there, in the terminal's language, and opens no
// window: it needs no display for that.
bool AnsweredOnTerminal() {
    // With `--help a.pptx` the count is 2, so the window opens and FormCreate lists a.pptx.
    if (ParamCount() != 1)
        return false;
    const UnicodeString Option = ParamStr(1);
    if (Option != u"--help" && Option != u"-h" && Option != u"--version")
        return false;
    std::setlocale(LC_ALL, "");
    if (Option == u"--version")
        std::cout << "hapchigi " HAPCHIGI_VERSION "\n";
    else
        std::cout << LoadMsg("Usage: hapchigi [FILE...]\n"
                             "Opens a window that merges presentations into one. The FILEs are "
                             "listed in it\n"
                             "as if they had been dropped on it; more can be dropped from a file "
                             "manager,\n"
                             "chosen with Ctrl+O or pasted with Ctrl+V. See man hapchigi.\n"
                             "\n"
                             "  -h, --help     show this help and exit\n"
                             "      --version  show the version and exit\n")
                  << std::flush;
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (AnsweredOnTerminal())
        return 0;
    try {
        // Initialize goes first: the presentation server is registered then, and a merge later
        // creates it by name.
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
