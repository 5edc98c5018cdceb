/*
 * Runs a parsed script. Run finds "main" and hands its body to ExecuteBlock, which walks a
 * statement list through ExecuteStatement; ExecuteStatement either sends a command to the current
 * target or runs a construct, and constructs run their own bodies through ExecuteBlock again. Each
 * block and construct gives back a break code, and RunConstructBody or the loops take one from it
 * for each construct it leaves. blockDepth limits nesting. rendererBlocks and unwinding let blocks
 * run by a renderer through RunBlock stop together. The target stack (targets, targetTop, current)
 * sends commands to a resource while PushTarget and PopTarget bracket its block, and SetBackEnd
 * must place the renderer before Run does anything.
 */
#include "runner/interpreter.h"

#include <string>

#include "foundation/debug_log.h"
#include "foundation/string_helpers.h"
#include "runner/assign.h"
#include "runner/controls_system.h"
#include "runner/counter.h"
#include "runner/system_calls.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/param_code.h"
#include "script/param_code_steps.h"
#include "script/parser.h"
#include "targets/command_target.h"
#include "targets/number_checks.h"

namespace {

// A BREAK code leaving one construct.
int leaveConstruct(int code) {
    // A negative code passes through unchanged. Code 0 becomes -1, so BREAK 0 stops the innermost
    // block and the statement after its construct runs next.
    return code >= 0 ? code - 1 : code;
}

// The body of an IF or IFNOT's ELSE: the statement after it when that is an ELSE.
CStatement* elseBody(CStatement* statement) {
    // The ELSE counts only when it is the very next statement. When the IF runs its own body,
    // ExecuteStatement then reaches the ELSE and skips it as a statement that does nothing.
    CStatement* next = statement->next;
    return next && next->id == CMD_ELSE ? next->body : nullptr;
}

// The statements that a batch of Controls window rows may hold: the commands that add a row, and
// assignments, which a loop that adds rows often makes on the way (the row's variable, say).
bool continuesControlRows(int id) {
    return id == CMD_CONTROLSTATIC || id == CMD_CONTROLSLIDER || id == CMD_CONTROLCOLOR ||
           id == CMD_ASSIGN;
}

}  // namespace

// system and controlsCalls start as the real implementations; the Set* methods swap in fakes
// later.
CInterpreter::CInterpreter(CParser* parser)
    : parser(parser), system(&systemCalls()), controlsCalls(&controlsSystem()) {
    rotation.Set(0.0f, 0.0f, 0.0f, 1.0f);
}

// The renderer goes with the interpreter; so do the counters, which nothing reads afterwards, and
// the Controls window with its rows: its procedure must never reach a deleted interpreter.
CInterpreter::~CInterpreter() {
    // The detach must come before ClearControls tears the rows and window down.
    controlsCalls->DetachControlsWindow(controlsWindow);
    ClearControls(nullptr);
    // Only the renderer at the bottom of the stack is deleted; targets pushed above it are not.
    delete base;
    // The interpreter owns every counter in the list and deletes each by index up to count.
    for (unsigned i = 0; i < counters.count; ++i) delete counters.data[i];
}

void CInterpreter::SetSystemCalls(SystemCalls* calls) {
    // A null argument goes back to the real system calls, never to a null pointer.
    system = calls ? calls : &systemCalls();
}

CCommandTarget* CInterpreter::SetBackEnd(CCommandTarget* renderer) {
    // The stack is reset to its bottom slot. If At gives no slot, base and current still take the
    // renderer. A renderer set earlier is replaced without being deleted.
    targetTop = 0;
    if (CCommandTarget** slot = targets.At(0))
        *slot = renderer;
    base = renderer;
    current = renderer;
    // Setting owner lets the renderer call back into PushTarget, PopTarget, RunBlock and the
    // arcball.
    if (renderer)
        renderer->owner = this;
    return renderer;
}

void CInterpreter::CollectResources(CStatement* first) {
    // Clearing the count first means a second call rebuilds the list instead of adding duplicates.
    // Only the top-level chain is walked, so a FUNCTION inside a body is never listed.
    functions.count = 0;
    for (CStatement* statement = first; statement; statement = statement->next)
        if (statement->id == CMD_FUNCTION)
            functions.Append(statement);
}

