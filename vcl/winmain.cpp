// The process entry of a window program: the program itself starts at WinMain, and,
// as on the platform it comes from, its command line is not handed to the toolkit.
#include "shell/Windows.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

int main() {
    char no_arguments[] = "";
    constexpr int show_default = 10;
    return WinMain(nullptr, nullptr, no_arguments, show_default);
}
