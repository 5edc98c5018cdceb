/*
 * Implements the Controls window seam with the Win32 API. CreateControlsWindow registers the
 * window class and passes the interpreter as the creation parameter. ControlsWndProc reads the
 * interpreter back from the window's user data and sends it timer ticks, destruction and the row
 * messages. DetachControlsWindow and WM_DESTROY set that user data to 0, which cuts the link. The
 * other methods are thin wrappers around single API calls or messages, and each one does nothing
 * on a null handle.
 */
#include "runner/controls_system.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstring>

#include "foundation/platform.h"
#include "runner/interpreter.h"
#include "targets/renderer_window_win32.h"

// The seam's names, not the API's character-set macros.
#undef CreateFont
#undef ChooseColor

// These asserts tie the seam's constants to the Windows headers, so the native build reads
// messages with the same numbers.
static_assert(kMessageNotify == WM_NOTIFY, "WM_NOTIFY");
static_assert(kMessageCommand == WM_COMMAND, "WM_COMMAND");
static_assert(kMessageHorizontalScroll == WM_HSCROLL, "WM_HSCROLL");
static_assert(kMessageColorButton == WM_CTLCOLORBTN, "WM_CTLCOLORBTN");
static_assert(kMessageColorStatic == WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC");
static_assert(kNotifyClicked == STN_CLICKED, "STN_CLICKED");
static_assert(kNotifyEditChange == EN_CHANGE, "EN_CHANGE");

namespace {

const char kClassName[] = "VantorControlsWindow";
// WS_CAPTION without WS_SYSMENU gives a title bar with no close box. WS_CLIPCHILDREN keeps the
// window's background from painting over its row windows.
const DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION;
// The timer that makes the windows of rows out of sight, a few at a time.
const UINT_PTR kRowTimer = 1;
// As soon as the message pump has nothing else: Windows raises it to its minimum.
const UINT kRowTimerMilliseconds = 1;

HWND asWindow(void* handle) {
    return static_cast<HWND>(handle);
}

HINSTANCE programInstance() {
    void* instance = platform::instance();
    // When the platform layer has no instance, the running module's handle is used.
    return instance ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);
}

CInterpreter* interpreterOf(HWND window) {
    return reinterpret_cast<CInterpreter*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The window is one of ours, still there: a handle can be reused once its window has gone.
bool isControlsWindow(HWND window) {
    // The buffer has one byte more than the class name needs. A class name one character longer
    // than ours still fits whole and fails strcmp, whereas a buffer of exactly sizeof(kClassName)
    // would cut it down to ours and match.
    char name[sizeof(kClassName) + 1];
    return window && IsWindow(window) && GetClassNameA(window, name, sizeof(name)) > 0 &&
           strcmp(name, kClassName) == 0;
}

LRESULT CALLBACK ControlsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A message that attachCreateParams takes is answered with 0 and goes no further.
    if (attachCreateParams(window, message, lParam))
        return 0;
    CInterpreter* interpreter = interpreterOf(window);
    switch (message) {
        case WM_CLOSE:
            return 0;  // the user cannot close it; CLEARCONTROLS does
        case WM_TIMER:
            // Other timers fall through to DefWindowProcA.
            if (wParam != kRowTimer)
                break;
            // Once the window has been detached, there is no interpreter to make rows for, so the
            // timer kills itself instead of waking the pump for nothing.
            if (interpreter)
                interpreter->MakeWaitingControlRows();
            else
                KillTimer(window, kRowTimer);
            return 0;
        case WM_DESTROY:
            // The user data is cleared before the interpreter is told. Anything the window
            // receives from then on reaches no interpreter, even while ControlsWindowDestroyed is
            // running.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (interpreter)
                interpreter->ControlsWindowDestroyed(window);
            break;
        default:
            // Only the listed row messages are offered. When the interpreter declines one, it goes
            // to DefWindowProcA like any other message.
            if (interpreter && isControlMessage(message)) {
                intptr_t result = 0;
                if (interpreter->OfferControlMessage(window, message, wParam, lParam, result))
                    return result;
            }
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Win32ControlsSystem : public ControlsSystem {
public:
    ScreenRect FrameForClient(const ScreenRect& client) override {
        RECT rect = {client.left, client.top, client.right, client.bottom};
        // The frame is computed for kWindowStyle without a menu. This must stay in step with the
        // style that CreateControlsWindow uses, or the client area comes out the wrong size.
        AdjustWindowRect(&rect, kWindowStyle, FALSE);
        return toScreenRect(rect);
    }

    // This is the primary monitor's width, unlike ScreenBottom, which spans every monitor.
    int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }

    int ScreenBottom() override {
        // Top of the virtual screen plus its height. For example, a top of -200 and a height of
        // 1280 give a bottom of 1080.
        return GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }

    void* CreateControlsWindow(const ScreenRect& outer, void* owner,
                               CInterpreter* interpreter) override {
        // Registered again for every window; a second registration fails harmlessly.
        WNDCLASSA windowClass = {};
        // The class is rebuilt on each call. RegisterClassA's result is ignored because a class
        // that is already registered makes it fail without harm.
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
        windowClass.lpfnWndProc = ControlsWndProc;
        windowClass.hInstance = programInstance();
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        // A null owner means the desktop. The interpreter travels as the creation parameter, which
        // is where the procedure's attachCreateParams finds it.
        return CreateWindowExA(0, kClassName, "Controls", kWindowStyle, outer.left, outer.top,
                               outer.right - outer.left, outer.bottom - outer.top,
                               owner ? asWindow(owner) : GetDesktopWindow(), nullptr,
                               programInstance(), interpreter);
    }

    void DetachControlsWindow(void* window) override {
        // The class check stops a reused handle from having another window's user data cleared.
        if (isControlsWindow(asWindow(window)))
            SetWindowLongPtrA(asWindow(window), GWLP_USERDATA, 0);
    }

    void StartRowTimer(void* window) override {
        if (window)
            SetTimer(asWindow(window), kRowTimer, kRowTimerMilliseconds, nullptr);
    }

    void StopRowTimer(void* window) override {
        if (window)
            KillTimer(asWindow(window), kRowTimer);
    }

    bool GetWindowRect(void* window, ScreenRect& rect) override {
        RECT bounds;
        if (!window || !::GetWindowRect(asWindow(window), &bounds))
            return false;
        rect = toScreenRect(bounds);
        return true;
    }

    void MoveWindow(void* window, const ScreenRect& rect) override {
        if (window)
            ::MoveWindow(asWindow(window), rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, TRUE);
    }

    void DestroyWindow(void* window) override {
        if (window)
            ::DestroyWindow(asWindow(window));
    }

    void RedrawWithChildren(void* window) override {
        if (window)
            RedrawWindow(asWindow(window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void RepaintNow(void* window) override {
        if (window)
            RedrawWindow(asWindow(window), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

    void LeavePainted(void* window) override {
        if (window)
            ValidateRect(asWindow(window), nullptr);
    }

    void* CreateChild(ChildKind kind, const char* text, int x, int y, int width, int height,
                      void* parent) override {
        if (!parent)
            return nullptr;
        const char* className = "STATIC";
        // Every kind is visible on creation. Only the class name and the extra style bits differ
        // between kinds.
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (kind) {
            case kLabel:
                style |= SS_CENTER;
                break;
            case kValueBox:
                className = "EDIT";
                style |= ES_AUTOHSCROLL;
                break;
            case kTrackbar:
                className = TRACKBAR_CLASSA;
                style |= TBS_TOP;
                break;
            case kSwatch:
                style |= SS_NOTIFY | SS_CENTER;
                break;
        }
        return CreateWindowExA(0, className, text, style, x, y, width, height, asWindow(parent),
                               nullptr, programInstance(), nullptr);
    }

    void SetText(void* window, const char* text) override {
        if (window)
            SetWindowTextA(asWindow(window), text);
    }

    void GetText(void* window, char* buffer, int size) override {
        // Terminating first gives a null window an empty string. The final write makes sure the
        // buffer is always terminated, whatever GetWindowTextA does; this is why size must be at
        // least 1.
        buffer[0] = '\0';
        if (window)
            GetWindowTextA(asWindow(window), buffer, size);
        buffer[size - 1] = '\0';
    }

    void SetFont(void* window, void* font) override {
        if (window && font)
            SendMessageA(asWindow(window), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }

    void SetTrackbarRange(void* trackbar, int minimum, int maximum) override {
        if (trackbar)
            SendMessageA(asWindow(trackbar), TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
    }

    void AddTrackbarTick(void* trackbar, int position) override {
        if (trackbar)
            SendMessageA(asWindow(trackbar), TBM_SETTIC, 0, position);
    }

    void SetTrackbarPosition(void* trackbar, int position) override {
        // TRUE redraws the trackbar at the new position. This sets the thumb only and raises no
        // WM_HSCROLL.
        if (trackbar)
            SendMessageA(asWindow(trackbar), TBM_SETPOS, TRUE, position);
    }

    int GetTrackbarPosition(void* trackbar) override {
        return trackbar ? static_cast<int>(SendMessageA(asWindow(trackbar), TBM_GETPOS, 0, 0)) : 0;
    }

    void* CreateFont(int height, int weight, const char* face) override {
        // A width of 0 lets GDI choose the width that matches the height.
        return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           VARIABLE_PITCH | FF_DONTCARE, face);
    }

    void* CreateSolidBrush(const ColorBytes& color) override {
        return ::CreateSolidBrush(RGB(color.red, color.green, color.blue));
    }

    void DeleteObject(void* object) override {
        if (object)
            ::DeleteObject(static_cast<HGDIOBJ>(object));
    }

    bool ChooseColor(void* owner, ColorBytes& color) override {
        // The custom colours start out zeroed on each call and are not kept from one dialog to the
        // next.
        COLORREF customColors[16] = {};
        CHOOSECOLORA dialog = {};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = asWindow(owner);
        dialog.rgbResult = RGB(color.red, color.green, color.blue);
        dialog.lpCustColors = customColors;
        // CC_RGBINIT opens the dialog at the caller's colour. CC_FULLOPEN shows the custom colour
        // section from the start.
        dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
        if (!ChooseColorA(&dialog))
            return false;
        color.red = GetRValue(dialog.rgbResult);
        color.green = GetGValue(dialog.rgbResult);
        color.blue = GetBValue(dialog.rgbResult);
        return true;
    }

private:
    static ScreenRect toScreenRect(const RECT& rect) {
        ScreenRect out;
        out.left = rect.left;
        out.top = rect.top;
        out.right = rect.right;
        out.bottom = rect.bottom;
        return out;
    }
};

}  // namespace

ControlsSystem& controlsSystem() {
    static Win32ControlsSystem calls;
    return calls;
}
