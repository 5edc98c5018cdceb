// Benchmark of the frame loop and of start-up (not a test): the anchor side. This program makes
// the calls vantor makes for a frame of CLEAR(1, 1, 0); PRESENT(); on either renderer, with the
// same two message checks a frame (one before each statement), so the two frame rates differ only
// by what the runner adds: the statements, the counter and the renderers' per-frame bookkeeping.
//
//   frame_bench --script FILE FRAMES   writes the vantor script of the frame loop
//   frame_bench --empty FILE           writes the 0-frame script (a window opened and closed)
//   frame_bench gl|dx9 FRAMES          runs the loop itself and prints "FPS: <rate>"; dx9
//                                      presents at once, as vantor -R DX9 -S OFF does
//   frame_bench dx9-retrace FRAMES     the same with the default interval (one retrace), which
//                                      is what vantor -R DX9 uses without -S OFF
//   frame_bench gl 0                   opens the OpenGL window and closes it, for start-up
//
// bench/frame_bench.sh runs both under Wine and prints the rates and their ratios.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>

#include <GL/gl.h>
#include <d3d9.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/anchor_window_win32.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

int writeScript(const char* path, int frames) {
    FILE* file = fopen(path, "w");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    fprintf(file,
            "INT frame;\n"
            "FUNCTION(\"main\") {\n"
            "    WINDOW(%d, %d);\n"
            "    FOR(frame = 0; frame < %d; frame = frame + 1) { CLEAR(1, 1, 0); PRESENT(); }\n"
            "    STARTCOUNTER(\"frames\");\n"
            "    FOR(frame = 0; frame < %d; frame = frame + 1) { CLEAR(1, 1, 0); PRESENT(); }\n"
            "    STOPCOUNTER(\"frames\");\n"
            "    LOGCOUNTER(\"frames\");\n"
            "    CLOSE();\n"
            "}\n",
            kWidth, kHeight, kWarmUpFrames, frames);
    return fclose(file) == 0 ? 0 : 1;
}

int writeEmptyScript(const char* path) {
    FILE* file = fopen(path, "w");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    fprintf(file, "FUNCTION(\"main\") {\n    WINDOW(%d, %d);\n    CLOSE();\n}\n", kWidth, kHeight);
    return fclose(file) == 0 ? 0 : 1;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND openWindow() {
    return openAnchorWindow("FrameBench", "frame_bench", windowProc);
}

void checkMessage() {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

template <typename Frame>
void timeFrames(int frames, Frame frame) {
    const double seconds = timeAnchorFrames(kWarmUpFrames, frames, frame);
    printf("Frames: %d Time: %f\nFPS: %f\n", frames, seconds, double(frames) / seconds);
    fflush(stdout);
}

int runOpenGL(int frames) {
    HWND window = openWindow();
    HDC dc = GetDC(window);
    HGLRC context = makeAnchorGlContext(dc);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    if (frames > 0) {
        timeFrames(frames, [&]() {
            checkMessage();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            checkMessage();
            SwapBuffers(dc);
        });
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return 0;
}

int runDirect3D9(int frames, UINT presentationInterval) {
    HWND window = openWindow();
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3D == nullptr) {
        fprintf(stderr, "Direct3DCreate9 failed\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.PresentationInterval = presentationInterval;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device))) {
        fprintf(stderr, "CreateDevice failed\n");
        return 1;
    }
    device->BeginScene();
    timeFrames(frames, [&]() {
        checkMessage();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0),
                      1.0f, 0);
        checkMessage();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        device->BeginScene();
    });
    device->EndScene();
    device->Release();
    direct3D->Release();
    DestroyWindow(window);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--script") == 0)
        return writeScript(argv[2], atoi(argv[3]));
    if (argc >= 3 && strcmp(argv[1], "--empty") == 0)
        return writeEmptyScript(argv[2]);
    // vantor registers the common controls at start-up, whatever the script (its Controls
    // window may need them later): the anchor's start-up pays the same.
    InitCommonControls();
    const int frames = argc >= 3 ? atoi(argv[2]) : 2000;
    if (argc >= 2 && strcmp(argv[1], "dx9") == 0)
        return runDirect3D9(frames > 0 ? frames : 2000, D3DPRESENT_INTERVAL_IMMEDIATE);
    if (argc >= 2 && strcmp(argv[1], "dx9-retrace") == 0)
        return runDirect3D9(frames > 0 ? frames : 2000, D3DPRESENT_INTERVAL_DEFAULT);
    if (argc >= 2 && strcmp(argv[1], "gl") == 0)
        return runOpenGL(frames);
    fprintf(stderr,
            "usage: frame_bench gl|dx9|dx9-retrace FRAMES | --script FILE FRAMES | --empty FILE\n");
    return 2;
}
