// The process-wide log of the runner. Every message goes to the debugger output and to one log
// file, exactly as its caller formatted it: no levels, no timestamps, no added line ends. The
// first file name that opens wins for the whole run; a message printed before anything was
// opened opens "debug.log" in the current folder.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define VANTOR_PRINTF_FORMAT(format_index, first_arg) \
    __attribute__((format(printf, format_index, first_arg)))
#else
#define VANTOR_PRINTF_FORMAT(format_index, first_arg)
#endif

class DebugLog {
public:
    // A formatted message holds at most this many characters; the rest is cut.
    static constexpr int kMaxMessageLength = 16383;

    // Opens the log file when none is open (mode "w+t"); otherwise does nothing.
    static void open(const char* name);
    // Closes the log file; runs at process exit.
    static void close();
    static bool isOpen();
    // printf-style message. The format must be the caller's own text, never script input.
    static void print(const char* format, ...) VANTOR_PRINTF_FORMAT(1, 2);
    // Unformatted text, without the lock and without opening "debug.log".
    static void printRaw(const char* text);
};
