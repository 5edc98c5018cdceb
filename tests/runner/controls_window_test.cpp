// The Controls window with its real Windows calls: it opens beside the renderer's window with
// the rows laid out, its trackbars, value boxes and swatches answer as the user works them, the
// colour dialog hands back its colour, and the window goes with its owner or with the
// interpreter.
#include <windows.h>
#include <colordlg.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "foundation/debug_log.h"
#include "runner/back_end_null.h"
#include "runner/controls.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

// A renderer that draws nothing but has a window, as a real one does after WINDOW.
class WindowedTarget : public CBackEndNull {
public:
    // GetWindowHandle answers null once the window is gone, so after the renderer window is
    // destroyed the interpreter is never handed a dead handle.
    explicit WindowedTarget(HWND window) : window(window) {}
    void* GetWindowHandle() override { return IsWindow(window) ? window : nullptr; }

private:
    HWND window;
};

HWND makeRendererWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ControlsTestRenderer";
    // Each test's SetUp registers the class again; those later registrations fail harmlessly
    // because the class from the first one stays registered in the process.
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "ControlsTestRenderer", "Renderer", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           10, 10, 300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::string textOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::string classOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// The child whose client rectangle in the Controls window starts at x, y.
HWND childAt(HWND parent, int x, int y) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        if (rect.left == x && rect.top == y)
            return child;
    }
    return nullptr;
}

// Runs every message queued on this thread, such as those left by destroyed windows, so none
// reaches the next test.
void drainMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class ControlsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitCommonControls();
        // Closing before opening keeps a log left open by an earlier test from staying in use.
        DebugLog::close();
        DebugLog::open("run.log");
        rendererWindow = makeRendererWindow();
        ASSERT_NE(rendererWindow, nullptr);
        CParser* parsed = nullptr;
        // The script makes three rows in order: a static line, a slider on v from 0 to 10, and a
        // colour on r, g, b. Control indices 1 and 2 in slider() and color() rely on that order.
        ASSERT_EQ(vnt_parse(&parsed, R"(FLOAT v; FLOAT r; FLOAT g; FLOAT b;
FUNCTION("main") {
  v = 2.5; r = 1; g = 0.5; b = 0;
  CONTROLSTATIC("Drive me");
  CONTROLSLIDER("speed", v, 0, 10);
  CONTROLCOLOR("tint", r, g, b);
})"),
                  0);
        parser.reset(parsed);
        interpreter = new CInterpreter(parser.get());
        interpreter->SetBackEnd(new WindowedTarget(rendererWindow));
        interpreter->Run();
        controls = static_cast<HWND>(interpreter->ControlsWindow());
        ASSERT_NE(controls, nullptr);
        // Rows start at y = 1 and are 21 apart, so the second row is at 22 and the third at 43.
        // The label column is 80 wide, the value box follows at 80, and the trackbar starts at
        // 160.
        trackbar = childAt(controls, 160, 22);
        valueBox = childAt(controls, 80, 22);
        swatch = childAt(controls, 80, 43);
    }
    void TearDown() override {
        // Deleting the interpreter here, before the members are destroyed, keeps it from outliving
        // the parser it was given; a null pointer left by a test makes this a no-op.
        delete interpreter;
        if (IsWindow(rendererWindow))
            DestroyWindow(rendererWindow);
        drainMessages();
        DebugLog::close();
    }
    CControlSlider* slider() { return dynamic_cast<CControlSlider*>(interpreter->Control(1)); }
    CControlColor* color() { return dynamic_cast<CControlColor*>(interpreter->Control(2)); }
    double variable(const char* name) { return parser->variable(name)->GetFloat(0); }

    TempFolder folder;
    std::unique_ptr<CParser> parser;
    CInterpreter* interpreter = nullptr;
    HWND rendererWindow = nullptr;
    HWND controls = nullptr;
    HWND trackbar = nullptr;
    HWND valueBox = nullptr;
    HWND swatch = nullptr;
};

