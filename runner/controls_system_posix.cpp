/*
 * Gives the native build a ControlsSystem that makes nothing: each create call returns null, each
 * query answers zero, false or empty text, and the other calls do nothing. The seam accepts null
 * handles, so rows keep their slider and colour values on their own.
 */
#include "runner/controls_system.h"

namespace {

// The native build has no windows: nothing is made, and the rows keep their values alone.
class PosixControlsSystem : public ControlsSystem {
public:
    ScreenRect FrameForClient(const ScreenRect& client) override { return client; }
    int ScreenWidth() override { return 0; }
    int ScreenBottom() override { return 0; }
    void* CreateControlsWindow(const ScreenRect&, void*, CInterpreter*) override { return nullptr; }
    void DetachControlsWindow(void*) override {}
    void StartRowTimer(void*) override {}
    void StopRowTimer(void*) override {}
    bool GetWindowRect(void*, ScreenRect&) override { return false; }
    void MoveWindow(void*, const ScreenRect&) override {}
    void DestroyWindow(void*) override {}
    void RedrawWithChildren(void*) override {}
    void RepaintNow(void*) override {}
    void LeavePainted(void*) override {}
    void* CreateChild(ChildKind, const char*, int, int, int, int, void*) override {
        return nullptr;
    }
    void SetText(void*, const char*) override {}
    // Only the terminator is written, so a caller reads an empty string instead of stale buffer
    // contents. A size of 0 leaves the buffer untouched.
    void GetText(void*, char* buffer, int size) override {
        if (size > 0)
            buffer[0] = '\0';
    }
    void SetFont(void*, void*) override {}
    void SetTrackbarRange(void*, int, int) override {}
    void AddTrackbarTick(void*, int) override {}
    void SetTrackbarPosition(void*, int) override {}
    int GetTrackbarPosition(void*) override { return 0; }
    void* CreateFont(int, int, const char*) override { return nullptr; }
    void* CreateSolidBrush(const ColorBytes&) override { return nullptr; }
    void DeleteObject(void*) override {}
    // Every colour dialog counts as cancelled, so a swatch's colour stays as it was.
    bool ChooseColor(void*, ColorBytes&) override { return false; }
};

}  // namespace

ControlsSystem& controlsSystem() {
    static PosixControlsSystem calls;
    return calls;
}
