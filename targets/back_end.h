// The base of both renderers: the buffer depths and buffer count that WINDOW and FULLSCREEN ask
// for (set by the script beforehand), the window size and the counts of the frame being drawn,
// and the shell that both renderers share.
//
// The shared shell:
//  1. CreateResources walks the top-level statements: FUNCTION and MATERIAL statements go into
//     the statement lists here, every other definition to the renderer's factory of its kind,
//     which makes an unbuilt resource and appends it to the renderer's list of that kind.
//  2. When the window opens, the renderer builds each kind with BuildAll, in its order.
//  3. KEY counts the key presses its window procedure reports; CAPTION prefixes the title.
//  4. PRESENT and its kin wait for the frame limiter (MAXFPS) before the renderer presents.
//  5. The program commands given before a window (the modes, the binds, the constants) are kept
//     with the values they have then and run on the renderer, in their order, once its window is
//     open and its programs built: a device or context that does not exist yet takes none.
//  6. CLOSE ends the run on every renderer, with or without a window. Its teardown waits while
//     the renderer runs a block (a MATERIAL block inside a draw): the draw in progress keeps its
//     resources, the run ends at the next statement and the destructor tears down.
#pragma once

#include "targets/command_target.h"
#include "targets/frame_limiter.h"
#include "targets/resource_list.h"
#include "targets/target_owner.h"

#include <vector>

class CBackEnd : public CCommandTarget {
public:
    ~CBackEnd() override;

    void ColorDepth(CStatement* statement) override;
    void Buffers(CStatement* statement) override;
    void ZBufferDepth(CStatement* statement) override;
    void StencilDepth(CStatement* statement) override;
    int GetWidth() override { return windowWidth; }
    int GetHeight() override { return windowHeight; }
    FrameStats* GetFrameStats() override { return &frameStats; }

    void CreateResources(CStatement* first) override;
    void Caption(CStatement* statement) override;
    void MaxFps(CStatement* statement) override;
    void Close() override;
    // 1 when a key press has been counted since the last call, else 0: any number of presses
    // between two calls gives one 1.
    int Key() override;
    // What the window procedure reports, between two statements: key presses, the left button
    // and the mouse (for the arcball, in client coordinates), and the window's destruction
    // (closed from outside, or by CLOSE), after which its handle is never used again.
    void KeyPressed() { ++keyPresses; }
    void MouseButtonDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseButtonUp(int x, int y);
    virtual void WindowDestroyed() {}

    // The MATERIAL statement whose name is that, without regard to case; null for none.
    CStatement* FindMaterial(const char* name) const { return materials.Find(name); }
    CStatement* FindFunction(const char* name) const { return functions.Find(name); }
    int FunctionCount() const { return functions.count; }
    int MaterialCount() const { return materials.count; }
    CStatement* Function(int index) const { return functions[index]; }
    CStatement* Material(int index) const { return materials[index]; }

    // Runs a block on the renderer's behalf (a MATERIAL block while an object draws); false when
    // nothing ran because the run is over or blocks nest too deeply, so the draw stops.
    bool RunBlock(CStatement* block);
    // True while the renderer runs a block of the script.
    bool RunningBlock() const { return blocksRunning > 0; }

    // The largest window side either renderer opens: beyond it drivers refuse the device or, on
    // OpenGL, hang inside the window system.
    static constexpr int kMaxWindowSide = 16384;
    // False, with one log line, when WINDOW or FULLSCREEN asks for a side beyond that or below 1
    // pixel. Both renderers ask it before anything of the window is made.
    bool WindowSizeAllowed(CStatement* statement, int windowed) const;

    int colorDepth = 16;
    int zBufferDepth = 16;
    int stencilDepth = 0;  // 0 asks for no stencil buffer
    int windowWidth = 640;
    int windowHeight = 480;
    int bufferCount = 1;
    FrameStats frameStats;

    StatementList functions;
    StatementList materials;
    int keyPresses = 0;
    int maxFps = 0;  // 0 or less: no limit
    FrameLimiter frameLimiter;

protected:
    // The factories of CreateResources: each makes the resource of its definition and appends
    // it to the renderer's list of its kind.
    virtual void NewObject(CStatement* definition) {}
    virtual void NewTexture(CStatement* definition) {}
    virtual void NewLight(CStatement* definition) {}
    virtual void NewPixelProgram(CStatement* definition) {}
    virtual void NewVertexProgram(CStatement* definition) {}
    // Deletes every resource (CreateResources starts afresh; the renderers' destructors).
    virtual void DeleteResources() {}
    // What CLOSE takes down: the window, the device or context and what lives in them.
    virtual void CloseWindow() {}
    // Sets the window's title, when there is a window.
    virtual void SetWindowTitle(const char* title) {}
    // The text CAPTION puts before the script's, e.g. "Vantor DX9: ".
    const char* captionPrefix = "";

    // PIXELMODE, VERTEXMODE, BINDPIXELPROGRAM, UNBINDPIXELPROGRAM, BINDVERTEXPROGRAM,
    // UNBINDVERTEXPROGRAM, PIXELCONSTANT and VERTEXCONSTANT call it first: without a window
    // (`windowOpen` false) the command is kept, with its parameters' values, and true says the
    // renderer is done with it. RunKeptProgramCommands hands the kept ones to the renderer, in
    // order, when its window has opened and built its programs.
    bool KeptUntilWindow(CStatement* statement, bool windowOpen);
    void RunKeptProgramCommands();

    // CREATERENDERTARGET: true, with one line naming the command and the target, for a request
    // neither renderer can make (a side outside 1 to kMaxWindowSide pixels, stencil bits outside
    // 0 to 8); the renderer then makes nothing for the target, whose DRAWBUFFER draws into the
    // window.
    static bool RenderTargetRequestRefused(const char* name, int width, int height,
                                           int stencilBits);

    // DRAWIMAGE's file: false, with a line naming the command and the file, when it cannot be
    // opened, so that neither renderer draws anything for it.
    bool DrawImageFileOpens(CStatement* statement);

    // Pushes the resource, runs its definition's block and pops it, which builds it.
    void BuildFromBlock(CCommandTarget* resource, CStatement* definition);
    // Builds every resource of the list; the count is read anew each time, since a window closed
    // from outside while a block runs empties the lists.
    template <typename T>
    void BuildAll(ResourceList<T>& list) {
        for (int i = 0; i < list.count && owner; ++i)
            BuildFromBlock(list[i], resourceDefinitionOf(*list[i]));
    }
    // The frame limiter's wait before a present, and its mark after.
    void WaitForPresent() { frameLimiter.WaitForNextPresent(maxFps); }
    void Presented() { frameLimiter.Presented(); }

private:
    int blocksRunning = 0;
    // The commands KeptUntilWindow kept: copies whose parameters are the values read then.
    std::vector<CStatement*> keptProgramCommands;
};
