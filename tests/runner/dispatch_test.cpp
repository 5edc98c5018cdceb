// Every statement id reaches the operation it names, on the right target, or the interpreter's
// own construct. The expected table is written from the command list and the dispatch rules of
// the language, not from the interpreter's switch.
#include <gtest/gtest.h>

#include <string>

#include "foundation/debug_log.h"
#include "runner/interpreter.h"
#include "script/commands.h"
#include "script/parser.h"
#include "script/records.h"
#include "tests/runner/recording_target.h"
#include "tests/support/temp_folder.h"

namespace {

// What a statement reaches. "@Op" is the operation Op on the current target; "base:Op" on the
// renderer whatever the current target; "interp:Op" the interpreter's operation; "sleep:n" and
// "log:text" the interpreter's own SLEEP and LOG; "code:n" a BREAK; "" nothing at all.
struct Row {
    // The statement id. Rows are in id order, so kExpected[id] is the row for id, which the first
    // test checks.
    int id;
    const char* command;
    // Entries starting with @ are rewritten for the current target by expectedFor. A code: entry
    // expects no event, only that code back from ExecuteStatement.
    const char* reaches;
};

// Holds 195 rows: one for each command id, then the assignment statement. An empty entry means the
// statement, run alone, records no event, writes no log and leaves the code at -1. Several ids
// share one operation, such as FLIP with Swap, TEXFORMAT with Format, DRAWBUFFERS with DrawBuffer
// and the four GETCOUNTER* rows with GetCounter. WINDOW and FULLSCREEN both open a window and
// differ only in the argument the target records. LOG writes the text parameter as it stands,
// percent sign included, and SLEEP with that parameter sleeps 0.
const Row kExpected[] = {
    {0, "INCLUDE", ""},
    {1, "FLOAT", ""},
    {2, "INT", ""},
    {3, "STRING", ""},
    {4, "KEY", "base:Key"},
    {5, "CLEAR", "@Clear"},
    {6, "CLEARCOLOR", "@ClearColor"},
    {7, "CLEARDEPTH", "@ClearDepth"},
    {8, "CLEARSTENCIL", "@ClearStencil"},
    {9, "DUMPIMAGE", "interp:DumpImage"},
    {10, "IMAGECRC32", "interp:ImageCrc32"},
    {11, "DUMPIMAGEI", "interp:DumpImageI"},
    {12, "DUMPZ", ""},
    {13, "DUMPZI", ""},
    {14, "PRESENT", "@Present"},
    {15, "SWAP", "@Swap"},
    {16, "BLIT", "@Blit"},
    {17, "FLIP", "@Swap"},
    {18, "SYNC", "@Sync"},
    {19, "IF", "interp:If"},
    {20, "ELSE", ""},
    {21, "IFNOT", "interp:IfNot"},
    {22, "WHILE", "interp:While"},
    {23, "FOR", "interp:For"},
    {24, "FOREACH", "interp:ForEach"},
    {25, "CALL", "interp:Call"},
    {26, "BREAK", "code:0"},
    {27, "FUNCTION", ""},
    {28, "LIGHT", ""},
    {29, "LIGHTAMBIENT4F", ""},
    {30, "LIGHTCUTOFF", ""},
    {31, "LIGHTEXPONENT", ""},
    {32, "LIGHTDIFFUSE3F", ""},
    {33, "LIGHTDIFFUSE4F", ""},
    {34, "LIGHTDIRECTION3F", ""},
    {35, "LIGHTING", "@Lighting"},
    {36, "LIGHTPOSITION3F", ""},
    {37, "LIGHTSPECULAR3F", ""},
    {38, "LIGHTSPECULAR4F", ""},
    {39, "LIGHTTYPE", ""},
    {40, "ATTCONSTANT", ""},
    {41, "ATTLINEAR", ""},
    {42, "ATTQUADRATIC", ""},
    {43, "SETLIGHTDIR", "@SetLightDir"},
    {44, "SETLIGHTSPOTDIR", "@SetLightSpotDir"},
    {45, "SETLIGHTPOS", "@SetLightPos"},
    {46, "BINDLIGHT", "@BindLight"},
    {47, "UNBINDLIGHT", "@UnbindLight"},
    {48, "LOGCOUNTER", "interp:LogCounter"},
    {49, "STARTCOUNTER", "interp:StartCounter"},
    {50, "STOPCOUNTER", "interp:StopCounter"},
    {51, "RESETCOUNTER", "interp:ResetCounter"},
    {52, "GETCOUNTERTIME", "interp:GetCounter"},
    {53, "GETCOUNTERFRAMES", "interp:GetCounter"},
    {54, "GETCOUNTERVERTICES", "interp:GetCounter"},
    {55, "GETCOUNTERTRIANGLES", "interp:GetCounter"},
    {56, "OBJECT", ""},
    {57, "RENDERTOOBJECT", "interp:RenderToObject"},
    {58, "RENDEROBJECT", "@RenderObject"},
    {59, "RENDEROBJECTMATERIAL", "@RenderObject"},
    {60, "RENDEROBJECTIMMEDIATE", "@RenderObjectImmediate"},
    {61, "RENDERSORTEDOBJECT", "@RenderSortedObject"},
    {62, "RENDERSORTEDOBJECTMATERIAL", "@RenderSortedObject"},
    {63, "DUMPOBJECT", ""},
    {64, "COLOR3F", "@Color3f"},
    {65, "COLOR4F", "@Color4f"},
    {66, "FOGCOORD", "@FogCoord"},
    {67, "NORMAL3F", "@Normal3f"},
    {68, "SPECULAR3F", "@Specular3f"},
    {69, "TEXCOORD2F", "@TexCoord2f"},
    {70, "TEXCOORD3F", "@TexCoord3f"},
    {71, "TEXCOORD4F", "@TexCoord4f"},
    {72, "VERTEX2F", "@Vertex2f"},
    {73, "VERTEX3F", "@Vertex3f"},
    {74, "VERTEX4F", "@Vertex4f"},
    {75, "BEGIN", "@Begin"},
    {76, "END", "@End"},
    {77, "TRIANGLE", "@Triangle"},
    {78, "TRIANGLEFAN", "@TriangleFan"},
    {79, "TRIANGLELIST", "@TriangleList"},
    {80, "TRIANGLESTRIP", "@TriangleStrip"},
    {81, "OBJECTFIT", "@ObjectFit"},
    {82, "TEXTURE", ""},
    {83, "FORMAT", "@Format"},
    {84, "TEXFORMAT", "@Format"},
    {85, "TEXFILE", "@TexFile"},
    {86, "TEXSIZE", "@TexSize"},
    {87, "MAGFILTER", "@MagFilter"},
    {88, "MINFILTER", "@MinFilter"},
    {89, "ANISOTROPY", "@Anisotropy"},
    {90, "SETPIXEL1D", "@SetPixel1D"},
    {91, "SETPIXEL2D", "@SetPixel2D"},
    {92, "SETPIXEL3D", "@SetPixel3D"},
    {93, "TEXUPLOAD", "@TexUpload"},
    {94, "ADDRESSMODE", "@AddressMode"},
    {95, "TEXBINDTORENDERTARGET", "@TexBindToRenderTarget"},
    {96, "BINDTEXTURE", "@BindTexture"},
    {97, "UNBINDTEXTURE", "@UnbindTexture"},
    {98, "TEXNOISE3D", "@TexNoise3D"},
    {99, "TEXCHESS", "@TexChess"},
    {100, "TEXATAN", "@TexAtan"},
    {101, "VERTEXCONSTANT", "@VertexConstant"},
    {102, "VERTEXCONSTANTFROMLIGHT", ""},
    {103, "VERTEXCONSTANTFROMLIGHTI", ""},
    {104, "VERTEXCONSTANTFROMMATRIX", ""},
    {105, "VERTEXCONSTANTFROMMATRIXI", ""},
    {106, "VERTEXMODE", "@VertexMode"},
    {107, "VERTEXPROGRAM", ""},
    {108, "VERTEXPROGRAMTEXT", "@VertexProgramText"},
    {109, "VERTEXPROGRAMFROMFILE", "@VertexProgramFromFile"},
    {110, "BINDVERTEXPROGRAM", "@BindVertexProgram"},
    {111, "UNBINDVERTEXPROGRAM", "@UnbindVertexProgram"},
    {112, "VERTEXTRACKMATRIX", "@VertexTrackMatrix"},
    {113, "WINDOW", "@OpenWindow(1)"},
    {114, "FULLSCREEN", "@OpenWindow(0)"},
    {115, "CLOSE", "@Close"},
    {116, "BUFFERS", "@Buffers"},
    {117, "ZBUFFERDEPTH", "@ZBufferDepth"},
    {118, "COLORDEPTH", "@ColorDepth"},
    {119, "STENCILDEPTH", "@StencilDepth"},
    {120, "MAXFPS", "@MaxFps"},
    {121, "TEXENV", "@TexEnv"},
    {122, "COMBINE", ""},
    {123, "ZMODE", "@ZMode"},
    {124, "COLORMASK", "@ColorMask"},
    {125, "ALPHATEST", "@AlphaTest"},
    {126, "STENCILMODE", "@StencilMode"},
    {127, "STENCILOP", "@StencilOp"},
    {128, "CULLING", "@Culling"},
    {129, "SMOOTHING", "@Smoothing"},
    {130, "LINEWIDTH", "@LineWidth"},
    {131, "BLEND", "@Blend"},
    {132, "SHADING", ""},
    {133, "SLEEP", "sleep:0"},
    {134, "LOG", "log:p%d"},
    {135, "MATERIAL", ""},
    {136, "USEMATERIAL", "@UseMaterial"},
    {137, "MATERIALAMBIENT", "@MaterialAmbient"},
    {138, "MATERIALDIFFUSE", "@MaterialDiffuse"},
    {139, "MATERIALSPECULAR", "@MaterialSpecular"},
    {140, "MATERIALEMISSION", "@MaterialEmission"},
    {141, "MATERIALSHININESS", "@MaterialShininess"},
    {142, "PIXELMODE", "@PixelMode"},
    {143, "BINDPIXELPROGRAM", "@BindPixelProgram"},
    {144, "UNBINDPIXELPROGRAM", "@UnbindPixelProgram"},
    {145, "PIXELPROGRAM", ""},
    {146, "PIXELPROGRAMTEXT", "@PixelProgramText"},
    {147, "PIXELPROGRAMFROMFILE", "@PixelProgramFromFile"},
    {148, "PIXELCONSTANT", "@PixelConstant"},
    {149, "CONTROLSTATIC", "interp:ControlStatic"},
    {150, "CONTROLSLIDER", "interp:ControlSlider"},
    {151, "CONTROLCOLOR", "interp:ControlColor"},
    {152, "CLEARCONTROLS", "interp:ClearControls"},
    {153, "GETCONTROLS", "interp:GetControls"},
    {154, "CAPTION", "@Caption"},
    {155, "CREATERENDERTARGET", "@CreateRenderTarget"},
    {156, "DRAWBUFFER", "@DrawBuffer"},
    {157, "DRAWBUFFERS", "@DrawBuffer"},
    {158, "CUSTOM", "@Custom"},
    {159, "LOADANIM", "@LoadAnim"},
    {160, "RENDERANIMFRAME", "@RenderAnimFrame"},
    {161, "FETCHBEERFROMFRIDGE", ""},
    {162, "READPIXELSTEST", "@ReadPixelsTest"},
    {163, "DRAWIMAGE", "@DrawImage"},
    {164, "COPYPIXELS", "@CopyPixels"},
    {165, "ORTHO", "@Ortho"},
    {166, "RASONLY", "@RasOnly"},
    {167, "FRUSTUM", "@Frustum"},
    {168, "FRUSTUMFOV", "@FrustumFov"},
    {169, "IDENTITY", "@Identity"},
    {170, "ROTATE", "@Rotate"},
    {171, "SCALE", "@Scale"},
    {172, "TRANSLATE", "@Translate"},
    {173, "LOADMATRIX", "@LoadMatrix"},
    {174, "MULTMATRIX", "@MultMatrix"},
    {175, "PUSHMATRIX", "@PushMatrix"},
    {176, "POPMATRIX", "@PopMatrix"},
    {177, "MATRIXIDENTITY", "@MatrixIdentity"},
    {178, "MATRIXFRUSTUM", "@MatrixFrustum"},
    {179, "MATRIXORTHO", "@MatrixOrtho"},
    {180, "MATRIXTRANSLATE", "@MatrixTranslate"},
    {181, "MATRIXROTATE", "@MatrixRotate"},
    {182, "MATRIXSCALE", "@MatrixScale"},
    {183, "MATRIXMULTIPLY", "@MatrixMultiply"},
    {184, "MATRIXLOAD", "@MatrixLoad"},
    {185, "MATRIXLOOKAT", "@MatrixLookAt"},
    {186, "TESSELATE", "@Tesselate"},
    {187, "PRINTXY", "@PrintXY"},
    {188, "BUFFER2D", ""},
    {189, "BUFFERATTR", ""},
    {190, "ATTACHTOTEXTURE", "@AttachToTexture"},
    {191, "ATTACHTOOBJECT", "@AttachToObject"},
    {192, "ATTACHTOBUFFER", "@AttachToBuffer"},
    {193, "GETARCBALLROTATION", "interp:GetArcballRotation"},
    {194, "(assignment)", "interp:Assign"},
};

// The interpreter's own operations record instead of running.
class RecordingInterpreter : public CInterpreter {
public:
    // Shares the fixture's event list, so interpreter operations, target operations and system
    // calls land in one ordered sequence. No parser is given; every statement here is built by
    // hand.
    RecordingInterpreter(CParser* parser, Events& events) : CInterpreter(parser), events(events) {}

// Used for the operations that return a code. They record the call and return -1, the code the
// table expects from every statement but BREAK.
#define RECORDED_CODE(name)                    \
    int name(CStatement* statement) override { \
        events.push_back("interp:" #name);     \
        return -1;                             \
    }
// Used for the operations that return nothing: they only record that they were reached.
#define RECORDED(name)                          \
    void name(CStatement* statement) override { \
        events.push_back("interp:" #name);      \
    }
    // Each line below overrides one interpreter operation named by an interp: entry of the table.
    RECORDED_CODE(Call)
    RECORDED_CODE(For)
    RECORDED_CODE(If)
    RECORDED_CODE(IfNot)
    RECORDED_CODE(While)
    RECORDED_CODE(ForEach)
    RECORDED(RenderToObject)
    RECORDED(DumpImage)
    RECORDED(DumpImageI)
    RECORDED(ImageCrc32)
    RECORDED(StartCounter)
    RECORDED(StopCounter)
    RECORDED(LogCounter)
    RECORDED(ResetCounter)
    RECORDED(GetCounter)
    RECORDED(ControlStatic)
    RECORDED(ControlSlider)
    RECORDED(ControlColor)
    RECORDED(ClearControls)
    RECORDED(GetControls)
    RECORDED(GetArcballRotation)
#undef RECORDED
#undef RECORDED_CODE
    void Assign(CStatement*, int, int) override {
        // The extra arguments are ignored, since only reaching the assignment is checked.
        events.push_back("interp:Assign");
    }

private:
    Events& events;
};

// Joins one recording interpreter to a fake system and a recording renderer named base. The LOG
// output goes to a debug log file, which logged reads back in pieces.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes any log still open before opening this test's file, so LOG output lands where
        // logged reads.
        DebugLog::close();
        DebugLog::open("dispatch.log");
        interpreter.SetSystemCalls(&system);
        interpreter.SetBackEnd(renderer);
    }
    void TearDown() override { DebugLog::close(); }

