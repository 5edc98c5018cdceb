/*
 * Supplies the POSIX implementation of SystemCalls, handed out as one function-local static by
 * systemCalls(). With no message queue here, both pump methods report no quit, and timing reads
 * steady_clock in nanoseconds.
 */
#include <chrono>
#include <thread>

#include "runner/system_calls.h"

namespace {

class PosixSystemCalls : public SystemCalls {
public:
    bool PumpOneMessage() override { return false; }
    bool PumpPendingMessages() override { return false; }
    void Sleep(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    int64_t PerformanceCounter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t PerformanceFrequency() override { return 1000000000; }
};

}  // namespace

SystemCalls& systemCalls() {
    static PosixSystemCalls calls;
    return calls;
}
