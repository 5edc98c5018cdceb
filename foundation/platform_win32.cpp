// The platform seam on Windows.
#include "foundation/platform.h"

#include <windows.h>

#include <io.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Set up before main runs and never torn down, so a message logged from an exit handler still
// finds a working lock.
struct LogLock {
    CRITICAL_SECTION section;
    LogLock() { InitializeCriticalSection(&section); }
};
LogLock& logLock() {
    static LogLock* lock = new LogLock;
    return *lock;
}
const LogLock& g_logLockAtStartup = logLock();

}  // namespace

void debugOutput(const char* text) {
    OutputDebugStringA(text);
}

void consoleOutput(const char* text) {
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    bool ownHandle = false;
    // A program of the window subsystem started from a console has no standard error of its
    // own unless the caller redirected it: write to the caller's console then.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return;
        ownHandle = true;
    }
    DWORD written = 0;
    WriteFile(out, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    if (ownHandle)
        CloseHandle(out);
}

void enterLogLock() {
    EnterCriticalSection(&logLock().section);
}
void leaveLogLock() {
    LeaveCriticalSection(&logLock().section);
}

std::string moduleFileName(void* instance) {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameA(static_cast<HMODULE>(instance), path.data(),
                                          static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        // A full buffer means the path may have been cut: try again with more room.
        if (length < path.size() - 1)
            return std::string(path.data(), length);
        if (path.size() >= 32768)
            return std::string(path.data(), length);
        path.resize(path.size() * 2);
    }
}

bool setCurrentDirectory(const char* path) {
    return SetCurrentDirectoryA(path) != 0;
}

bool isDiskFile(FILE* file) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

std::string currentDirectory() {
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0)
        return std::string();
    std::vector<char> buffer(needed + 1);
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size())
        return std::string();
    return std::string(buffer.data(), length);
}

bool showOpenFileDialog(OpenFileDialog& dialog) {
    // Longer than MAX_PATH so that a deep path is never refused by the field's size.
    std::vector<char> file(1024, '\0');
    dialog.fileName.copy(file.data(), file.size() - 1);

    OPENFILENAMEA request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = nullptr;
    request.hInstance = static_cast<HINSTANCE>(instance());
    request.lpstrFilter = dialog.filters;
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrInitialDir =
        dialog.initialDirectory.empty() ? nullptr : dialog.initialDirectory.c_str();
    request.lpstrTitle = dialog.title.c_str();
    request.Flags = OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&request))
        return false;
    dialog.fileName = file.data();
    return true;
}

}  // namespace platform
