// The Direct3D 9 text overlay on Wine's device, in one process: device states that no script
// command sets but that would cut PRINTXY's text away or change its colours are switched for
// the text by its state blocks, and are as they were afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "render_d3d9/back_end_dx9.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "script/records.h"
#include "tests/support/temp_folder.h"

namespace {

struct HostileState {
    const char* name;
    D3DRENDERSTATETYPE state;
    DWORD value;
    int textLevel;  // the grey of the text, 0 to 255
};
void PrintTo(const HostileState& c, std::ostream* out) {
    *out << c.name;
}

// The text is printed at sixteen places one pixel apart, so its bars make a band whatever the
// face GDI gives; (20, 20) lies inside that band.
const HostileState kHostileStates[] = {
    {"no colour writes", D3DRS_COLORWRITEENABLE, 0, 255},
    {"a scissor that holds one pixel", D3DRS_SCISSORTESTENABLE, TRUE, 255},
    {"a blend that subtracts the text", D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT, 255},
    {"sRGB writes", D3DRS_SRGBWRITEENABLE, TRUE, 128},
};

class FontDX9Test : public ::testing::TestWithParam<HostileState> {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("run.log");
        ASSERT_EQ(vnt_parse(&parser, "FUNCTION(\"main\") { COLORDEPTH(32); WINDOW(128, 64); }"), 0);
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndDX9("HAL", nullptr, nullptr);
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
    }
    void TearDown() override {
        interpreter.reset();
        delete parser;
        delete printParser;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        DebugLog::close();
    }
    // Runs the statements as a block of the running script.
    void runStatements(const std::string& statements) {
        const std::string text = "FUNCTION(\"print\") { " + statements + " }";
        ASSERT_EQ(vnt_parse(&printParser, text.c_str()), 0);
        interpreter->ExecuteBlock(printParser->firstStatement->body);
    }

    TempFolder folder;
    CParser* parser = nullptr;
    CParser* printParser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndDX9* backEnd = nullptr;
};

TEST_P(FontDX9Test, TextLooksTheSameWhateverTheDeviceHoldsAndTheStateComesBack) {
    const HostileState& hostile = GetParam();
    IDirect3DDevice9* device = backEnd->device;
    ASSERT_NE(device, nullptr);
    const RECT onePixel = {0, 0, 1, 1};
    device->SetScissorRect(&onePixel);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    device->SetRenderState(hostile.state, hostile.value);
    const std::string level = std::to_string(hostile.textLevel / 255.0);
    std::string statements = "COLOR3F(" + level + ", " + level + ", " + level + ");";
    for (int i = 0; i < 16; ++i)
        statements += " PRINTXY(" + std::to_string(10 + i) + ", 10, \"|\");";
    runStatements(statements);
    std::unique_ptr<Picture> picture(backEnd->CaptureImage());
    ASSERT_NE(picture, nullptr);
    // Captured rows run from the bottom up, four bytes (blue, green, red, alpha) a pixel.
    const unsigned char* pixel =
        picture->pixels + 4 * ((picture->height - 1 - 20) * picture->width + 20);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], hostile.textLevel, 8)
            << hostile.name << ", channel " << channel;
    DWORD after = 0;
    device->GetRenderState(hostile.state, &after);
    EXPECT_EQ(after, hostile.value) << hostile.name;
}

INSTANTIATE_TEST_SUITE_P(States, FontDX9Test, ::testing::ValuesIn(kHostileStates));

}  // namespace
