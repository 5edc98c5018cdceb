#include "foundation/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/platform.h"

namespace {
FILE* g_logFile = nullptr;
bool g_closeRegistered = false;
// Set once a write to the log failed (a full disk, say): said once on the debugger output, so
// a run whose log is cut does not look complete.
bool g_writeFailed = false;
char g_buffer[DebugLog::kMaxMessageLength + 1];

void atExitClose() {
    DebugLog::close();
}

void writeToFile(const char* text) {
    if (!g_logFile)
        return;
    const bool written = fputs(text, g_logFile) >= 0;
    if ((fflush(g_logFile) != 0 || !written) && !g_writeFailed) {
        g_writeFailed = true;
        platform::debugOutput("the log file cannot be written: what follows is missing from it\n");
    }
}
}  // namespace

void DebugLog::open(const char* name) {
    if (g_logFile)
        return;
    // Not openFile: the log's name is the program's own, never a script's, and tools and tests
    // may send it to a device on purpose (/dev/null).
    g_logFile = fopen(name, "w+t");
    if (g_logFile && !g_closeRegistered) {
        g_closeRegistered = true;
        atexit(atExitClose);
    }
}

void DebugLog::close() {
    if (!g_logFile)
        return;
    if (fclose(g_logFile) != 0 && !g_writeFailed) {
        g_writeFailed = true;
        platform::debugOutput("the log file cannot be written: its end is missing\n");
    }
    g_logFile = nullptr;
}

bool DebugLog::isOpen() {
    return g_logFile != nullptr;
}

void DebugLog::print(const char* format, ...) {
    if (!g_logFile)
        open("debug.log");
    platform::enterLogLock();
    va_list args;
    va_start(args, format);
    // vsnprintf cuts what does not fit and always terminates.
    int length = vsnprintf(g_buffer, sizeof(g_buffer), format, args);
    va_end(args);
    if (length < 0)
        g_buffer[0] = '\0';
    platform::debugOutput(g_buffer);
    writeToFile(g_buffer);
    platform::leaveLogLock();
}

void DebugLog::printRaw(const char* text) {
    if (!text)
        return;
    platform::debugOutput(text);
    writeToFile(text);
}
