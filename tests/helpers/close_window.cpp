// close_window TITLE [SECONDS [exit]]: waits for a top-level window with exactly that title and
// sends it WM_CLOSE, as a user closing it would. Exits 0 when it closed one, 1 when none came
// within the time (default 20 s). With "exit" it then waits up to 30 s for the window's process
// to end and writes "exit code N" on the standard output, or exits 3 when the process stays.
// The end-to-end tests use it on vantor's dialogs and windows, and "exit" on a vantor that
// another program started, whose exit code nothing else can see.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The window's process, opened before the window is told to close so that it cannot end first.
HANDLE openProcessOf(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    return id ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id) : nullptr;
}

int waitForExit(HANDLE process) {
    if (!process) {
        fprintf(stderr, "close_window: cannot open the window's process\n");
        return 3;
    }
    const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    DWORD code = 0;
    if (ended && GetExitCodeProcess(process, &code))
        printf("exit code %lu\n", static_cast<unsigned long>(code));
    CloseHandle(process);
    if (!ended)
        fprintf(stderr, "close_window: the window's process did not end\n");
    return ended ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: close_window TITLE [SECONDS [exit]]\n");
        return 2;
    }
    const double seconds = argc > 2 ? atof(argv[2]) : 20.0;
    const bool waitsForExit = argc > 3 && strcmp(argv[3], "exit") == 0;
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000.0);
    for (;;) {
        HWND window = FindWindowA(nullptr, argv[1]);
        if (window) {
            HANDLE process = waitsForExit ? openProcessOf(window) : nullptr;
            PostMessageA(window, WM_CLOSE, 0, 0);
            return waitsForExit ? waitForExit(process) : 0;
        }
        if (static_cast<LONG>(GetTickCount() - deadline) > 0)
            return 1;
        Sleep(20);
    }
}