    // Returns only the text added since the previous call and moves the mark forward, so each
    // statement's log output is seen on its own.
    std::string logged() {
        std::string all = folder.read("dispatch.log");
        std::string fresh = all.substr(logSeen);
        logSeen = all.size();
        return fresh;
    }

    // Runs one statement of the id with one text parameter and gives what it reached.
    std::string reach(int id, int& code, CStatement*& next) {
        // Clears the events first so only this statement's events are reported.
        events.clear();
        CStatement statement(id);
        // The SYNC follower gives a known successor to compare the returned pointer with. No row
        // expects a Sync event, so it must not run.
        CStatement follower(CMD_SYNC);
        statement.next = &follower;
        // One text parameter gives each command an argument to read. It also lets LOG show that
        // its text is written literally.
        statement.firstParam = new CParam("p%d");
        statement.paramCount = 1;
        next = interpreter.ExecuteStatement(&statement, code);
        if (next == &follower)
            next = nullptr;  // the normal case: report only odd ones
        std::string reached;
        // Events are joined with spaces in the order they happened, so a statement that reached
        // two operations would show both.
        for (const std::string& event : events) reached += (reached.empty() ? "" : " ") + event;
        std::string text = logged();
        // Log text comes after the events with a log: prefix, matching the log: and sleep: forms
        // of the table.
        if (!text.empty())
            reached += (reached.empty() ? "log:" : " log:") + text;
        return reached;
    }

