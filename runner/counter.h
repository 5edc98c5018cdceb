// A named performance counter: frames, triangles and vertices counted while it runs, and the
// time of its running periods on the high-resolution clock. Counts are 64-bit so a long
// benchmark never wraps.
#pragma once

#include <cstdint>

class SystemCalls;

class CCounter {
public:
    // Stopped, with every count and the time at zero.
    CCounter(const char* name, SystemCalls& clock);
    ~CCounter();
    CCounter(const CCounter&) = delete;
    CCounter& operator=(const CCounter&) = delete;

    // A running counter ignores Start, a stopped one Stop.
    void Start();
    void Stop();
    bool Running() const { return startTick != 0; }
    // Seconds: the finished periods, plus the current one while running.
    double Elapsed() const;
    // Only a stopped counter is reset.
    void Reset();
    // One frame with its counts, while running.
    void CountFrame(uint32_t frameTriangles, uint32_t frameVertices);
    // Three log lines: the name, the counts with the time of the finished periods, the rates.
    void Log() const;

    char* name;
    int64_t frames = 0;
    int64_t triangles = 0;
    int64_t vertices = 0;
    int64_t tickFrequency;
    int64_t accumulatedTicks = 0;
    int64_t startTick = 0;

private:
    // A start tick is never 0, since 0 marks a stopped counter.
    int64_t now() const;
    SystemCalls& clock;
};
