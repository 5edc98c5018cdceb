// A frame clock that only moves when it is slept on, in microsecond ticks. A sleep may be made
// to return early or late, as a real one does; a zero sleep (a yield) costs 100 microseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "targets/frame_limiter.h"

class FakeFrameClock : public FrameClock {
public:
    static constexpr int64_t kTicksPerMs = 1000;

    int64_t Now() override { return now; }
    int64_t TicksPerSecond() override { return 1000 * kTicksPerMs; }
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        // Time always moves on, however early the sleep returns.
        const int64_t slept = milliseconds * kTicksPerMs + sleepError;
        now += milliseconds == 0 ? kTicksPerMs / 10 : (slept > 0 ? slept : 1);
    }
    void AdvanceMs(int64_t milliseconds) { now += milliseconds * kTicksPerMs; }

    int64_t now = 1000 * kTicksPerMs;
    // Ticks a non-zero sleep is off by: negative returns early.
    int64_t sleepError = 0;
    std::vector<uint32_t> sleeps;
};
