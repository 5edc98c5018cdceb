// Holds Wine's desktop for a whole test run, so that each test's program does not start (and
// wait for) a desktop process of its own. Started with its streams on /dev/null; ended by pid.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    GetDesktopWindow();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
