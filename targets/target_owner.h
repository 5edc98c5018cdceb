// What a renderer needs of the interpreter that owns it, so that the renderers depend on this
// small interface and not on the interpreter itself.
//
//  1. While a renderer builds its resources it pushes each as the current target, runs the body
//     of its definition and pops it, which makes the resource build itself.
//  2. When the window opens it sets the predefined variables through the parser.
//  3. Its window procedure hands the left button's press, the mouse moves and the release to the
//     arcball, and ends the run (the quit flag) when its window goes away.
#pragma once

class CCommandTarget;
class CParser;
class CStatement;

class CTargetOwner {
public:
    virtual void PushTarget(CCommandTarget* target) = 0;
    virtual void PopTarget() = 0;
    // Runs a block; gives its break code (-1 goes on).
    virtual int ExecuteBlock(CStatement* first) = 0;
    // Runs the body of a definition (a resource's block, a MATERIAL block) for the renderer,
    // bounded like CALL: a block beyond the nesting bound logs one line, naming the statement
    // whose command runs it, and runs nothing; inside a block the renderer runs, every block out
    // to the outermost one then stops, and the run goes on after the statement that ran the
    // outermost (refused there, that statement is the only one to end). False when nothing ran or
    // the run of the block was cut short (the run ends, or the bound was hit): the renderer
    // then stops the draw it was doing.
    virtual bool RunBlock(CStatement* definition) = 0;
    // As CALL: runs the function that parameter 0 of the statement names.
    virtual int Call(CStatement* statement) = 0;
    virtual CParser* Parser() const = 0;
    // With client coordinates.
    virtual void ArcballBegin(int x, int y) = 0;
    virtual void ArcballDrag(int x, int y) = 0;
    virtual void ArcballEnd(int x, int y) = 0;
    // Every running block stops before its next statement.
    virtual void Quit() = 0;

protected:
    // The owner is never deleted through this interface.
    ~CTargetOwner() = default;
};
