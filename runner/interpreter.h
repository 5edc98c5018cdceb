// The interpreter: runs the function "main" of a parsed script, sends every drawing command to
// the operation of its name on the current command target (the top of a stack whose bottom is
// the renderer) and carries out the language's own constructs: calls, conditions, loops, BREAK,
// assignments, SLEEP, LOG, counters, image dumps, the Controls window and the arcball. There is
// no main loop of its own: before every statement it takes one window message, and the quit
// message stops every running block.
//
// Blocks and constructs give a break code: -1 goes on; c >= 0 is a BREAK unwinding, which stops
// the block that sees it and becomes c - 1 at each construct it leaves.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "foundation/grow_array.h"
#include "foundation/vector_math.h"
#include "targets/target_owner.h"

class CCommandTarget;
class CControl;
class CCounter;
class ControlsSystem;
class CParser;
class CStatement;
class SystemCalls;

class CInterpreter : public CTargetOwner {
public:
    explicit CInterpreter(CParser* parser);
    // Deletes the renderer, and the Controls window with its rows (detached first, so its
    // procedure never reaches a deleted interpreter).
    virtual ~CInterpreter();
    CInterpreter(const CInterpreter&) = delete;
    CInterpreter& operator=(const CInterpreter&) = delete;

    // Makes the renderer the bottom of the stack and the current target; the interpreter owns it
    // from then on.
    virtual CCommandTarget* SetBackEnd(CCommandTarget* renderer);
    // Lists the top-level FUNCTION statements.
    virtual void CollectResources(CStatement* first);
    // Runs one statement; gives the statement to run next, or null when the block stops.
    virtual CStatement* ExecuteStatement(CStatement* statement, int& code);
    virtual void RenderToObject(CStatement* statement);
    int ExecuteBlock(CStatement* first) override;
    bool RunBlock(CStatement* definition) override;
    int Call(CStatement* statement) override;
    virtual int For(CStatement* statement);
    virtual int If(CStatement* statement);
    virtual int IfNot(CStatement* statement);
    virtual int While(CStatement* statement);
    virtual int ForEach(CStatement* statement);
    // Lists the functions, lets the renderer create its resources and runs "main".
    virtual void Run();
    // Parameter valueIndex (targetIndex + 1 when negative) into the variable that parameter
    // targetIndex names.
    virtual void Assign(CStatement* statement, int targetIndex, int valueIndex);
    virtual void DumpImage(CStatement* statement);
    virtual void DumpImageI(CStatement* statement);
    virtual void ImageCrc32(CStatement* statement);
    virtual void StartCounter(CStatement* statement);
    virtual void StopCounter(CStatement* statement);
    virtual void LogCounter(CStatement* statement);
    virtual void ResetCounter(CStatement* statement);
    virtual void GetCounter(CStatement* statement);
    // Rows of the Controls window (made with the window when it does not exist); CLEARCONTROLS
    // removes the rows and the window; GETCONTROLS writes every row's values into its variables.
    virtual void ControlStatic(CStatement* statement);
    virtual void ControlSlider(CStatement* statement);
    virtual void ControlColor(CStatement* statement);
    virtual void ClearControls(CStatement* statement);
    virtual void GetControls(CStatement* statement);
    virtual void GetArcballRotation(CStatement* statement);

    // The renderers push each resource, run its block and pop it, which builds it.
    void PushTarget(CCommandTarget* target) override;
    void PopTarget() override;
    // Takes at most one window message; the quit message sets the quit flag.
    void PumpMessages();
    // Takes every pending window message (KEY answers from all of them).
    void PumpPendingMessages();
    // Adds the renderer's frame counts to every running counter.
    void UpdateCounters();

    // The arcball: the renderers' window procedures call these on the left button's press, on
    // mouse moves and on its release, with client coordinates.
    void ArcballBegin(int x, int y) override;
    void ArcballDrag(int x, int y) override;
    void ArcballEnd(int x, int y) override;
    const Quaternion& ArcballRotation() const { return rotation; }

