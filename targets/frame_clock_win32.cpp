/*
 * Supplies the frame limiter's clock on Windows from the performance counter, its frequency and
 * the system Sleep.
 */
#include <windows.h>

#include "targets/frame_limiter.h"

namespace {

class Win32FrameClock : public FrameClock {
public:
    int64_t Now() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    int64_t TicksPerSecond() override {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // A frequency of 0 or less becomes 1, so a division by it never divides by 0.
        return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    }
    // The leading :: reaches the Windows function, which the member of the same name would
    // otherwise hide.
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

FrameClock& frameClock() {
    static Win32FrameClock clock;
    return clock;
}
