// close_window TITLE [SECONDS]: waits for a top-level window with exactly that title and sends
// it WM_CLOSE, as a user closing it would. Exits 0 when it closed one, 1 when none came within
// the time (default 20 s). The end-to-end tests use it on vantor's dialogs and windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: close_window TITLE [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? atof(argv[2]) : 20.0;
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000.0);
    for (;;) {
        HWND window = FindWindowA(nullptr, argv[1]);
        if (window) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        if (static_cast<LONG>(GetTickCount() - deadline) > 0)
            return 1;
        Sleep(20);
    }
}
