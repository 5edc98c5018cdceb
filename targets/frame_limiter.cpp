/*
 * Paces presents to a maximum rate. The constructor or SetClock picks the clock and restarts the
 * interval, WaitForNextPresent blocks until the interval since the last present has passed, and
 * Presented starts the next interval, so the wait belongs before a present and Presented after it.
 */
#include "targets/frame_limiter.h"

FrameLimiter::FrameLimiter(FrameClock* clock) : clock(clock ? clock : &frameClock()) {
    lastPresent = this->clock->Now();
}

void FrameLimiter::SetClock(FrameClock* newClock) {
    clock = newClock ? newClock : &frameClock();
    lastPresent = clock->Now();
}

void FrameLimiter::WaitForNextPresent(int maxFps) {
    if (maxFps <= 0)
        return;
    // Whole milliseconds, truncated: 60 fps gives 16 ms, and above 1000 fps it is 0.
    const int64_t intervalMs = 1000 / maxFps;
    if (intervalMs == 0)
        return;
    const int64_t frequency = clock->TicksPerSecond() > 0 ? clock->TicksPerSecond() : 1;
    // Rounded up, so a deadline never falls short of the interval.
    const int64_t deadline = lastPresent + (intervalMs * frequency + 999) / 1000;
    for (;;) {
        const int64_t now = clock->Now();
        if (now >= deadline)
            return;
        // Truncated: with under 1 ms left this is Sleep(0), a yield, and the loop checks again
        // until the deadline.
        const int64_t wholeMs = (deadline - now) * 1000 / frequency;
        clock->Sleep(static_cast<uint32_t>(wholeMs));
    }
}

void FrameLimiter::Presented() {
    lastPresent = clock->Now();
}