void CInterpreter::Run() {
    if (!parser || !base)
        return;
    CollectResources(parser->firstStatement);
    base->CreateResources(parser->firstStatement);
    for (unsigned i = 0; i < functions.count; ++i) {
        CStatement* function = functions.data[i];
        // The first function whose name matches "main", ignoring case, runs. Without one,
        // resources are still created but no statement runs.
        if (equalsIgnoringCase(GetParamText(function, 0), "main")) {
            ExecuteBlock(function->body);
            // Fitting after main catches rows that the last statements added, since no later
            // statement is left to trigger the fit.
            FitControlsWindow();
            return;
        }
    }
}

void CInterpreter::PumpMessages() {
    // A true result means the quit message was taken, so the quit flag is set.
    if (system->PumpOneMessage())
        Quit();
}

void CInterpreter::PumpPendingMessages() {
    if (system->PumpPendingMessages())
        Quit();
}

VANTOR_HOT_INLINE void CInterpreter::AssignParams(CStatement* statement, int targetIndex,
                                                  int valueIndex) {
    // For example, ASSIGN x, 5 comes with target 0 and value -1, so parameter 1 is written into
    // parameter 0. The compiled number path is tried first, and the general assignment runs only
    // when that path cannot handle it.
    if (valueIndex < 0)
        valueIndex = targetIndex + 1;
    if (!param_steps::assignNumberParamInline(statement, targetIndex, valueIndex))
        assignStatementParam(statement, targetIndex, valueIndex);
}

int CInterpreter::ExecuteBlock(CStatement* first) {
    // An empty block returns -1 without taking a window message.
    int code = -1;
    if (!first)
        return code;
    ++blockDepth;
    // Computed once for the whole block, since the object's type cannot change while the block
    // runs.
    const bool own = OwnOperations();
    for (CStatement* statement = first; statement;) {
        // Inside a loop of CONTROLSLIDER and ASSIGN statements nothing fits. The first other
        // statement, such as the one after the loop, grows the window once for the whole batch.
        if (controlsToFit && !continuesControlRows(statement->id))
            FitControlsWindow();
        // A message is taken before every statement, which is how a quit reaches long runs of
        // statements.
        PumpMessages();
        // An assignment as ExecuteStatement runs it, without the dispatch on the command.
        if (own && statement->id == CMD_ASSIGN && !Stopping()) {
            code = -1;
            AssignParams(statement, 0, -1);
            statement = statement->next;
            continue;
        }
        // Null comes back at the end of the list, when stopping, or when a break code of 0 or more
        // ends this block.
        statement = ExecuteStatement(statement, code);
    }
    // The code of the last statement run is returned: -1 after a normal end, or the BREAK code
    // that stopped the block.
    --blockDepth;
    return code;
}

void CInterpreter::refuseDeepBlock(const CStatement* caller, CStatement* definition) {
    const char* name = GetParamText(definition, 0);
    // caller is null when no statement has run yet, so the line cannot name one.
    if (caller == nullptr) {
        DebugLog::print("cannot run the block of %s: blocks nested too deeply\n", name);
        return;
    }
    const CommandRow* row = commandRow(caller->id);
    DebugLog::print("%s at line %d: cannot run the block of %s: blocks nested too deeply\n",
                    row ? row->name : "a command", caller->line, name);
}

bool CInterpreter::RunBlock(CStatement* definition) {
    if (Stopping() || !definition)
        return false;
    // The statement whose command runs the block; the block's own statements replace it.
    CStatement* const caller = running;
    if (blockDepth >= kMaxBlockDepth) {
        refuseDeepBlock(caller, definition);
        // Inside a block the renderer runs, every block out to the outermost one stops. Refused
        // at the outermost level, the statement alone is: nothing is left to end the unwinding,
        // and the run goes on after it.
        if (rendererBlocks > 0)
            unwinding = true;
        return false;
    }
    // The count of nested renderer blocks decides where an unwinding ends. The body's break code
    // is ignored here.
    ++rendererBlocks;
    ExecuteBlock(definition->body);
    --rendererBlocks;
    running = caller;
    // The outermost block tells its renderer to stop the draw, and the run goes on after it.
    const bool cutShort = Stopping();
    if (rendererBlocks == 0)
        unwinding = false;
    return !cutShort;
}