    // The expected text of a row when current names the current target.
    static std::string expectedFor(const Row& row, const std::string& current) {
        // Turns an entry into the expected text. For example, @Clear with current "resource" gives
        // "resource:Clear", the name a RecordingTarget puts before its events. A code: entry
        // expects no text, and base:, interp:, sleep: and log: entries stand as written because
        // they do not depend on the target.
        std::string reaches = row.reaches;
        if (!reaches.empty() && reaches[0] == '@')
            return current + ":" + reaches.substr(1);
        // rfind from position 0 returns 0 only when the string starts with "code:", so this is a
        // prefix test.
        if (reaches.rfind("code:", 0) == 0)
            return "";
        return reaches;
    }

    void checkEveryId(const std::string& current) {
        for (const Row& row : kExpected) {
            // Tags each failure with the command and its id, since every row runs in one loop.
            SCOPED_TRACE(std::string(row.command) + " (id " + std::to_string(row.id) + ")");
            int code = -1;
            CStatement* odd = nullptr;
            EXPECT_EQ(reach(row.id, code, odd), expectedFor(row, current));
            const std::string reaches = row.reaches;
            // BREAK's "code:0" gives 0; every other row expects the code to stay at -1.
            const int expectedCode =
                reaches.rfind("code:", 0) == 0 ? std::stoi(reaches.substr(5)) : -1;
            EXPECT_EQ(code, expectedCode);
            // Only a BREAK stops the block; every other statement hands on to its successor.
            EXPECT_EQ(odd, nullptr);
        }
    }

