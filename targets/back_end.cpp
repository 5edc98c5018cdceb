/*
 * Carries out the commands that both renderers share: it records the buffer and window requests,
 * sorts the top-level statements between the function and material lists and the renderer's
 * factories, hands mouse events to the owner's arcball, and runs blocks through the owner while
 * counting how deeply they nest. Program commands given before a window are copied with their
 * parameter values into keptProgramCommands, then replayed and freed by RunKeptProgramCommands.
 * Close has the owner quit at once but leaves the teardown to the destructor while a block is
 * running.
 */
#include "targets/back_end.h"

#include <cstdio>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"

// Copies that were never replayed, as when the run ends before a window opens, are freed here.
CBackEnd::~CBackEnd() {
    for (CStatement* kept : keptProgramCommands) destroyRecord(kept);
}

// The values are requests for the window that opens later; the renderer checks them then.
void CBackEnd::ColorDepth(CStatement* statement) {
    colorDepth = GetParamInt(statement, 0);
}
void CBackEnd::Buffers(CStatement* statement) {
    bufferCount = GetParamInt(statement, 0);
}
void CBackEnd::ZBufferDepth(CStatement* statement) {
    zBufferDepth = GetParamInt(statement, 0);
}
void CBackEnd::StencilDepth(CStatement* statement) {
    stencilDepth = GetParamInt(statement, 0);
}

// For WINDOW 20000 480 the first test passes and the second fails, giving the "larger" line;
// windowed only picks the command name shown in the message.
bool CBackEnd::WindowSizeAllowed(CStatement* statement, int windowed) const {
    const int width = GetParamInt(statement, 0);
    const int height = GetParamInt(statement, 1);
    const char* command = windowed ? "WINDOW" : "FULLSCREEN";
    if (width < 1 || height < 1) {
        // No window of that size can be drawn into: the renderer stays without one, and a later
        // WINDOW with a size that can be opens it.
        DebugLog::print("%s: %d x %d is smaller than a window may be (1 x 1)\n", command, width,
                        height);
        return false;
    }
    if (width <= kMaxWindowSide && height <= kMaxWindowSide)
        return true;
    DebugLog::print("%s: %d x %d is larger than a window may be (%d x %d)\n", command, width,
                    height, kMaxWindowSide, kMaxWindowSide);
    return false;
}

void CBackEnd::CreateResources(CStatement* first) {
    // A second call would leave the first set unreachable: it replaces it instead.
    DeleteResources();
    // The lists are emptied first, so a second call does not append each FUNCTION and MATERIAL
    // twice; statements of any other kind are ignored.
    functions.Clear();
    materials.Clear();
    for (CStatement* statement = first; statement; statement = statement->next) {
        switch (statement->id) {
            case CMD_FUNCTION:
                functions.Append(statement);
                break;
            case CMD_MATERIAL:
                materials.Append(statement);
                break;
            case CMD_OBJECT:
                NewObject(statement);
                break;
            case CMD_TEXTURE:
                NewTexture(statement);
                break;
            case CMD_LIGHT:
                NewLight(statement);
                break;
            case CMD_PIXELPROGRAM:
                NewPixelProgram(statement);
                break;
            case CMD_VERTEXPROGRAM:
                NewVertexProgram(statement);
                break;
            default:
                break;
        }
    }
}

void CBackEnd::Caption(CStatement* statement) {
    char title[256];
    // snprintf cuts the prefix and the script's text at 255 characters and always terminates the
    // title.
    snprintf(title, sizeof title, "%s%s", captionPrefix, GetParamText(statement, 0));
    SetWindowTitle(title);
}

void CBackEnd::MaxFps(CStatement* statement) {
    maxFps = GetParamInt(statement, 0);
}

int CBackEnd::Key() {
    if (keyPresses == 0)
        return 0;
    keyPresses = 0;
    return 1;
}

void CBackEnd::MouseButtonDown(int x, int y) {
    // Without an owner the mouse events are dropped.
    if (owner)
        owner->ArcballBegin(x, y);
}
void CBackEnd::MouseMove(int x, int y) {
    if (owner)
        owner->ArcballDrag(x, y);
}
void CBackEnd::MouseButtonUp(int x, int y) {
    if (owner)
        owner->ArcballEnd(x, y);
}

