/*
 * Supplies the Windows implementation of SystemCalls, handed out as one function-local static by
 * systemCalls(). Both pump methods go through takeMessage, which removes and dispatches one queued
 * message and raises its flag on WM_QUIT. PumpOneMessage takes at most one message, and
 * PumpPendingMessages takes up to kMostPendingMessages. Timing reads the high-resolution
 * performance counter.
 */
#include <windows.h>

#include "runner/system_calls.h"

namespace {

class Win32SystemCalls : public SystemCalls {
    static constexpr int kMostPendingMessages = 10000;

    // False when no message was pending.
    static bool takeMessage(bool& quit) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            return false;
        if (message.message == WM_QUIT)
            quit = true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        return true;
    }

public:
    bool PumpOneMessage() override {
        bool quit = false;
        takeMessage(quit);
        // Only WM_QUIT is reported; whether a message was taken at all is not.
        return quit;
    }
    bool PumpPendingMessages() override {
        bool quit = false;
        // Bounded, so a window that posts itself a message for every one it takes cannot keep
        // KEY here.
        for (int i = 0; i < kMostPendingMessages && takeMessage(quit); ++i) {
        }
        return quit;
    }
    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
    int64_t PerformanceCounter() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    int64_t PerformanceFrequency() override {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // A zero frequency is reported as 1, so a caller dividing the counter by it never divides
        // by zero.
        return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    }
};

}  // namespace

SystemCalls& systemCalls() {
    static Win32SystemCalls calls;
    return calls;
}