TEST_F(ControlsWindowTest, OpensBesideTheRendererWithItsRowsLaidOut) {
    EXPECT_EQ(FindWindowA("VantorControlsWindow", "Controls"), controls);
    EXPECT_EQ(GetWindow(controls, GW_OWNER), rendererWindow);
    EXPECT_TRUE(IsWindowVisible(controls));
    RECT renderer;
    GetWindowRect(rendererWindow, &renderer);
    POINT origin = {0, 0};
    ClientToScreen(controls, &origin);
    // The client area starts at the renderer window's outer right edge, so the two windows sit
    // side by side.
    EXPECT_EQ(origin.x, renderer.right);
    RECT client;
    GetClientRect(controls, &client);
    EXPECT_EQ(client.right, 320);
    // Three rows of 21 below a 1-pixel top margin give 64.
    EXPECT_EQ(client.bottom, 1 + 3 * 21);

    struct Expected {
        int x, y, width;
        const char* className;
        const char* text;
    };
    const Expected rows[] = {
        {0, 1, 320, "Static", "Drive me"}, {0, 22, 80, "Static", "speed"},
        {80, 22, 80, "Edit", "2.500000"},  {160, 22, 160, TRACKBAR_CLASSA, "blah"},
        {0, 43, 80, "Static", "tint"},     {80, 43, 240, "Static", ""},
    };
    for (const Expected& row : rows) {
        HWND child = childAt(controls, row.x, row.y);
        ASSERT_NE(child, nullptr) << row.text;
        EXPECT_STRCASEEQ(classOf(child).c_str(), row.className) << row.text;
        EXPECT_EQ(textOf(child), row.text);
        RECT rect;
        GetWindowRect(child, &rect);
        EXPECT_EQ(rect.right - rect.left, row.width) << row.text;
        EXPECT_EQ(rect.bottom - rect.top, 20) << row.text;
    }
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETRANGEMAX, 0, 0), 1000);
    // The trackbar maps 0..10 onto 0..1000, so v = 2.5 sits at position 250.
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 250);
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETNUMTICS, 0, 0), 5);  // both ends and three marks
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and the swatch could not open the
    // dialog.
    EXPECT_NE(GetWindowLongA(swatch, GWL_STYLE) & SS_NOTIFY, 0);
}

TEST_F(ControlsWindowTest, CloseBoxDoesNothing) {
    SendMessageA(controls, WM_CLOSE, 0, 0);
    drainMessages();
    // WM_CLOSE leaves the window in place, so the interpreter's handle stays valid.
    EXPECT_TRUE(IsWindow(controls));
    EXPECT_EQ(interpreter->ControlsWindow(), controls);
}

TEST_F(ControlsWindowTest, TrackbarKeyRewritesTheBoxAndReachesTheVariableAtGetControls) {
    // The messages go straight to the trackbar, so no focus is needed. The key-up lParam carries
    // the previous-state and transition bits that a real release has.
    SendMessageA(trackbar, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageA(trackbar, WM_KEYUP, VK_RIGHT, 0xC0000001);
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 251);
    // One step is 1/100 of the 0..10 range, so position 251 reads back as 2.51.
    EXPECT_EQ(slider()->Value(), 2.51f);
    EXPECT_EQ(textOf(valueBox), "2.510000");
    // The variable keeps its old value until GetControls copies the row's value into it.
    EXPECT_EQ(variable("v"), 2.5);
    interpreter->GetControls(nullptr);
    EXPECT_EQ(variable("v"), static_cast<double>(2.51f));
}

TEST_F(ControlsWindowTest, TypingMovesTheTrackbarAndKeepsTheTypedText) {
    // Selecting all text lets the first typed character replace "2.500000".
    SendMessageA(valueBox, EM_SETSEL, 0, -1);
    for (const char* c = "7.77777"; *c; ++c) SendMessageA(valueBox, WM_CHAR, *c, 1);
    EXPECT_EQ(textOf(valueBox), "7.77777");
    // 7.77777 scaled by 100 is 777.777; the trackbar holds 777, and the slider's value follows the
    // trackbar position rather than the typed text.
    EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 777);
    EXPECT_EQ(slider()->Value(), 7.77f);
}

TEST_F(ControlsWindowTest, SwatchIsPaintedWithTheColoursBytes) {
    HDC context = GetDC(swatch);
    // The Controls window picks the swatch's brush when it answers WM_CTLCOLORSTATIC for it.
    const HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(controls, WM_CTLCOLORSTATIC,
                                                               reinterpret_cast<WPARAM>(context),
                                                               reinterpret_cast<LPARAM>(swatch)));
    ReleaseDC(swatch, context);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH description = {};
    ASSERT_EQ(GetObjectA(brush, sizeof(description), &description), (int)sizeof(description));
    // r = 1, g = 0.5 and b = 0 times 255 give 255, 127.5 and 0, and the green byte is 127.
    EXPECT_EQ(description.lbColor, RGB(255, 127, 0));
}