int CInterpreter::RunLoopBody(CStatement* body) {
    if (!body) {
        // Without this message, an empty loop such as WHILE 1 would never take the quit message
        // and would spin forever.
        PumpMessages();
        return -1;
    }
    return ExecuteBlock(body);
}

int CInterpreter::RunConstructBody(CStatement* body) {
    return leaveConstruct(ExecuteBlock(body));
}

CStatement* CInterpreter::ExecuteStatement(CStatement* statement, int& code) {
    // Every early return below leaves code at -1, so skipped or refused statements never break.
    code = -1;
    if (Stopping() || !statement)
        return nullptr;
    running = statement;
    // A statement refused by the number check is skipped, and the block goes on with the next one.
    if (NotANumberRefused(statement))
        return statement->next;
    // The current target sees every statement, constructs included, before the dispatch.
    if (current)
        current->BeforeStatement(statement);
    bool repeat = false;
    // One command a line.
    // clang-format off
    switch (statement->id) {
        // Several commands share one operation (RENDEROBJECTMATERIAL, TEXFORMAT, DRAWBUFFERS); the
        // operation receives the whole statement, id included.
        case CMD_CLEAR: current->Clear(statement); break;
        case CMD_CLEARCOLOR: current->ClearColor(statement); break;
        case CMD_CLEARDEPTH: current->ClearDepth(statement); break;
        case CMD_CLEARSTENCIL: current->ClearStencil(statement); break;
        case CMD_LIGHTING: current->Lighting(statement); break;
        case CMD_SETLIGHTDIR: current->SetLightDir(statement); break;
        case CMD_SETLIGHTSPOTDIR: current->SetLightSpotDir(statement); break;
        case CMD_SETLIGHTPOS: current->SetLightPos(statement); break;
        case CMD_BINDLIGHT: current->BindLight(statement); break;
        case CMD_UNBINDLIGHT: current->UnbindLight(statement); break;
        case CMD_RENDEROBJECT: current->RenderObject(statement); break;
        case CMD_RENDEROBJECTMATERIAL: current->RenderObject(statement); break;
        case CMD_RENDEROBJECTIMMEDIATE: current->RenderObjectImmediate(statement); break;
        case CMD_RENDERSORTEDOBJECT: current->RenderSortedObject(statement); break;
        case CMD_RENDERSORTEDOBJECTMATERIAL: current->RenderSortedObject(statement); break;
        case CMD_COLOR3F: current->Color3f(statement); break;
        case CMD_COLOR4F: current->Color4f(statement); break;
        case CMD_FOGCOORD: current->FogCoord(statement); break;
        case CMD_NORMAL3F: current->Normal3f(statement); break;
        case CMD_SPECULAR3F: current->Specular3f(statement); break;
        case CMD_TEXCOORD2F: current->TexCoord2f(statement); break;
        case CMD_TEXCOORD3F: current->TexCoord3f(statement); break;
        case CMD_TEXCOORD4F: current->TexCoord4f(statement); break;
        case CMD_VERTEX2F: current->Vertex2f(statement); break;
        case CMD_VERTEX3F: current->Vertex3f(statement); break;
        case CMD_VERTEX4F: current->Vertex4f(statement); break;
        case CMD_BEGIN: current->Begin(statement); break;
        case CMD_END: current->End(statement); break;
        case CMD_TRIANGLE: current->Triangle(statement); break;
        case CMD_TRIANGLEFAN: current->TriangleFan(statement); break;
        case CMD_TRIANGLELIST: current->TriangleList(statement); break;
        case CMD_TRIANGLESTRIP: current->TriangleStrip(statement); break;
        case CMD_OBJECTFIT: current->ObjectFit(statement); break;
        case CMD_FORMAT: current->Format(statement); break;
        case CMD_TEXFORMAT: current->Format(statement); break;
        case CMD_TEXFILE: current->TexFile(statement); break;
        case CMD_TEXSIZE: current->TexSize(statement); break;
        case CMD_MAGFILTER: current->MagFilter(statement); break;
        case CMD_MINFILTER: current->MinFilter(statement); break;
        case CMD_ANISOTROPY: current->Anisotropy(statement); break;
        case CMD_SETPIXEL1D: current->SetPixel1D(statement); break;
        case CMD_SETPIXEL2D: current->SetPixel2D(statement); break;
        case CMD_SETPIXEL3D: current->SetPixel3D(statement); break;
        case CMD_TEXUPLOAD: current->TexUpload(statement); break;
        case CMD_ADDRESSMODE: current->AddressMode(statement); break;
        case CMD_TEXBINDTORENDERTARGET: current->TexBindToRenderTarget(statement); break;
        case CMD_BINDTEXTURE: current->BindTexture(statement); break;
        case CMD_UNBINDTEXTURE: current->UnbindTexture(statement); break;
        case CMD_TEXNOISE3D: current->TexNoise3D(statement); break;
        case CMD_TEXCHESS: current->TexChess(statement); break;
        case CMD_TEXATAN: current->TexAtan(statement); break;
        case CMD_VERTEXCONSTANT: current->VertexConstant(statement); break;
        case CMD_VERTEXMODE: current->VertexMode(statement); break;
        case CMD_VERTEXPROGRAMTEXT: current->VertexProgramText(statement); break;
        case CMD_VERTEXPROGRAMFROMFILE: current->VertexProgramFromFile(statement); break;
        case CMD_BINDVERTEXPROGRAM: current->BindVertexProgram(statement); break;
        case CMD_UNBINDVERTEXPROGRAM: current->UnbindVertexProgram(statement); break;
        case CMD_VERTEXTRACKMATRIX: current->VertexTrackMatrix(statement); break;
        case CMD_BUFFERS: current->Buffers(statement); break;
        case CMD_ZBUFFERDEPTH: current->ZBufferDepth(statement); break;
        case CMD_COLORDEPTH: current->ColorDepth(statement); break;
        case CMD_STENCILDEPTH: current->StencilDepth(statement); break;
        case CMD_MAXFPS: current->MaxFps(statement); break;
        case CMD_TEXENV: current->TexEnv(statement); break;
        case CMD_ZMODE: current->ZMode(statement); break;
        case CMD_COLORMASK: current->ColorMask(statement); break;
        case CMD_ALPHATEST: current->AlphaTest(statement); break;
        case CMD_STENCILMODE: current->StencilMode(statement); break;
        case CMD_STENCILOP: current->StencilOp(statement); break;
        case CMD_CULLING: current->Culling(statement); break;
        case CMD_SMOOTHING: current->Smoothing(statement); break;
        case CMD_LINEWIDTH: current->LineWidth(statement); break;
        case CMD_BLEND: current->Blend(statement); break;
        case CMD_USEMATERIAL: current->UseMaterial(statement); break;
        case CMD_MATERIALAMBIENT: current->MaterialAmbient(statement); break;
        case CMD_MATERIALDIFFUSE: current->MaterialDiffuse(statement); break;
        case CMD_MATERIALSPECULAR: current->MaterialSpecular(statement); break;
        case CMD_MATERIALEMISSION: current->MaterialEmission(statement); break;
        case CMD_MATERIALSHININESS: current->MaterialShininess(statement); break;
        case CMD_PIXELMODE: current->PixelMode(statement); break;
        case CMD_BINDPIXELPROGRAM: current->BindPixelProgram(statement); break;
        case CMD_UNBINDPIXELPROGRAM: current->UnbindPixelProgram(statement); break;
        case CMD_PIXELPROGRAMTEXT: current->PixelProgramText(statement); break;
        case CMD_PIXELPROGRAMFROMFILE: current->PixelProgramFromFile(statement); break;
        case CMD_PIXELCONSTANT: current->PixelConstant(statement); break;
        case CMD_CAPTION: current->Caption(statement); break;
        case CMD_CREATERENDERTARGET: current->CreateRenderTarget(statement); break;
        case CMD_DRAWBUFFER: current->DrawBuffer(statement); break;
        case CMD_DRAWBUFFERS: current->DrawBuffer(statement); break;
        case CMD_CUSTOM: current->Custom(statement); break;
        case CMD_LOADANIM: current->LoadAnim(statement); break;
        case CMD_RENDERANIMFRAME: current->RenderAnimFrame(statement); break;
        case CMD_READPIXELSTEST: current->ReadPixelsTest(statement); break;
        case CMD_DRAWIMAGE: current->DrawImage(statement); break;
        case CMD_COPYPIXELS: current->CopyPixels(statement); break;
        case CMD_ORTHO: current->Ortho(statement); break;
        case CMD_RASONLY: current->RasOnly(statement); break;
        case CMD_FRUSTUM: current->Frustum(statement); break;
        case CMD_FRUSTUMFOV: current->FrustumFov(statement); break;
        case CMD_IDENTITY: current->Identity(statement); break;
        case CMD_ROTATE: current->Rotate(statement); break;
        case CMD_SCALE: current->Scale(statement); break;
        case CMD_TRANSLATE: current->Translate(statement); break;
        case CMD_LOADMATRIX: current->LoadMatrix(statement); break;
        case CMD_MULTMATRIX: current->MultMatrix(statement); break;
        case CMD_PUSHMATRIX: current->PushMatrix(statement); break;
        case CMD_POPMATRIX: current->PopMatrix(statement); break;
        case CMD_MATRIXIDENTITY: current->MatrixIdentity(statement); break;
        case CMD_MATRIXFRUSTUM: current->MatrixFrustum(statement); break;
        case CMD_MATRIXORTHO: current->MatrixOrtho(statement); break;
        case CMD_MATRIXTRANSLATE: current->MatrixTranslate(statement); break;
        case CMD_MATRIXROTATE: current->MatrixRotate(statement); break;
        case CMD_MATRIXSCALE: current->MatrixScale(statement); break;
        case CMD_MATRIXMULTIPLY: current->MatrixMultiply(statement); break;
        case CMD_MATRIXLOAD: current->MatrixLoad(statement); break;
        case CMD_MATRIXLOOKAT: current->MatrixLookAt(statement); break;
        case CMD_TESSELATE: current->Tesselate(statement); break;
        case CMD_PRINTXY: current->PrintXY(statement); break;
        case CMD_ATTACHTOTEXTURE: current->AttachToTexture(statement); break;
        case CMD_ATTACHTOOBJECT: current->AttachToObject(statement); break;
        case CMD_ATTACHTOBUFFER: current->AttachToBuffer(statement); break;

        // The counters are updated before the target's present, blit or swap, as the frame ends.
        case CMD_PRESENT:
            UpdateCounters();
            current->Present(statement);
            break;
        case CMD_BLIT:
            UpdateCounters();
            current->Blit(statement);
            break;
        case CMD_SWAP:
        case CMD_FLIP:
            UpdateCounters();
            current->Swap(statement);
            break;
        case CMD_SYNC:
            // SYNC asks the bottom renderer, not the current target, whether it presents, and
            // counts a frame only then.
            if (base->SyncPresents())
                UpdateCounters();
            current->Sync(statement);
            break;
        // WINDOW and FULLSCREEN reach the same operation and differ only in its second argument.
        case CMD_WINDOW: current->OpenWindow(statement, 1); break;
        case CMD_FULLSCREEN: current->OpenWindow(statement, 0); break;
        case CMD_CLOSE: current->Close(); break;
        case CMD_KEY:
            // Every key press already queued counts, not only the one taken before this
            // statement. A renderer without a window can never see a key: KEY then goes on.
            PumpPendingMessages();
            // With no key and a window, the same statement is returned. ExecuteBlock then takes
            // another message and runs KEY again, so the wait ends on a key or on quit.
            repeat = base->Key() == 0 && base->GetWindowHandle() != nullptr;
            break;
        case CMD_RENDERTOOBJECT: RenderToObject(statement); break;
        case CMD_CALL: code = Call(statement); break;
        case CMD_IF: code = If(statement); break;
        case CMD_IFNOT: code = IfNot(statement); break;
        case CMD_WHILE: code = While(statement); break;
        case CMD_FOR: code = For(statement); break;
        case CMD_FOREACH: code = ForEach(statement); break;
        case CMD_BREAK: {
            const int levels = GetParamInt(statement, 0);
            // Negative levels mean no break. For example, BREAK 1 inside an IF inside a WHILE body
            // gives 1. The IF's RunConstructBody makes it 0, which stops the loop body, and While
            // returns -1, so the loop is left and the statement after it runs.
            code = levels >= 0 ? levels : -1;
            break;
        }
        // This virtual path is taken for subclasses, and for any ASSIGN that ExecuteBlock's fast
        // path does not run.
        case CMD_ASSIGN: Assign(statement, 0, -1); break;
        case CMD_DUMPIMAGE: DumpImage(statement); break;
        case CMD_DUMPIMAGEI: DumpImageI(statement); break;
        case CMD_IMAGECRC32: ImageCrc32(statement); break;
        case CMD_STARTCOUNTER: StartCounter(statement); break;
        case CMD_STOPCOUNTER: StopCounter(statement); break;
        case CMD_LOGCOUNTER: LogCounter(statement); break;
        case CMD_RESETCOUNTER: ResetCounter(statement); break;
        case CMD_GETCOUNTERTIME:
        case CMD_GETCOUNTERFRAMES:
        case CMD_GETCOUNTERVERTICES:
        case CMD_GETCOUNTERTRIANGLES: GetCounter(statement); break;
        case CMD_CONTROLSTATIC: ControlStatic(statement); break;
        case CMD_CONTROLSLIDER: ControlSlider(statement); break;
        case CMD_CONTROLCOLOR: ControlColor(statement); break;
        case CMD_CLEARCONTROLS: ClearControls(statement); break;
        case CMD_GETCONTROLS: GetControls(statement); break;
        case CMD_GETARCBALLROTATION: GetArcballRotation(statement); break;
        case CMD_SLEEP: {
            const int milliseconds = GetParamInt(statement, 0);
            // A negative or zero time sleeps for 0 milliseconds.
            system->Sleep(milliseconds > 0 ? milliseconds : 0);
            break;
        }
        // The text is the script's: never a format.
        case CMD_LOG: DebugLog::print("%s", GetParamText(statement, 0)); break;
        default:
            // Definitions (run by CALL and by the renderer), ELSE (run by its IF), the
            // statements of a LIGHT block (read by the renderer) and the words that only parse.
            break;
    }
    // clang-format on
    if (code >= 0)
        return nullptr;
    return repeat ? statement : statement->next;
}

