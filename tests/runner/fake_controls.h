// A fake of the Controls window's Windows calls: windows are records the tests can look at, and
// the fake sends back the notifications that Windows sends, so the rows meet them as they would
// there: an edit box whose text is set tells its parent EN_CHANGE, a child that is destroyed
// tells its parent that it lost the focus, and the Controls window going takes its children and
// tells the interpreter.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runner/controls_system.h"
#include "runner/interpreter.h"

struct FakeWindow {
    bool isControlsWindow = false;
    ControlsSystem::ChildKind kind = ControlsSystem::kLabel;
    std::string text;
    ScreenRect rect;  // screen rectangle of the Controls window; x, y, x + w, y + h of a child
    FakeWindow* parent = nullptr;
    void* owner = nullptr;
    void* font = nullptr;
    int rangeMinimum = 0;
    int rangeMaximum = 0;
    std::vector<int> ticks;
    int position = 0;
    bool leftPainted = false;  // told that it is out of sight
    bool alive = true;
};

struct FakeFont {
    int height;
    int weight;
    std::string face;
};

class FakeControlsSystem : public ControlsSystem {
public:
    // The frame that FrameForClient adds around a client area.
    static constexpr int kFrameSide = 3;
    static constexpr int kFrameTop = 22;

    ScreenRect FrameForClient(const ScreenRect& client) override {
        ScreenRect outer = client;
        outer.left -= kFrameSide;
        outer.right += kFrameSide;
        outer.top -= kFrameTop;
        outer.bottom += kFrameSide;
        return outer;
    }
    int ScreenWidth() override { return screenWidth; }
    int ScreenBottom() override { return screenBottom; }
    void* CreateControlsWindow(const ScreenRect& outer, void* owner,
                               CInterpreter* owningInterpreter) override {
        FakeWindow* window = add();
        window->isControlsWindow = true;
        window->text = "Controls";
        window->rect = outer;
        window->owner = owner;
        interpreter = owningInterpreter;
        detached = false;
        ++controlsWindowsMade;
        return window;
    }
    void DetachControlsWindow(void* window) override {
        if (window)
            detached = true;
    }
    void StartRowTimer(void* handle) override {
        if (live(handle))
            timerWindow = handle;
    }
    void StopRowTimer(void* handle) override {
        if (handle && handle == timerWindow)
            timerWindow = nullptr;
    }
    bool GetWindowRect(void* handle, ScreenRect& rect) override {
        if (handle && handle == rendererWindow) {
            rect = rendererRect;
            return true;
        }
        FakeWindow* window = live(handle);
        if (!window)
            return false;
        rect = window->rect;
        return true;
    }
    void MoveWindow(void* handle, const ScreenRect& rect) override {
        if (FakeWindow* window = live(handle)) {
            window->rect = rect;
            ++moves;
        }
    }
    void DestroyWindow(void* handle) override {
        if (!handle)
            return;
        FakeWindow* window = find(handle);
        if (!window || !window->alive) {
            ++staleDestroys;
            return;
        }
        if (window->isControlsWindow) {
            destroyControlsWindow(window);
            return;
        }
        window->alive = false;
        // Windows tells the parent of an edit box that loses the focus as it goes.
        if (window->kind == kValueBox && window->parent && window->parent->alive)
            notify(window, 0x0200);  // EN_KILLFOCUS
    }
    void RedrawWithChildren(void* handle) override {
        if (live(handle))
            ++redraws;
    }
    void RepaintNow(void* handle) override {
        if (live(handle))
            ++repaints;
    }
    void LeavePainted(void* handle) override {
        if (FakeWindow* window = live(handle))
            window->leftPainted = true;
    }
    void* CreateChild(ChildKind kind, const char* text, int x, int y, int width, int height,
                      void* parentHandle) override {
        FakeWindow* parent = live(parentHandle);
        if (!parent)
            return nullptr;
        FakeWindow* window = add();
        window->kind = kind;
        window->text = text;
        window->rect = {x, y, x + width, y + height};
        window->parent = parent;
        return window;
    }
    void SetText(void* handle, const char* text) override {
        FakeWindow* window = live(handle);
        if (!window)
            return;
        window->text = text;
        if (window->kind == kValueBox)
            notify(window, kNotifyEditChange);
    }
    void GetText(void* handle, char* buffer, int size) override {
        const FakeWindow* window = live(handle);
        const std::string text = window ? window->text : "";
        const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
        text.copy(buffer, length);
        buffer[length] = '\0';
        lastTextBufferSize = size;
    }
    void SetFont(void* handle, void* font) override {
        if (FakeWindow* window = live(handle))
            window->font = font;
    }
    void SetTrackbarRange(void* handle, int minimum, int maximum) override {
        if (FakeWindow* window = live(handle)) {
            window->rangeMinimum = minimum;
            window->rangeMaximum = maximum;
        }
    }
    void AddTrackbarTick(void* handle, int position) override {
        if (FakeWindow* window = live(handle))
            window->ticks.push_back(position);
    }
    void SetTrackbarPosition(void* handle, int position) override {
        if (FakeWindow* window = live(handle))
            window->position = position;
    }
    int GetTrackbarPosition(void* handle) override {
        const FakeWindow* window = live(handle);
        return window ? window->position : 0;
    }
    void* CreateFont(int height, int weight, const char* face) override {
        fonts.push_back(std::make_unique<FakeFont>(FakeFont{height, weight, face}));
        liveObjects.insert(fonts.back().get());
        return fonts.back().get();
    }
    void* CreateSolidBrush(const ColorBytes& color) override {
        brushes.push_back(std::make_unique<ColorBytes>(color));
        liveObjects.insert(brushes.back().get());
        return brushes.back().get();
    }
    void DeleteObject(void* object) override {
        if (!object)
            return;
        if (liveObjects.erase(object) == 0)
            ++staleDeletes;
    }
    bool ChooseColor(void* owner, ColorBytes& color) override {
        ++dialogsOpened;
        dialogOwner = owner;
        dialogStart = color;
        return chooseColor ? chooseColor(color) : false;
    }

