// The platform seam of the native build, which has no debugger output and no dialogs.
#include "foundation/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform {

namespace {
// Made with new and never deleted, so the lock outlives static destruction; it is recursive, so a
// thread already holding it can lock again.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}
}  // namespace

void debugOutput(const char*) {}

void consoleOutput(const char* text) {
    fputs(text, stderr);
}

void enterLogLock() {
    logMutex().lock();
}
void leaveLogLock() {
    logMutex().unlock();
}

// readlink gives the length without a terminating NUL; a failure or an empty result gives an empty
// string.
std::string moduleFileName(void*) {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

bool setCurrentDirectory(const char* path) {
    return chdir(path) == 0;
}

bool isDiskFile(FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

// A directory longer than the 4096-byte buffer makes getcwd fail and gives an empty string.
std::string currentDirectory() {
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

bool showOpenFileDialog(OpenFileDialog&) {
    return false;
}

}  // namespace platform