int CInterpreter::Call(CStatement* statement) {
    // The first function with a matching name, ignoring case, runs. A failed call returns -2,
    // which is negative, so the calling block goes on.
    const char* name = GetParamText(statement, 0);
    for (unsigned i = 0; i < functions.count; ++i) {
        CStatement* function = functions.data[i];
        if (!equalsIgnoringCase(GetParamText(function, 0), name))
            continue;
        // The depth is checked before the body runs, and ExecuteBlock does the counting. A BREAK 0
        // in the function body ends the call, and the caller goes on.
        if (blockDepth >= kMaxBlockDepth) {
            DebugLog::print("cannot call function %s: calls nested too deeply\n", name);
            return -2;
        }
        return RunConstructBody(function->body);
    }
    DebugLog::print("cannot find function %s\n", name);
    return -2;
}

int CInterpreter::If(CStatement* statement) {
    // Any nonzero value counts as true.
    if (GetParamInt(statement, 0) != 0)
        return RunConstructBody(statement->body);
    if (CStatement* body = elseBody(statement))
        return RunConstructBody(body);
    return -1;
}

int CInterpreter::IfNot(CStatement* statement) {
    // The body runs only when the condition is zero.
    if (GetParamInt(statement, 0) != 0)
        return -1;
    return RunConstructBody(statement->body);
}

