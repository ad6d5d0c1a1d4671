// The process entry of a window program: the program itself starts at WinMain and reads
// its arguments, as on the platform it comes from, through ParamStr.
#include "shell/Windows.h"
#include "vcl/Forms.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

int main(int argc, char** argv) {
    hapchigi::vcl::set_command_line(argc, argv);
    char no_arguments[] = "";
    constexpr int show_default = 10;
    const int code = WinMain(nullptr, nullptr, no_arguments, show_default);
    Application->shut_down();
    return code;
}
