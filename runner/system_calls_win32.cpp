#include <windows.h>

#include "runner/system_calls.h"

namespace {

class Win32SystemCalls : public SystemCalls {
public:
    bool PumpOneMessage() override {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            return false;
        const bool quit = message.message == WM_QUIT;
        TranslateMessage(&message);
        DispatchMessageA(&message);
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
        return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    }
};

}  // namespace

SystemCalls& systemCalls() {
    static Win32SystemCalls calls;
    return calls;
}