int CInterpreter::While(CStatement* statement) {
    int code = -1;
    // The condition is read again before every pass. Code stays -1 when the body never runs.
    while (!Stopping() && GetParamInt(statement, 0) != 0) {
        code = RunLoopBody(statement->body);
        // A body stopped by a break leaves the loop. For example, code 0 becomes -1, so the
        // statement after the WHILE runs next.
        if (code >= 0)
            return code - 1;
    }
    return code;
}

int CInterpreter::For(CStatement* statement) {
    int code = -1;
    const bool own = OwnOperations();
    // Parameter 1 is assigned into parameter 0 once. Parameter 2 is the condition, and the step
    // assigns parameter 4 into parameter 3. For example, with i from 0, the condition i<3 and the
    // step i+1, the body runs with i = 0, 1 and 2.
    Assign(statement, 0, -1);
    // The condition's steps, and the step's when it assigns a number to a variable and nothing
    // overrides Assign, looked up once: a statement's compiled parameters stay as they are while
    // it runs (only a parameter appended to it, which the parser alone does, compiles them again).
    // Null where the steps do not give the number; GetParamInt and Assign then read it.
    const ParamCode::Entry* condition = nullptr;
    const ParamCode::Entry* stepTarget = nullptr;
    const ParamCode::Entry* stepValue = nullptr;
    if (const ParamCode* params = param_steps::codeOf(statement)) {
        const ParamCode::Entry* entries = params->entries();
        // A type of 0 means the compiled steps do not give this parameter's number, so the slower
        // read is kept.
        if (params->paramCount > 2 && entries[2].type != 0)
            condition = &entries[2];
        // Subclasses keep their Assign override, so the compiled step is used only for a
        // CInterpreter itself.
        if (own && params->paramCount > 4 && entries[3].storeType != 0 && entries[4].type != 0) {
            stepTarget = &entries[3];
            stepValue = &entries[4];
        }
    }
    while (!Stopping() &&
           (condition ? param_steps::runInt(*condition) : GetParamInt(statement, 2)) != 0) {
        code = RunLoopBody(statement->body);
        if (code >= 0)
            return code - 1;
        // Checked again after the body, so a quit taken inside it runs no further step.
        if (Stopping())
            break;
        if (stepTarget)
            param_steps::assignEntry(*stepTarget, *stepValue);
        else if (own)
            AssignParams(statement, 3, -1);
        else
            Assign(statement, 3, -1);
    }
    return code;
}

