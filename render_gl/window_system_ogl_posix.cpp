// The native build has no windows: nothing opens, so the renderer never has a context.
#include "render_gl/window_system_ogl.h"

namespace {

class NoWindowSystem : public OglWindowSystem {
public:
    void* CreateRendererWindow(CBackEndOGL*, int, int, int, int) override { return nullptr; }
    HDC GetDeviceContext(void*) override { return nullptr; }
    void ReleaseDeviceContext(void*, HDC) override {}
    void DetachWindow(void*) override {}
    void DestroyRendererWindow(void*) override {}
    void SetTitle(void*, const char*) override {}
    void ShowCursor(bool) override {}
    void RestoreDisplayMode() override {}
    HGLRC CreateContext(HDC, int, int, int) override { return nullptr; }
    void DeleteContext(HGLRC) override {}
};

}  // namespace

OglWindowSystem& oglWindowSystem() {
    static NoWindowSystem system;
    return system;
}