void CBackEnd::Close() {
    // Quit comes first, so the run ends even when the teardown below is left to the destructor.
    if (owner)
        owner->Quit();
    // A block run inside a draw must not free what is being drawn: the run ends at the next
    // statement and the destructor closes.
    if (!RunningBlock())
        CloseWindow();
}

void CBackEnd::BuildFromBlock(CCommandTarget* resource, CStatement* definition) {
    if (owner == nullptr)
        return;
    // The push makes the block's commands reach the resource rather than the renderer; the pop
    // follows whether or not the block ran.
    owner->PushTarget(resource);
    RunBlock(definition);
    owner->PopTarget();
}

bool CBackEnd::RunBlock(CStatement* block) {
    if (owner == nullptr || block == nullptr)
        return false;
    // The counter wraps the owner's run, so nested blocks raise it further and RunningBlock stays
    // true until the outermost one returns.
    ++blocksRunning;
    const bool ran = owner->RunBlock(block);
    --blocksRunning;
    return ran;
}

bool CBackEnd::RenderTargetRequestRefused(const char* name, int width, int height,
                                          int stencilBits) {
    // A 1024 x 1024 target with 16 stencil bits passes the size test and is refused by the stencil
    // test; being static, this reads no renderer state.
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
        DebugLog::print(
            "CREATERENDERTARGET: cannot make render target %s of %d x %d: each side must be 1 to "
            "%d pixels\n",
            name, width, height, kMaxWindowSide);
        return true;
    }
    // Eight bits is the most stencil either API gives a render target.
    if (stencilBits < 0 || stencilBits > 8) {
        DebugLog::print(
            "CREATERENDERTARGET: cannot make render target %s with %d stencil bits: 0 to 8 are "
            "made\n",
            name, stencilBits);
        return true;
    }
    return false;
}

bool CBackEnd::DrawImageFileOpens(CStatement* statement) {
    // Parameter 2 is the file name; the file is opened only to prove that it can be, and closed at
    // once.
    const char* name = GetParamText(statement, 2);
    FILE* file = openFile(name, "rb");
    if (!file) {
        DebugLog::print("DRAWIMAGE: cannot open %s\n", name);
        return false;
    }
    fclose(file);
    return true;
}

bool CBackEnd::KeptUntilWindow(CStatement* statement, bool windowOpen) {
    // With a window open, the caller runs the command itself.
    if (windowOpen)
        return false;
    // The values now, as the command would have read them: the script's variables may change
    // before the window opens.
    CStatement* kept = new CStatement(statement->id);
    kept->line = statement->line;
    // The bind commands keep their parameters as text; every other kept command keeps numbers read
    // through GetParamFloat.
    const bool named =
        statement->id == CMD_BINDPIXELPROGRAM || statement->id == CMD_BINDVERTEXPROGRAM;
    for (int i = 0; i < statement->paramCount; ++i)
        kept->AppendParam(named ? new CParam(GetParamText(statement, i))
                                : new CParam(GetParamFloat(statement, i)));
    // The copy stays owned by this list until RunKeptProgramCommands or the destructor frees it.
    keptProgramCommands.push_back(kept);
    return true;
}

void CBackEnd::RunKeptProgramCommands() {
    std::vector<CStatement*> kept;
    // Swapping first leaves the member empty, so a command kept again while these run is appended
    // there, not to the vector being walked, and is not freed here.
    kept.swap(keptProgramCommands);
    for (CStatement* statement : kept) {
        switch (statement->id) {
            case CMD_PIXELMODE:
                PixelMode(statement);
                break;
            case CMD_VERTEXMODE:
                VertexMode(statement);
                break;
            case CMD_BINDPIXELPROGRAM:
                BindPixelProgram(statement);
                break;
            case CMD_UNBINDPIXELPROGRAM:
                UnbindPixelProgram(statement);
                break;
            case CMD_BINDVERTEXPROGRAM:
                BindVertexProgram(statement);
                break;
            case CMD_UNBINDVERTEXPROGRAM:
                UnbindVertexProgram(statement);
                break;
            case CMD_PIXELCONSTANT:
                PixelConstant(statement);
                break;
            case CMD_VERTEXCONSTANT:
                VertexConstant(statement);
                break;
            default:
                break;
        }
        // Each copy is freed as soon as its handler returns.
        destroyRecord(statement);
    }
}