int CInterpreter::ForEach(CStatement* statement) {
    int code = -1;
    // Parameter 0 names the variable, and each later parameter is assigned to it in turn. For
    // example, FOREACH c, 1, 5, 9 runs the body three times. With only one parameter the body
    // never runs and -1 is returned.
    for (int i = 1; i < statement->paramCount && !Stopping(); ++i) {
        Assign(statement, 0, i);
        code = RunLoopBody(statement->body);
        if (code >= 0)
            return code - 1;
    }
    return code;
}

void CInterpreter::Assign(CStatement* statement, int targetIndex, int valueIndex) {
    // ExecuteBlock and For call AssignParams directly only for a CInterpreter itself; subclasses
    // still reach this override.
    AssignParams(statement, targetIndex, valueIndex);
}

void CInterpreter::RenderToObject(CStatement* statement) {
    // The renderer copies the name if it keeps it; the interpreter's copy lives for the call.
    const std::string name = GetParamText(statement, 0);
    // The body's break code is discarded. EndRenderToObject is reached even when a quit cuts the
    // body short, so begin and end stay paired.
    base->BeginRenderToObject(name.c_str(), 1);
    ExecuteBlock(statement->body);
    base->EndRenderToObject();
}

void CInterpreter::PushTarget(CCommandTarget* target) {
    // When At gives no slot, the push is dropped: targetTop, current and the target are left
    // unchanged, and BeginDefinition is not called.
    CCommandTarget** slot = targets.At(targetTop + 1);
    if (!slot)
        return;
    ++targetTop;
    *slot = target;
    current = target;
    // BeginDefinition runs only after the target is current, so the block's commands reach it.
    target->BeginDefinition();
}

void CInterpreter::PopTarget() {
    // The renderer at the bottom was never pushed: a pop without its push leaves it in place.
    if (targetTop == 0)
        return;
    // The target being left ends its definition before current falls back to the one below it.
    current->EndDefinition();
    --targetTop;
    current = targets.data[targetTop];
}
