// The rows of the Controls window: a line of text (CONTROLSTATIC), a labelled slider with a
// value box for a float in a range (CONTROLSLIDER) and a labelled colour swatch that opens the
// colour dialog (CONTROLCOLOR). A row keeps what the user set until GETCONTROLS writes it into
// the script's variables (CControl::Apply). Its windows are made through the ControlsSystem seam,
// by MakeWindows: a row keeps its values without them, so the windows of rows out of sight can
// come later than the row itself.
#pragma once

#include <cstdint>
#include <string>

#include "runner/controls_system.h"

class CInterpreter;
class CParam;
class CStatement;

// Layout of the Controls window's client area, in pixels.
constexpr int kControlsWidth = 320;
constexpr int kRowHeight = 20;
constexpr int kRowSpacing = 21;
constexpr int kLabelWidth = 80;
constexpr int kValueBoxX = 80;
constexpr int kValueBoxWidth = 80;
constexpr int kTrackbarX = 160;
constexpr int kTrackbarWidth = 160;
constexpr int kSwatchX = 80;
constexpr int kSwatchWidth = 240;
// A slider's value lies on a grid of this many steps.
constexpr int kSliderSteps = 1000;

// The top of row index (from 0).
inline int rowTop(int index) {
    return kRowSpacing * index + 1;
}

// The trackbar position 0..kSliderSteps of value on a slider from minimum to maximum: the value
// is held in the range and the position truncated toward zero. A range of no width (or one that
// is not a finite number) and a value that is not a number give position 0.
int sliderPosition(double value, float minimum, float maximum);
// The value at a position: minimum + position x (maximum - minimum) / kSliderSteps, in single
// precision; minimum itself for a range of no width.
float sliderValue(int position, float minimum, float maximum);
// The Controls window's outer rectangle moved onto the screen: down to the top edge when it
// starts above it, left so that it ends at the right edge when it passes it.
ScreenRect placeControlsWindow(ScreenRect outer, int screenWidth);
// The byte of a colour component 0..1: component x 255 held in 0..255, truncated; 0 for NaN.
int colorByte(double component);

class CControl {
public:
    // A row at index (the number of rows before it); a full-width row is a static one. It has
    // no windows until MakeWindows.
    CControl(CStatement* statement, CInterpreter* owner, int index, bool fullWidth);
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // Makes the row's windows in the Controls window, showing the row's values; once. Windows
    // of a row out of sight are left painted: the system asks them to paint when they come
    // into sight, and thousands of rows below the screen would otherwise each paint for nothing.
    void MakeWindows(bool outOfSight);

    // Writes the row's values into the script's variables.
    virtual void Apply() = 0;
    // Non-zero when the row handled the message; result is then the window procedure's answer.
    virtual int HandleMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                              intptr_t& result) = 0;
    // The Controls window went, and every window of the row with it.
    virtual void ForgetWindows();

    const std::string& Label() const { return label; }
    int X() const { return x; }
    int Y() const { return y; }
    void* LabelWindow() const { return labelWindow; }
    CStatement* Statement() const { return statement; }

protected:
    ControlsSystem& calls() const;
    // The windows of the row, made; and each told that it needs no paint for now.
    virtual void makeOwnWindows();
    virtual void leavePainted();

    CStatement* statement;
    CInterpreter* owner;
    std::string label;
    int x = 0;
    int y = 0;
    void* labelWindow = nullptr;
    bool fullWidth = false;
};

// CONTROLSTATIC(text): a label across the whole row.
class CControlStatic : public CControl {
public:
    CControlStatic(CStatement* statement, CInterpreter* owner, int index);
    void Apply() override {}
    int HandleMessage(void*, unsigned, uintptr_t, intptr_t, intptr_t&) override { return 0; }
};

// CONTROLSLIDER(label, variable, min, max).
class CControlSlider : public CControl {
public:
    CControlSlider(CStatement* statement, CInterpreter* owner, int index);
    ~CControlSlider() override;
    void Apply() override;
    int HandleMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                      intptr_t& result) override;
    void ForgetWindows() override;

    // Holds v in the range, moves the trackbar to its step and makes the value that step's.
    void SetPosition(double v);

    float Value() const { return value; }
    int Position() const { return position; }
    float Minimum() const { return minimum; }
    float Maximum() const { return maximum; }
    void* ValueBox() const { return valueBox; }
    void* Trackbar() const { return trackbar; }

protected:
    void makeOwnWindows() override;
    void leavePainted() override;

private:
    // Writes the value into the box; the box's change notification that this causes is the
    // row's own and leaves the value alone.
    void ShowValue();

    void* valueBox = nullptr;
    void* trackbar = nullptr;
    int position = 0;  // the trackbar's, kept for a trackbar made later
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    CParam* target = nullptr;
    bool showingValue = false;
};

// CONTROLCOLOR(label, red, green, blue).
class CControlColor : public CControl {
public:
    CControlColor(CStatement* statement, CInterpreter* owner, int index);
    ~CControlColor() override;
    void Apply() override;
    int HandleMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                      intptr_t& result) override;
    void ForgetWindows() override;

    ColorBytes Bytes() const;
    float Red() const { return red; }
    float Green() const { return green; }
    float Blue() const { return blue; }
    void* Swatch() const { return swatch; }

protected:
    void makeOwnWindows() override;
    void leavePainted() override;

private:
    void* swatch = nullptr;
    void* brush = nullptr;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    CParam* targets[3] = {nullptr, nullptr, nullptr};
};
