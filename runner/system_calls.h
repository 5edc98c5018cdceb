// The Windows calls that the interpreter makes between and for statements: taking one window
// message, sleeping, reading the high-resolution clock of the counters. They sit behind this seam
// so the interpreter builds natively and tests put a fake in place of the real queue.
#pragma once

#include <cstdint>

class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    // Takes at most one pending message of the thread's windows, translates and dispatches it;
    // true when it was the quit message.
    virtual bool PumpOneMessage() = 0;
    // Takes every pending message as PumpOneMessage does; true when the quit message was one.
    virtual bool PumpPendingMessages() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // The high-resolution clock: ticks, and ticks per second (never 0).
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;
};

// The real calls (the native build has no windows: no message is ever pending).
SystemCalls& systemCalls();
