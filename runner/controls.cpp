/*
 * Builds the rows of the controls window and keeps their values in step with the script. Each row
 * makes a label and its own child windows through the owner's ControlsSystem, handles the messages
 * aimed at them, and on Apply stores its floats into the variables its statement named. Sliders
 * map a float range onto integer trackbar steps and mirror the value in an edit box. Colour rows
 * keep three floats, paint a swatch with a brush made from them, and replace them from a colour
 * chooser.
 */
#include "runner/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runner/assign.h"
#include "runner/interpreter.h"
#include "script/expression.h"

namespace {

// The high word of a WM_COMMAND's wParam.
unsigned notificationCode(uintptr_t wParam) {
    return static_cast<unsigned>((wParam >> 16) & 0xFFFF);
}

bool isWindow(intptr_t lParam, void* window) {
    return window && lParam == reinterpret_cast<intptr_t>(window);
}

// Text of the value box: as long as a row reads it.
constexpr int kValueTextSize = 256;

}  // namespace

// Clamps the value into the range, whichever way round minimum and maximum are, then scales it.
// For example, minimum 2, maximum 0 and value 0.5 give (0.5 - 2) * kSliderSteps / -2, three
// quarters of the steps. An empty or non-finite range, or a NaN value, gives step 0.
int sliderPosition(double value, float minimum, float maximum) {
    const double width = static_cast<double>(maximum) - minimum;
    if (!std::isfinite(width) || width == 0.0 || std::isnan(value))
        return 0;
    const double low = std::min<double>(minimum, maximum);
    const double high = std::max<double>(minimum, maximum);
    const double held = std::min(std::max(value, low), high);
    const double position = (held - minimum) * kSliderSteps / width;
    // Zero or below goes to step 0 and the top is held at kSliderSteps; between them the fraction
    // is truncated.
    if (!(position > 0.0))
        return 0;
    return position >= kSliderSteps ? kSliderSteps : static_cast<int>(position);
}

float sliderValue(int position, float minimum, float maximum) {
    const double width = static_cast<double>(maximum) - minimum;
    if (!std::isfinite(width))
        return minimum;
    // Position 500 on minimum 0, maximum 2 gives 0 + 500 * 2 * 0.001 = 1.0; a non-finite range
    // falls back to minimum.
    return static_cast<float>(minimum + position * width * 0.001);
}

int colorByte(double component) {
    const double scaled = component * 255.0;
    // NaN and anything at or below zero give 0; 0.5 scales to 127.5 and truncates to 127.
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<int>(scaled);
}

// Only the top and right edges are corrected: a window above the screen moves down and one past
// screenWidth moves left, each keeping its size.
ScreenRect placeControlsWindow(ScreenRect outer, int screenWidth) {
    if (outer.top < 0) {
        outer.bottom -= outer.top;
        outer.top = 0;
    }
    if (outer.right > screenWidth) {
        const int shift = outer.right - screenWidth;
        outer.left -= shift;
        outer.right -= shift;
    }
    return outer;
}

CControl::CControl(CStatement* statement, CInterpreter* owner, int index, bool fullWidth)
    : statement(statement),
      owner(owner),
      label(GetParamText(statement, 0)),
      y(rowTop(index)),
      fullWidth(fullWidth) {}

void CControl::MakeWindows(bool outOfSight) {
    makeOwnWindows();
    // Runs once the control's windows exist, so every window it made is passed to LeavePainted.
    if (outOfSight)
        leavePainted();
}

void CControl::leavePainted() {
    calls().LeavePainted(labelWindow);
}

void CControl::makeOwnWindows() {
    // The owner grows the window to hold its new rows and redraws it, once for a batch of rows.
    labelWindow = calls().CreateChild(ControlsSystem::kLabel, label.c_str(), x, y,
                                      fullWidth ? kControlsWidth : kLabelWidth, kRowHeight,
                                      owner->ControlsWindow());
    calls().SetFont(labelWindow, owner->LabelFont());
}

CControl::~CControl() {
    calls().DestroyWindow(labelWindow);
}

void CControl::ForgetWindows() {
    labelWindow = nullptr;
}

ControlsSystem& CControl::calls() const {
    return owner->ControlsCalls();
}

CControlStatic::CControlStatic(CStatement* statement, CInterpreter* owner, int index)
    : CControl(statement, owner, index, true) {}

CControlSlider::CControlSlider(CStatement* statement, CInterpreter* owner, int index)
    : CControl(statement, owner, index, false),
      value(static_cast<float>(GetParamFloat(statement, 1))),
      minimum(static_cast<float>(GetParamFloat(statement, 2))),
      maximum(static_cast<float>(GetParamFloat(statement, 3))),
      target(GetParam(statement, 1)) {
    // Snaps value to the step that the initial figure falls on. The windows are made later, and
    // makeOwnWindows sets the trackbar from position.
    SetPosition(GetParamFloat(statement, 1));
}

