// The Windows calls of the Controls window: the window itself with its procedure, the child
// windows of its rows (labels, value boxes, trackbars, colour swatches), fonts, brushes and the
// colour dialog. They sit behind this seam so the rows' logic (which variable a row feeds, the
// slider's grid, the colour bytes, the layout) builds natively and tests put a fake in its place.
//
// Handles are opaque: a window, font or brush handle of the system, or null when it could not be
// made. Every call accepts a null handle and then does nothing.
#pragma once

#include <cstdint>

class CInterpreter;

// The window messages that the Controls window offers its rows, with the values Windows gives
// them, so the rows read them the same way natively and in the Windows build.
constexpr unsigned kMessageNotify = 0x004E;            // WM_NOTIFY
constexpr unsigned kMessageCommand = 0x0111;           // WM_COMMAND
constexpr unsigned kMessageHorizontalScroll = 0x0114;  // WM_HSCROLL
constexpr unsigned kMessageColorButton = 0x0135;       // WM_CTLCOLORBTN
constexpr unsigned kMessageColorStatic = 0x0138;       // WM_CTLCOLORSTATIC
// Notification codes in the high word of a WM_COMMAND's wParam.
constexpr unsigned kNotifyClicked = 0;          // STN_CLICKED of a static with SS_NOTIFY
constexpr unsigned kNotifyEditChange = 0x0300;  // EN_CHANGE

// True for the messages that the Controls window offers its rows.
inline bool isControlMessage(unsigned message) {
    return message == kMessageCommand || message == kMessageHorizontalScroll ||
           message == kMessageColorButton || message == kMessageColorStatic ||
           message == kMessageNotify;
}

// A window's rectangle in screen coordinates.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A colour as three bytes.
struct ColorBytes {
    int red = 0;
    int green = 0;
    int blue = 0;
};

class ControlsSystem {
public:
    // The child windows of a row.
    enum ChildKind {
        kLabel,     // STATIC, centred text
        kValueBox,  // EDIT, ES_AUTOHSCROLL
        kTrackbar,  // msctls_trackbar32, TBS_TOP
        kSwatch,    // STATIC, centred, SS_NOTIFY: a click is a WM_COMMAND with kNotifyClicked
    };

    virtual ~ControlsSystem() = default;

    // The outer rectangle of a Controls window whose client area is client.
    virtual ScreenRect FrameForClient(const ScreenRect& client) = 0;
    virtual int ScreenWidth() = 0;
    // The bottom edge of the screen (of all the monitors): a row below it is out of sight.
    virtual int ScreenBottom() = 0;
    // Creates the window titled "Controls" at outer, owned by owner (the desktop when null). Its
    // procedure offers the row messages to interpreter->OfferControlMessage and tells
    // interpreter->ControlsWindowDestroyed when it goes, until DetachControlsWindow.
    virtual void* CreateControlsWindow(const ScreenRect& outer, void* owner,
                                       CInterpreter* interpreter) = 0;
    // From now on the window's procedure reaches no interpreter.
    virtual void DetachControlsWindow(void* window) = 0;
    // A timer of the Controls window: while it runs, the window's procedure calls
    // interpreter->MakeWaitingControlRows whenever the message pump finds nothing else to do.
    // Destroying the window stops it.
    virtual void StartRowTimer(void* window) = 0;
    virtual void StopRowTimer(void* window) = 0;

    virtual bool GetWindowRect(void* window, ScreenRect& rect) = 0;
    virtual void MoveWindow(void* window, const ScreenRect& rect) = 0;
    virtual void DestroyWindow(void* window) = 0;
    // Redraws the window and all its children.
    virtual void RedrawWithChildren(void* window) = 0;
    // Invalidates the window and paints it at once.
    virtual void RepaintNow(void* window) = 0;
    // The window needs no paint for now (it is out of sight): the system asks it again when a
    // part of it comes into sight.
    virtual void LeavePainted(void* window) = 0;

    // A visible child of parent at x, y (client coordinates), width by height.
    virtual void* CreateChild(ChildKind kind, const char* text, int x, int y, int width, int height,
                              void* parent) = 0;
    virtual void SetText(void* window, const char* text) = 0;
    // The window's text, at most size - 1 characters, always terminated; size must be >= 1.
    virtual void GetText(void* window, char* buffer, int size) = 0;
    virtual void SetFont(void* window, void* font) = 0;

    virtual void SetTrackbarRange(void* trackbar, int minimum, int maximum) = 0;
    virtual void AddTrackbarTick(void* trackbar, int position) = 0;
    virtual void SetTrackbarPosition(void* trackbar, int position) = 0;
    virtual int GetTrackbarPosition(void* trackbar) = 0;

    // An antialiased, variable-pitch font.
    virtual void* CreateFont(int height, int weight, const char* face) = 0;
    virtual void* CreateSolidBrush(const ColorBytes& color) = 0;
    // Deletes a font or a brush.
    virtual void DeleteObject(void* object) = 0;

    // The colour dialog, owned by owner and starting at color; false when it was cancelled, else
    // color is the chosen one.
    virtual bool ChooseColor(void* owner, ColorBytes& color) = 0;
};

// The real calls (the native build makes no windows: every handle is null).
ControlsSystem& controlsSystem();
