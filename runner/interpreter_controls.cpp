// The interpreter's Controls window: the CONTROL* commands that add its rows, CLEARCONTROLS,
// GETCONTROLS, and the window itself, placed beside the renderer's window.
#include <vector>

#include "foundation/debug_log.h"
#include "runner/assign.h"
#include "runner/controls.h"
#include "runner/controls_system.h"
#include "runner/interpreter.h"
#include "runner/system_calls.h"
#include "script/expression.h"
#include "targets/command_target.h"

namespace {

constexpr int kLabelFontHeight = 16;
constexpr int kValueFontHeight = 18;
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
// How long one tick of the row timer makes windows of waiting rows: short enough for a script
// that draws frames to go on smoothly, long enough that thousands of rows come within seconds.
constexpr double kRowTimerSeconds = 0.025;

}  // namespace

void CInterpreter::SetControlsSystem(ControlsSystem* calls) {
    controlsCalls = calls ? calls : &controlsSystem();
}

bool CInterpreter::TargetsNameVariables(CStatement* statement, int first, int last) {
    for (int index = first; index <= last; ++index) {
        ParamTarget place;
        if (!resolveTarget(GetParam(statement, index), place)) {
            DebugLog::print("control %s skipped: parameter %d names no variable\n",
                            GetParamText(statement, 0), index + 1);
            return false;
        }
    }
    return true;
}

void CInterpreter::ControlStatic(CStatement* statement) {
    if (!controlsWindow)
        CreateControlsWindow();
    AddControl(new CControlStatic(statement, this, ControlCount()));
}

void CInterpreter::ControlSlider(CStatement* statement) {
    if (!TargetsNameVariables(statement, 1, 1))
        return;
    if (!controlsWindow)
        CreateControlsWindow();
    AddControl(new CControlSlider(statement, this, ControlCount()));
}

void CInterpreter::ControlColor(CStatement* statement) {
    if (!TargetsNameVariables(statement, 1, 3))
        return;
    if (!controlsWindow)
        CreateControlsWindow();
    AddControl(new CControlColor(statement, this, ControlCount()));
}

void CInterpreter::AddControl(CControl* control) {
    if (controls.Append(control) != 0) {
        delete control;
        return;
    }
    controlsToFit = true;
    // A row in sight gets its windows at once; one below the screen waits for the row timer
    // (and so does every row after it: the rows are made in order).
    if (controlsMade == ControlCount() - 1 && controlsMade < controlsInSight) {
        control->MakeWindows(false);
        ++controlsMade;
    }
}

void CInterpreter::MakeWaitingControlRows() {
    // A batch of rows still coming is fitted first.
    if (controlsToFit || !controlsWindow)
        return;
    const int64_t start = system->PerformanceCounter();
    const double perSecond = static_cast<double>(system->PerformanceFrequency());
    while (controlsMade < ControlCount()) {
        controls.data[controlsMade]->MakeWindows(controlsMade >= controlsInSight);
        ++controlsMade;
        if (perSecond > 0 && (system->PerformanceCounter() - start) / perSecond > kRowTimerSeconds)
            break;
    }
    if (controlsMade >= ControlCount() && rowTimerRunning) {
        rowTimerRunning = false;
        controlsCalls->StopRowTimer(controlsWindow);
    }
}

void CInterpreter::FitControlsWindow() {
    if (!controlsToFit)
        return;
    controlsToFit = false;
    if (controlsMade < ControlCount() && !rowTimerRunning) {
        rowTimerRunning = true;
        controlsCalls->StartRowTimer(controlsWindow);
    }
    ScreenRect rect;
    if (!controlsCalls->GetWindowRect(controlsWindow, rect))
        return;
    // The window with no rows, and a row's spacing for each row.
    rect.bottom = rect.top + controlsFrameHeight + kRowSpacing * ControlCount();
    controlsCalls->MoveWindow(controlsWindow, rect);
    controlsCalls->RedrawWithChildren(controlsWindow);
}

void CInterpreter::ClearControls(CStatement*) {
    // The rows leave the list before they go: destroying a row's windows can send the Controls
    // window a notification, and its walk must meet no half-destroyed row.
    std::vector<CControl*> rows(controls.data, controls.data + controls.count);
    controls.count = 0;
    for (CControl* row : rows) delete row;
    DestroyControlsWindow();
}

void CInterpreter::GetControls(CStatement*) {
    for (unsigned i = 0; i < controls.count; ++i) controls.data[i]->Apply();
}

void CInterpreter::CreateControlsWindow() {
    ControlsSystem& calls = *controlsCalls;
    void* rendererWindow = base ? base->GetWindowHandle() : nullptr;
    ScreenRect renderer;
    int left = 0;
    if (calls.GetWindowRect(rendererWindow, renderer))
        left = renderer.right;
    else if (base)
        left = base->GetWidth();
    ScreenRect client;
    client.left = left;
    client.right = left + kControlsWidth;
    client.bottom = 1;
    const ScreenRect outer = placeControlsWindow(calls.FrameForClient(client), calls.ScreenWidth());
    controlsWindow = calls.CreateControlsWindow(outer, rendererWindow, this);
    controlsFrameHeight = outer.bottom - outer.top;
    // Rows from this index on start below the screen's bottom edge whatever the window's top.
    controlsInSight = 0;
    while (rowTop(controlsInSight) < calls.ScreenBottom()) ++controlsInSight;
    // A window that went with its owner leaves its fonts for the next one.
    if (!labelFont)
        labelFont = calls.CreateFont(kLabelFontHeight, kNormalWeight, "Tahoma");
    if (!valueFont)
        valueFont = calls.CreateFont(kValueFontHeight, kBoldWeight, "Arial");
}

void CInterpreter::DestroyControlsWindow() {
    void* window = controlsWindow;
    controlsWindow = nullptr;
    controlsToFit = false;
    controlsMade = 0;
    rowTimerRunning = false;
    controlsCalls->DestroyWindow(window);
    controlsCalls->DeleteObject(labelFont);
    controlsCalls->DeleteObject(valueFont);
    labelFont = nullptr;
    valueFont = nullptr;
}

void CInterpreter::ControlsWindowDestroyed(void* window) {
    if (!window || window != controlsWindow)
        return;
    controlsWindow = nullptr;
    controlsToFit = false;
    // Its rows never get windows again; the next row starts a new window.
    controlsMade = ControlCount();
    rowTimerRunning = false;
    for (unsigned i = 0; i < controls.count; ++i) controls.data[i]->ForgetWindows();
}

bool CInterpreter::OfferControlMessage(void* window, unsigned message, uintptr_t wParam,
                                       intptr_t lParam, intptr_t& result) {
    if (!isControlMessage(message))
        return false;
    for (unsigned i = 0; i < controls.count; ++i)
        if (controls.data[i]->HandleMessage(window, message, wParam, lParam, result))
            return true;
    return false;
}
