// MAXFPS, shared by both renderers: presents at least 1000 / MAXFPS whole milliseconds apart,
// measured on the high-resolution counter from the end of one present to the start of the next.
// The wait sleeps the whole milliseconds left to the deadline, then waits out the rest, so
// neither the coarse tick count nor a short sleep lets a present through early.
#pragma once

#include <cstdint>

// The clock the limiter reads and sleeps on; tests put a fake in its place.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual int64_t Now() = 0;  // high-resolution counter ticks
    virtual int64_t TicksPerSecond() = 0;
    // Gives the processor away for that many milliseconds; 0 only yields.
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The real clock (QueryPerformanceCounter and Sleep on Windows).
FrameClock& frameClock();

class FrameLimiter {
public:
    // Null takes the real clock; the last present is "now".
    explicit FrameLimiter(FrameClock* clock = nullptr);
    void SetClock(FrameClock* clock);

    // Waits until the interval of maxFps has passed since the last present; 0 or less, or a
    // rate above 1000 (an interval of 0 ms), waits for nothing.
    void WaitForNextPresent(int maxFps);
    // The present has just ended: the next interval starts now.
    void Presented();

private:
    FrameClock* clock;
    int64_t lastPresent = 0;
};
