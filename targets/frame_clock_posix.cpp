/*
 * Supplies the frame limiter's clock on POSIX-style targets: nanoseconds from
 * std::chrono::steady_clock, and a sleep or yield of the calling thread.
 */
#include <chrono>
#include <thread>

#include "targets/frame_limiter.h"

namespace {

class SteadyFrameClock : public FrameClock {
public:
    int64_t Now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // One billion, since Now counts nanoseconds.
    int64_t TicksPerSecond() override { return 1000000000; }
    void Sleep(uint32_t milliseconds) override {
        if (milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

FrameClock& frameClock() {
    // Built on the first call and shared by every limiter given no clock.
    static SteadyFrameClock clock;
    return clock;
}
