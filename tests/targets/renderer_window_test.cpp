// The window both renderers open, on Wine: its messages reach the back end in its user data,
// the mouse goes on to the arcball and its destruction detaches it before the back end hears
// of it.
#include "targets/renderer_window_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "targets/back_end.h"

namespace {

// Stub owner in which the block and parser calls do nothing. The arcball and quit calls are
// recorded as strings, so tests can check the order in which the window delivered them.
class ArcballOwner : public CTargetOwner {
public:
    void PushTarget(CCommandTarget*) override {}
    void PopTarget() override {}
    int ExecuteBlock(CStatement*) override { return -1; }
    bool RunBlock(CStatement*) override { return false; }
    int Call(CStatement*) override { return -1; }
    CParser* Parser() const override { return nullptr; }
    void ArcballBegin(int x, int y) override { add("begin", x, y); }
    void ArcballDrag(int x, int y) override { add("drag", x, y); }
    void ArcballEnd(int x, int y) override { add("end", x, y); }
    void Quit() override { events.push_back("quit"); }

    void add(const char* what, int x, int y) {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> events;
};

class WindowedBackEnd : public CBackEnd {
public:
    void WindowDestroyed() override {
        ++destroyed;
        // Reads the window's user data at the moment of the call, so this records whether the back
        // end was still attached when it heard of the destruction.
        attachedWhenDestroyed = GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
    }
    HWND window = nullptr;
    int destroyed = 0;
    bool attachedWhenDestroyed = true;
};

TEST(RendererWindow, HandsItsMessagesToTheBackEndAndTheArcball) {
    ArcballOwner owner;
    WindowedBackEnd backEnd;
    backEnd.owner = &owner;
    HWND window = createRendererWindow(&backEnd, "VantorRendererWindowTest", "renderer window test",
                                       true, 64, 48);
    ASSERT_NE(window, nullptr);
    backEnd.window = window;
    RECT client = {};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);

    // SendMessageA runs the window procedure synchronously, so the events are in place as soon as
    // these calls return.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 22));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(16, 23));
    // After three presses of A, Key() gives 1 on its first call and 0 on the next, so a read
    // clears what was pending.
    for (int i = 0; i < 3; ++i) SendMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"begin 10,20", "drag 15,22", "end 16,23"}));
    EXPECT_EQ(backEnd.Key(), 1);
    EXPECT_EQ(backEnd.Key(), 0);

    // DestroyWindow delivers the destroy messages before it returns, so the counters can be
    // checked straight away.
    DestroyWindow(window);
    EXPECT_EQ(backEnd.destroyed, 1);
    EXPECT_FALSE(backEnd.attachedWhenDestroyed);
}

// A drag holds the mouse, so a release outside the window still reaches it and ends the drag;
// a drag whose mouse another window takes ends there too.
TEST(RendererWindow, ADragHoldsTheMouseUntilItsReleaseAnywhere) {
    ArcballOwner owner;
    WindowedBackEnd backEnd;
    backEnd.owner = &owner;
    HWND window =
        createRendererWindow(&backEnd, "VantorRendererWindowTest", "drag test", true, 64, 48);
    ASSERT_NE(window, nullptr);
    backEnd.window = window;

    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(GetCapture(), window);
    // Coordinates outside the client area, negative ones included, reach the arcball unchanged
    // while the window holds the capture.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-30, 100));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(-40, -5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(owner.events,
              (std::vector<std::string>{"begin 10,20", "drag -30,100", "end -40,-5"}));

    owner.events.clear();
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), window);
    WindowedBackEnd otherBackEnd;  // no owner: its own capture ends no drag of the test
    HWND other =
        createRendererWindow(&otherBackEnd, "VantorRendererWindowTest", "other", true, 8, 8);
    ASSERT_NE(other, nullptr);
    // Taking the capture for another window makes this one lose it, and that loss ends the drag.
    // The test checks only that an end event arrived, not its coordinates.
    SetCapture(other);
    ASSERT_EQ(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[0], "begin 5,6");
    EXPECT_EQ(owner.events[1].rfind("end ", 0), 0u) << owner.events[1];
    ReleaseCapture();
    DestroyWindow(other);
    DestroyWindow(window);
}

TEST(RendererWindow, ADetachedWindowReachesNoBackEnd) {
    WindowedBackEnd backEnd;
    HWND window =
        createRendererWindow(&backEnd, "VantorRendererWindowTest", "detached", true, 32, 32);
    ASSERT_NE(window, nullptr);
    // Once detached, neither the key press nor the destruction reaches the back end.
    detachRendererWindow(window);
    SendMessageA(window, WM_KEYDOWN, 'A', 0);
    DestroyWindow(window);
    EXPECT_EQ(backEnd.Key(), 0);
    EXPECT_EQ(backEnd.destroyed, 0);
}

}  // namespace