// Picks a colour in the dialog that the swatch opens, from another thread as a user would.
class ColourPicker {
public:
    // stop is declared before worker, so it is already false when the thread starts here.
    ColourPicker(HWND owner, int red, int green, int blue)
        : worker([=] { pick(owner, red, green, blue); }) {}
    ~ColourPicker() { finish(); }
    // Waits for the picker (it gives up when no dialog has come).
    void finish() {
        // Setting stop only cuts short a thread that is still polling; a thread that has already
        // clicked OK has returned.
        stop = true;
        if (worker.joinable())
            worker.join();
    }
    std::string startedAt;

private:
    void pick(HWND owner, int red, int green, int blue) {
        // Polls for up to 500 tries 20 ms apart, about ten seconds. The Sleep in the increment
        // also runs after each continue.
        for (int tries = 0; tries < 500 && !stop; ++tries, Sleep(20)) {
            HWND dialog = nullptr;
            // Walks every top-level window of this class; the last one that is visible and owned
            // by the Controls window is taken as the dialog.
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                 w = FindWindowExA(nullptr, w, "#32770", nullptr))
                if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w))
                    dialog = w;
            if (!dialog)
                continue;
            Sleep(200);  // shown is not yet filled in
            startedAt = textOf(GetDlgItem(dialog, COLOR_RED)) + "," +
                        textOf(GetDlgItem(dialog, COLOR_GREEN)) + "," +
                        textOf(GetDlgItem(dialog, COLOR_BLUE));
            const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
            const int values[3] = {red, green, blue};
            for (int i = 0; i < 3; ++i)
                SendMessageA(GetDlgItem(dialog, ids[i]), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(std::to_string(values[i]).c_str()));
            // Posting rather than sending lets the dialog's own modal loop on the test thread
            // handle OK after the new values are in the edit fields.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            return;
        }
    }
    std::atomic<bool> stop{false};
    std::thread worker;
};

TEST_F(ControlsWindowTest, ClickOnTheSwatchOpensTheColourDialogAndKeepsItsChoice) {
    ColourPicker picker(controls, 10, 20, 30);
    // SendMessage returns only after the modal dialog that this click opens has closed, which the
    // checks below depend on, so finish then only joins the thread.
    SendMessageA(controls, WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
                 reinterpret_cast<LPARAM>(swatch));
    picker.finish();
    // The dialog opens on the row's current colour; the checks below show that OK stores the
    // picked bytes in the row.
    EXPECT_EQ(picker.startedAt, "255,127,0");
    EXPECT_EQ(color()->Bytes().red, 10);
    EXPECT_EQ(color()->Bytes().green, 20);
    EXPECT_EQ(color()->Bytes().blue, 30);
    interpreter->GetControls(nullptr);
    // GetControls stores each byte divided by 255 as a float, e.g. 10 becomes 10/255 rounded to
    // float precision.
    EXPECT_EQ(variable("r"), static_cast<double>(static_cast<float>(10 / 255.0)));
    EXPECT_EQ(variable("g"), static_cast<double>(static_cast<float>(20 / 255.0)));
    EXPECT_EQ(variable("b"), static_cast<double>(static_cast<float>(30 / 255.0)));
}

TEST_F(ControlsWindowTest, WindowGoesWithItsOwnerAndTheRowsForgetTheirWindows) {
    // Windows destroys owned windows along with their owner, so the Controls window goes as well.
    DestroyWindow(rendererWindow);
    EXPECT_FALSE(IsWindow(controls));
    EXPECT_EQ(interpreter->ControlsWindow(), nullptr);
    EXPECT_EQ(slider()->Trackbar(), nullptr);
    interpreter->GetControls(nullptr);
    // With the window gone the rows keep their last values, so v stays 2.5 and ClearControls still
    // empties the list.
    EXPECT_EQ(variable("v"), 2.5);
    interpreter->ClearControls(nullptr);
    EXPECT_EQ(interpreter->ControlCount(), 0);
}

TEST_F(ControlsWindowTest, DeletingTheInterpreterTakesTheWindowAway) {
    delete interpreter;
    // Clearing the pointer keeps TearDown from deleting the interpreter a second time.
    interpreter = nullptr;
    EXPECT_FALSE(IsWindow(controls));
    EXPECT_EQ(FindWindowA("VantorControlsWindow", "Controls"), nullptr);
    drainMessages();
}

}  // namespace