    // The user's side.
    // The Controls window that is there, or null.
    FakeWindow* controlsWindow() const {
        for (const auto& window : windows)
            if (window->isControlsWindow && window->alive)
                return window.get();
        return nullptr;
    }
    // The live children of one kind, in creation order.
    std::vector<FakeWindow*> children(ChildKind kind) const {
        std::vector<FakeWindow*> found;
        for (const auto& window : windows)
            if (!window->isControlsWindow && window->alive && window->kind == kind)
                found.push_back(window.get());
        return found;
    }
    int liveWindows() const {
        int count = 0;
        for (const auto& window : windows) count += window->alive ? 1 : 0;
        return count;
    }
    // What the window procedure does with a message from a child: true when a row handled it.
    bool send(unsigned message, uintptr_t wParam, FakeWindow* from, intptr_t* result = nullptr) {
        intptr_t answer = 0;
        const bool handled =
            interpreter && !detached &&
            interpreter->OfferControlMessage(controlsWindow(), message, wParam,
                                             reinterpret_cast<intptr_t>(from), answer);
        if (result)
            *result = answer;
        return handled;
    }
    // The user drags a trackbar to a position: it moves, then tells its parent.
    bool dragTrackbar(FakeWindow* trackbar, int position) {
        trackbar->position = position;
        return send(kMessageHorizontalScroll, 5 /* TB_THUMBTRACK */, trackbar);
    }
    // The user types into a value box: its text changes and it tells its parent.
    void type(FakeWindow* box, const std::string& text) {
        box->text = text;
        notify(box, kNotifyEditChange);
    }
    bool click(FakeWindow* swatch) { return send(kMessageCommand, kNotifyClicked << 16, swatch); }
    // The message pump finds nothing else to do while the row timer runs, until it stops:
    // the number of ticks it took.
    int runRowTimer() {
        int ticks = 0;
        while (timerWindow && live(timerWindow) && interpreter && !detached && ticks < 100000) {
            interpreter->MakeWaitingControlRows();
            ++ticks;
        }
        return ticks;
    }
    // The Controls window goes without the interpreter asking (its owner was destroyed).
    void destroyFromOutside() {
        if (FakeWindow* window = controlsWindow())
            destroyControlsWindow(window);
    }

    int screenWidth = 1600;
    int screenBottom = 1200;
    void* timerWindow = nullptr;     // the window whose row timer runs
    void* rendererWindow = nullptr;  // a handle whose rectangle is rendererRect
    ScreenRect rendererRect;
    std::function<bool(ColorBytes&)> chooseColor;  // the user's answer; null cancels
    int dialogsOpened = 0;
    void* dialogOwner = nullptr;
    ColorBytes dialogStart;
    int repaints = 0;
    int moves = 0;    // of a live window
    int redraws = 0;  // RedrawWithChildren of a live window
    int staleDestroys = 0;
    int staleDeletes = 0;
    int controlsWindowsMade = 0;
    int lastTextBufferSize = 0;
    bool detached = false;
    CInterpreter* interpreter = nullptr;
    std::set<void*> liveObjects;  // fonts and brushes not yet deleted
    std::vector<std::unique_ptr<FakeFont>> fonts;
    std::vector<std::unique_ptr<ColorBytes>> brushes;

private:
    FakeWindow* add() {
        windows.push_back(std::make_unique<FakeWindow>());
        return windows.back().get();
    }
    FakeWindow* find(void* handle) const {
        for (const auto& window : windows)
            if (window.get() == handle)
                return window.get();
        return nullptr;
    }
    FakeWindow* live(void* handle) const {
        FakeWindow* window = find(handle);
        return window && window->alive ? window : nullptr;
    }
    // A WM_COMMAND from a child with a notification code.
    void notify(FakeWindow* child, unsigned code) {
        send(kMessageCommand, static_cast<uintptr_t>(code) << 16, child);
    }
    void destroyControlsWindow(FakeWindow* window) {
        window->alive = false;
        if (timerWindow == window)
            timerWindow = nullptr;
        for (const auto& child : windows)
            if (child->parent == window)
                child->alive = false;
        if (interpreter && !detached)
            interpreter->ControlsWindowDestroyed(window);
    }

    std::vector<std::unique_ptr<FakeWindow>> windows;
};