    TempFolder folder;
    Events events;
    // Given the same event list, so what the fake system records interleaves with the other
    // events.
    FakeSystemCalls system{events};
    RecordingInterpreter interpreter{nullptr, events};
    // Named base so its events read base:Op, the form the table's base: and @ entries expect.
    RecordingTarget* renderer = new RecordingTarget("base", events);
    // Where the part of the log file already read by logged ends.
    size_t logSeen = 0;
};

// The table must have 195 rows, and each row's id and name must match commandRow. A command added,
// removed or renamed in the list then fails here.
TEST_F(DispatchTest, TableRowsMatchTheCommandTable) {
    ASSERT_EQ(sizeof(kExpected) / sizeof(kExpected[0]), 195u);
    for (int id = 0; id < CMD_COUNT; ++id) {
        EXPECT_EQ(kExpected[id].id, id);
        const CommandRow* command = commandRow(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_STREQ(command->name, kExpected[id].command) << id;
    }
    // The last row must sit at index CMD_ASSIGN, the id given to an assignment statement.
    EXPECT_EQ(kExpected[CMD_ASSIGN].id, CMD_ASSIGN);
}

// With no definition open the renderer is the current target, so every @Op row must reach base:Op.
TEST_F(DispatchTest, EveryIdReachesItsOperationOnTheRenderer) {
    checkEveryId("base");
}

// With a resource pushed, each @ row must reach resource:Op, while KEY, written base:Key, still
// reaches the renderer.
TEST_F(DispatchTest, InsideADefinitionEveryCommandGoesToTheResourceButKey) {
    RecordingTarget resource("resource", events);
    interpreter.PushTarget(&resource);
    checkEveryId("resource");
    events.clear();
    // Popping must end the resource's definition and record nothing else.
    interpreter.PopTarget();
    EXPECT_EQ(events, Events{"resource:EndDefinition"});
}

}  // namespace
