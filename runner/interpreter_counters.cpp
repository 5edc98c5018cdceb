// The interpreter's counter commands: counters are created by their first STARTCOUNTER, found by
// their exact name (case matters, unlike every other name of the language) and fed by every
// present.
#include <climits>
#include <cstring>

#include "runner/assign.h"
#include "runner/counter.h"
#include "runner/interpreter.h"
#include "script/commands.h"
#include "script/expression.h"
#include "targets/command_target.h"

namespace {

// Saturates a 64-bit count to int range instead of letting the cast wrap: 3,000,000,000 gives
// INT_MAX (2147483647).
int clampToInt(int64_t count) {
    if (count > INT_MAX)
        return INT_MAX;
    if (count < INT_MIN)
        return INT_MIN;
    return static_cast<int>(count);
}

}  // namespace

// A linear scan with strcmp, so "Fps" and "fps" are two counters; null when no name matches.
CCounter* CInterpreter::FindCounter(const char* name) const {
    for (unsigned i = 0; i < counters.count; ++i)
        if (strcmp(counters.data[i]->name, name) == 0)
            return counters.data[i];
    return nullptr;
}

void CInterpreter::StartCounter(CStatement* statement) {
    const char* name = GetParamText(statement, 0);
    CCounter* counter = FindCounter(name);
    // A counter is made only by the first STARTCOUNTER of its name; later ones restart the same
    // counter. If Append fails, the new counter is deleted and nothing starts.
    if (!counter) {
        counter = new CCounter(name, *system);
        if (counters.Append(counter) != 0) {
            delete counter;
            return;
        }
    }
    counter->Start();
}

// An unknown name is ignored silently here, as in LogCounter, ResetCounter and GetCounter.
void CInterpreter::StopCounter(CStatement* statement) {
    if (CCounter* counter = FindCounter(GetParamText(statement, 0)))
        counter->Stop();
}

void CInterpreter::LogCounter(CStatement* statement) {
    if (CCounter* counter = FindCounter(GetParamText(statement, 0)))
        counter->Log();
}

void CInterpreter::ResetCounter(CStatement* statement) {
    if (CCounter* counter = FindCounter(GetParamText(statement, 0)))
        counter->Reset();
}

void CInterpreter::GetCounter(CStatement* statement) {
    CCounter* counter = FindCounter(GetParamText(statement, 0));
    if (!counter)
        return;
    CParam* target = GetParam(statement, 1);
    // Each case fills the int and float sides of parameter 1; the int side is clamped, while the
    // float side loses exactness above 2^24. Any other statement id assigns nothing.
    switch (statement->id) {
        case CMD_GETCOUNTERTIME: {
            const double seconds = counter->Elapsed();
            assignNumber(target, floatToInt(seconds), static_cast<float>(seconds));
            break;
        }
        case CMD_GETCOUNTERFRAMES:
            assignNumber(target, clampToInt(counter->frames), static_cast<float>(counter->frames));
            break;
        case CMD_GETCOUNTERVERTICES:
            assignNumber(target, clampToInt(counter->vertices),
                         static_cast<float>(counter->vertices));
            break;
        case CMD_GETCOUNTERTRIANGLES:
            assignNumber(target, clampToInt(counter->triangles),
                         static_cast<float>(counter->triangles));
            break;
    }
}

void CInterpreter::UpdateCounters() {
    // With no counters the renderer is never asked for its frame stats.
    if (counters.count == 0)
        return;
    FrameStats none;
    const FrameStats* stats = base ? base->GetFrameStats() : nullptr;
    // With no renderer or no stats, every counter still counts the frame, with the triangles and
    // vertices of a default-made FrameStats.
    if (!stats)
        stats = &none;
    for (unsigned i = 0; i < counters.count; ++i)
        counters.data[i]->CountFrame(stats->triangles, stats->vertices);
}