void CControlSlider::makeOwnWindows() {
    CControl::makeOwnWindows();
    void* window = owner->ControlsWindow();
    trackbar = calls().CreateChild(ControlsSystem::kTrackbar, "blah", x + kTrackbarX, y,
                                   kTrackbarWidth, kRowHeight, window);
    calls().SetTrackbarRange(trackbar, 0, kSliderSteps);
    for (int tick : {250, 500, 750}) calls().AddTrackbarTick(trackbar, tick);
    calls().SetTrackbarPosition(trackbar, position);
    valueBox = calls().CreateChild(ControlsSystem::kValueBox, "blah", x + kValueBoxX, y,
                                   kValueBoxWidth, kRowHeight, window);
    calls().SetFont(valueBox, owner->ValueFont());
    ShowValue();
}

void CControlSlider::leavePainted() {
    CControl::leavePainted();
    calls().LeavePainted(trackbar);
    calls().LeavePainted(valueBox);
}

CControlSlider::~CControlSlider() {
    calls().DestroyWindow(trackbar);
    calls().DestroyWindow(valueBox);
}

void CControlSlider::ForgetWindows() {
    CControl::ForgetWindows();
    trackbar = nullptr;
    valueBox = nullptr;
}

void CControlSlider::SetPosition(double v) {
    position = sliderPosition(v, minimum, maximum);
    calls().SetTrackbarPosition(trackbar, position);
    value = sliderValue(position, minimum, maximum);
}

void CControlSlider::ShowValue() {
    char text[64];
    snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    // The flag is up only while SetText runs, so HandleMessage can tell an edit change caused by
    // this text from one the user typed.
    showingValue = true;
    calls().SetText(valueBox, text);
    showingValue = false;
}

void CControlSlider::Apply() {
    // Param 1 both supplied the initial value and names the variable that receives the slider's
    // value.
    assignFloat(target, value);
}

int CControlSlider::HandleMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                  intptr_t& result) {
    if (message == kMessageHorizontalScroll && isWindow(lParam, trackbar)) {
        // The step is read back and the value recomputed from it, so a dragged value always lies
        // on a step.
        position = calls().GetTrackbarPosition(trackbar);
        value = sliderValue(position, minimum, maximum);
        ShowValue();
        result = 0;
        return 1;
    }
    if (message == kMessageCommand && isWindow(lParam, valueBox) &&
        notificationCode(wParam) == kNotifyEditChange) {
        // The box changing because the trackbar moved must not move the trackbar back: the
        // six decimals of the text may lie on another step than the trackbar.
        if (!showingValue) {
            char text[kValueTextSize];
            calls().GetText(valueBox, text, sizeof(text));
            // atof reads text that is not a number as 0, which then snaps to its step like any
            // other figure.
            SetPosition(atof(text));
        }
        result = 0;
        return 1;
    }
    return 0;
}

CControlColor::CControlColor(CStatement* statement, CInterpreter* owner, int index)
    : CControl(statement, owner, index, false),
      red(static_cast<float>(GetParamFloat(statement, 1))),
      green(static_cast<float>(GetParamFloat(statement, 2))),
      blue(static_cast<float>(GetParamFloat(statement, 3))),
      targets{GetParam(statement, 1), GetParam(statement, 2), GetParam(statement, 3)} {}

void CControlColor::makeOwnWindows() {
    CControl::makeOwnWindows();
    swatch = calls().CreateChild(ControlsSystem::kSwatch, "", x + kSwatchX, y, kSwatchWidth,
                                 kRowHeight, owner->ControlsWindow());
}

void CControlColor::leavePainted() {
    CControl::leavePainted();
    calls().LeavePainted(swatch);
}

CControlColor::~CControlColor() {
    calls().DestroyWindow(swatch);
    calls().DeleteObject(brush);
}

void CControlColor::ForgetWindows() {
    CControl::ForgetWindows();
    swatch = nullptr;
}

ColorBytes CControlColor::Bytes() const {
    ColorBytes bytes;
    bytes.red = colorByte(red);
    bytes.green = colorByte(green);
    bytes.blue = colorByte(blue);
    return bytes;
}

void CControlColor::Apply() {
    // Params 1 to 3 both supplied the starting components and name the variables that receive
    // them.
    assignFloat(targets[0], red);
    assignFloat(targets[1], green);
    assignFloat(targets[2], blue);
}

int CControlColor::HandleMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                                 intptr_t& result) {
    if (message == kMessageColorStatic && isWindow(lParam, swatch)) {
        // A fresh brush is made from the current bytes on each such message, and the old one is
        // deleted only after the new one exists; the last brush lives until the destructor.
        void* previous = brush;
        brush = calls().CreateSolidBrush(Bytes());
        calls().DeleteObject(previous);
        if (!brush)
            return 0;  // the window's own background then
        result = reinterpret_cast<intptr_t>(brush);
        return 1;
    }
    if (message == kMessageCommand && isWindow(lParam, swatch) &&
        notificationCode(wParam) == kNotifyClicked) {
        ColorBytes chosen = Bytes();
        // The chooser opens on the current colour. Only an accepted choice changes the floats, and
        // the immediate repaint shows the new colour on the swatch.
        if (calls().ChooseColor(owner->ControlsWindow(), chosen)) {
            red = static_cast<float>(chosen.red * 0.00392156862745098);
            green = static_cast<float>(chosen.green * 0.00392156862745098);
            blue = static_cast<float>(chosen.blue * 0.00392156862745098);
            calls().RepaintNow(swatch);
        }
        result = 0;
        return 1;
    }
    return 0;
}