    // The Controls window beside the renderer's, with its two fonts; and its removal.
    void CreateControlsWindow();
    void DestroyControlsWindow();
    // Grows the Controls window to hold every row added since it last fitted them, and redraws
    // it with its children, once for the whole batch: growing and redrawing a window costs time
    // in its number of children, so doing it for every new row made a run of n rows cost n
    // squared. The interpreter calls it before the first statement that neither adds a row nor
    // assigns, so a script's loop of CONTROL* commands grows the window once, when it is done.
    void FitControlsWindow();
    // The windows of rows out of sight wait: making thousands of windows at once would keep
    // the script and the rows in sight from going on for seconds. The Controls window's timer
    // calls this once the batch of rows is fitted and the message pump has nothing else to do;
    // it makes the next rows' windows, for a few milliseconds each time, until every row has
    // them.
    void MakeWaitingControlRows();
    // The number of rows whose windows are made: the first ones, in list order.
    int ControlRowsMade() const { return controlsMade; }
    // The Controls window's procedure offers the rows' messages here: true when a row (the first
    // in list order that takes it) handled the message, result is then its answer.
    bool OfferControlMessage(void* window, unsigned message, uintptr_t wParam, intptr_t lParam,
                             intptr_t& result);
    // The Controls window was destroyed (with the renderer's window that owns it, say): its
    // handle and the rows' windows are forgotten.
    void ControlsWindowDestroyed(void* window);
    void* ControlsWindow() const { return controlsWindow; }
    void* LabelFont() const { return labelFont; }
    void* ValueFont() const { return valueFont; }
    int ControlCount() const { return static_cast<int>(controls.count); }
    CControl* Control(int index) const {
        return index >= 0 && index < ControlCount() ? controls.data[index] : nullptr;
    }
    ControlsSystem& ControlsCalls() const { return *controlsCalls; }
    // Tests put a fake in place of the real windows of the Controls window; null restores them.
    void SetControlsSystem(ControlsSystem* calls);

    // The counter of exactly that name, or null.
    CCounter* FindCounter(const char* name) const;

    // Sets the quit flag: every running block stops before its next statement. The message pump
    // calls it for the quit message; a window procedure may call it directly.
    void Quit() override { quit = 1; }
    bool QuitRequested() const { return quit != 0; }
    // The quit flag, or blocks the renderer runs unwinding after their nesting bound was hit.
    bool Stopping() const { return quit != 0 || unwinding; }

    CParser* Parser() const override { return parser; }
    CCommandTarget* CurrentTarget() const { return current; }
    CCommandTarget* BaseTarget() const { return base; }

    // Tests put a fake in place of the real message queue and sleep; null restores them.
    void SetSystemCalls(SystemCalls* calls);

    // Blocks that may be open at once (calls and the constructs inside them): a call beyond it
    // logs a line and returns, so a runaway recursion ends instead of overflowing the stack.
    static constexpr int kMaxBlockDepth = 1000;

private:
    // Whether the object is a CInterpreter itself, whose operations no subclass overrides: its
    // hot loops may then call them directly, which lets them be inlined.
    bool OwnOperations() const { return typeid(*this) == typeid(CInterpreter); }
    // What Assign does.
    void AssignParams(CStatement* statement, int targetIndex, int valueIndex);
    // A loop's body; an empty one still takes a window message, so the loop sees the quit.
    int RunLoopBody(CStatement* body);
    // The body of a construct whose code c >= 0 becomes c - 1.
    int RunConstructBody(CStatement* body);
    // Turns the rotation by a mouse movement; a window of no size turns nothing.
    void ArcballStep(int dx, int dy);

    // True when parameters first..last of a CONTROL* statement each name a variable or an
    // element; else logs which one does not.
    bool TargetsNameVariables(CStatement* statement, int first, int last);
    // The line that a block beyond the nesting bound gets, naming the statement that ran it.
    void refuseDeepBlock(const CStatement* caller, CStatement* definition);
    // Appends a row made for the Controls window (which it makes first when there is none).
    void AddControl(CControl* control);

    int quit = 0;
    void* controlsWindow = nullptr;
    int controlsFrameHeight = 0;  // outer height of the Controls window with no rows
    bool controlsToFit = false;   // rows were added that the window does not yet hold
    int controlsMade = 0;         // rows whose windows are made, from the first on
    int controlsInSight = 0;      // rows above the screen's bottom edge, made with the row
    bool rowTimerRunning = false;
    void* labelFont = nullptr;
    void* valueFont = nullptr;
    GrowArray<CControl*> controls;
    GrowArray<CStatement*> functions;
    GrowArray<CCounter*> counters;
    int targetTop = 0;
    GrowArray<CCommandTarget*> targets;
    CCommandTarget* current = nullptr;
    CCommandTarget* base = nullptr;
    CParser* parser = nullptr;
    SystemCalls* system = nullptr;
    ControlsSystem* controlsCalls = nullptr;
    int blockDepth = 0;
    int rendererBlocks = 0;  // blocks the renderer runs through RunBlock, nested
    bool unwinding = false;
    CStatement* running = nullptr;  // the statement being run, for the lines that name it
    int dragging = 0;
    int lastX = 0;
    int lastY = 0;
    Quaternion rotation;
};

// The file name of DUMPIMAGEI: format holds plain text, "%%" for a percent sign and at most one
// integer conversion (flags, a width and a precision of at most 255, then d or i) of number.
// False for any other format or a name longer than 255 characters.
bool formatPictureName(const char* format, int number, std::string& name);
