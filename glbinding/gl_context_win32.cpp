// Display modes and rendering contexts on Windows.
#include "glbinding/gl_context.h"

#include <cstdlib>

#include "glbinding/gl_display_depth.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_loader.h"

namespace {

// The size of the display mode record that the mode switch hands to Windows: the record
// without its panning fields, which every version of Windows accepts.
constexpr WORD kDisplayModeSize = 148;

constexpr int kProbeSize = 16;
constexpr size_t kProbeHeaderSize = 1064;  // header and room for 256 colour entries
constexpr size_t kProbeBitsSize = 1024;

constexpr DWORD kRequestedFormatFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

// Tells a 15-bit desktop from a 16-bit one by the colour masks of a bitmap made for it; keeps
// the device's own depth when the probe cannot tell.
int probeDesktopDepth(HDC dc, int deviceBits) {
    int bits = deviceBits;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kProbeSize, kProbeSize);
    auto* info = static_cast<BITMAPINFO*>(std::calloc(1, kProbeHeaderSize));
    void* scratch = std::calloc(1, kProbeBitsSize);
    if (bitmap && info && scratch) {
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        if (GetDIBits(dc, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS)) {
            const BITMAPINFOHEADER& header = info->bmiHeader;
            // The rows must fit the scratch buffer, whatever depth the driver reports.
            size_t rowBytes = ((static_cast<size_t>(kProbeSize) * header.biBitCount + 31) / 32) * 4;
            if (rowBytes * kProbeSize <= kProbeBitsSize &&
                GetDIBits(dc, bitmap, 0, kProbeSize, scratch, info, DIB_RGB_COLORS)) {
                const DWORD* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
                bits = desktopDepthFromBitmap(deviceBits, header.biCompression, header.biBitCount,
                                              masks[1]);
            }
        }
    }
    std::free(scratch);
    std::free(info);
    if (bitmap)
        DeleteObject(bitmap);
    return bits;
}

}  // namespace

void dglGetDesktopMode(int* width, int* height, int* bits) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (width)
        *width = GetDeviceCaps(dc, HORZRES);
    if (height)
        *height = GetDeviceCaps(dc, VERTRES);
    if (bits)
        *bits = probeDesktopDepth(dc, GetDeviceCaps(dc, BITSPIXEL));
    ReleaseDC(desktop, dc);
}

namespace {
// Set once this process has asked for a display mode: restoring costs a display-server round
// trip of 70-290 ms, which a windowed run must not pay at exit.
bool g_displayModeChanged = false;
}  // namespace

int dglSetFullscreenMode(int width, int height, int bits) {
    g_displayModeChanged = true;
    int searched = bits == 15 ? 16 : bits;

    DEVMODEA mode = {};
    mode.dmSize = kDisplayModeSize;
    for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
        if (static_cast<int>(mode.dmBitsPerPel) == searched &&
            static_cast<int>(mode.dmPelsWidth) == width &&
            static_cast<int>(mode.dmPelsHeight) == height) {
            return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
        }
        mode = {};
        mode.dmSize = kDisplayModeSize;
    }

    DEVMODEA request = {};
    request.dmSize = kDisplayModeSize;
    request.dmBitsPerPel = bits;
    request.dmPelsWidth = width;
    request.dmPelsHeight = height;
    request.dmFields =
        DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    if (ChangeDisplaySettingsA(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        return 1;

    int nowWidth = 0, nowHeight = 0, nowBits = 0;
    dglGetDesktopMode(&nowWidth, &nowHeight, &nowBits);
    if (nowBits == 15)
        nowBits = 16;
    return nowWidth == width && nowHeight == height && nowBits == searched ? 0 : 1;
}

void dglRestoreDisplayMode() {
    if (!g_displayModeChanged)
        return;
    ChangeDisplaySettingsA(nullptr, 0);
    g_displayModeChanged = false;
}

HGLRC dglCreateContext(HDC dc, int colourBits, int depthBits, int stencilBits) {
    if (colourBits <= 0)
        dglGetDesktopMode(nullptr, nullptr, &colourBits);
    if (depthBits < 0)
        depthBits = 16;

    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = kRequestedFormatFlags;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = static_cast<BYTE>(colourBits);
    request.cDepthBits = static_cast<BYTE>(depthBits);
    request.cStencilBits = static_cast<BYTE>(stencilBits);
    request.iLayerType = PFD_MAIN_PLANE;

    int format = gl.ChoosePixelFormat(dc, &request);
    if (format == 0) {
        request.cDepthBits = 16;
        format = gl.ChoosePixelFormat(dc, &request);
        if (format == 0)
            return nullptr;
    }
    if (!gl.SetPixelFormat(dc, format, &request))
        return nullptr;
    HGLRC context = gl.wglCreateContext(dc);
    if (!context)
        return nullptr;
    gl.wglMakeCurrent(dc, context);
    ++dglContextCount;
    dglRedetectExtensions(dc);
    return context;
}

void dglDeleteContext(HGLRC context) {
    gl.wglMakeCurrent(nullptr, nullptr);
    gl.wglDeleteContext(context);
    --dglContextCount;
}

void dglRedetectExtensions(HDC dc) {
    dglDetectExtensions();
    dglDetectWglExtensions(dc);
}
