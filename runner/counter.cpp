/*
 * Times spans of high-resolution clock ticks and counts frames, triangles and vertices while the
 * timer is running. Start and Stop add each running span to a total. Reset clears that total, but
 * only while stopped. Log prints the totals and the per-second rates computed from the stopped
 * total.
 */
#include "runner/counter.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug_log.h"
#include "runner/system_calls.h"

namespace {

char* copyName(const char* name) {
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy)
        memcpy(copy, name, length + 1);
    return copy;
}

// count / seconds as "%f" gives it; a time of 0 gives "inf" (or "nan" for no count) on every
// platform, where the C libraries would print those differently.
void formatRate(char* text, size_t size, int64_t count, double seconds) {
    if (seconds == 0.0)
        snprintf(text, size, "%s", count == 0 ? "nan" : "inf");
    else
        snprintf(text, size, "%f", static_cast<double>(count) / seconds);
}

}  // namespace

CCounter::CCounter(const char* name, SystemCalls& clock)
    : name(copyName(name ? name : "")), tickFrequency(clock.PerformanceFrequency()), clock(clock) {
    // A zero or negative frequency would make every time a division by zero, so it becomes 1 tick
    // per second.
    if (tickFrequency <= 0)
        tickFrequency = 1;
}

CCounter::~CCounter() {
    free(name);
}

int64_t CCounter::now() const {
    const int64_t tick = clock.PerformanceCounter();
    // Stop sets startTick to 0 to mark the counter as stopped. A real tick of 0 is reported as 1
    // so that a started counter never holds that value.
    return tick != 0 ? tick : 1;
}

void CCounter::Start() {
    // Calling Start again while running keeps the original start, so the span in progress is not
    // lost.
    if (!Running())
        startTick = now();
}

void CCounter::Stop() {
    if (!Running())
        return;
    // For example, a start at 1000, a stop at 3500 and a frequency of 1000 add 2500 ticks, which
    // is 2.5 seconds.
    accumulatedTicks += now() - startTick;
    startTick = 0;
}

double CCounter::Elapsed() const {
    int64_t ticks = accumulatedTicks;
    // While running, the span so far is included, though it is not added to the total.
    if (Running())
        ticks += now() - startTick;
    return static_cast<double>(ticks) / static_cast<double>(tickFrequency);
}

void CCounter::Reset() {
    // A reset is ignored while running, so that the totals always match one set of completed
    // spans.
    if (Running())
        return;
    frames = 0;
    triangles = 0;
    vertices = 0;
    accumulatedTicks = 0;
}

void CCounter::CountFrame(uint32_t frameTriangles, uint32_t frameVertices) {
    // Frames rendered while stopped are not counted, so the counts cover the same time as the
    // ticks.
    if (!Running())
        return;
    frames += 1;
    triangles += frameTriangles;
    vertices += frameVertices;
}

void CCounter::Log() const {
    // Only completed spans are used. A span still running is left out of the time and the rates.
    const double seconds =
        static_cast<double>(accumulatedTicks) / static_cast<double>(tickFrequency);
    DebugLog::print("counter %s\n", name);
    DebugLog::print("Frames: %" PRId64 " Triangles: %" PRId64 " Vertices: %" PRId64 " Time: %f \n",
                    frames, triangles, vertices, seconds);
    char fps[64];
    char tps[64];
    char vps[64];
    formatRate(fps, sizeof(fps), frames, seconds);
    formatRate(tps, sizeof(tps), triangles, seconds);
    formatRate(vps, sizeof(vps), vertices, seconds);
    DebugLog::print("FPS: %s TPS: %s VPS: %s\n", fps, tps, vps);
}
