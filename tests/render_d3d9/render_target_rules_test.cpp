// The Direct3D 9 render targets' decisions that need no device: the colour and depth formats of
// CREATERENDERTARGET and the slots DRAWBUFFER and DRAWBUFFERS fill.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render_d3d9/back_end_rules_dx9.h"
#include "render_d3d9/render_target_rules_dx9.h"
#include "script/parser.h"

namespace {

// Parses "main" holding the one statement and gives it back; the parser lives with the fixture.
class StatementFixture : public ::testing::Test {
protected:
    CStatement* parse(const std::string& declarations, const std::string& statement) {
        CParser* parsed = nullptr;
        const std::string script = declarations + "FUNCTION(\"main\") { " + statement + " }\n";
        EXPECT_EQ(vnt_parse(&parsed, script.c_str()), 0) << script;
        parser.reset(parsed);
        if (parsed == nullptr || parsed->firstStatement == nullptr)
            return nullptr;
        CStatement* function = parsed->firstStatement;
        while (function->next) function = function->next;
        return function->body;
    }
    std::unique_ptr<CParser> parser;
};

struct FormatCase {
    const char* statement;
    uint32_t wantedFormat;
    bool wantedKnown;
    uint32_t wantedDepthFormat;
};

const FormatCase kFormatCases[] = {
    {"CREATERENDERTARGET(\"rt\", 64, 32, 15, 0, 0);", kFormatX1R5G5B5, true, kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 64, 32, 16, 16, 0);", kFormatR5G6B5, true, kFormatD16},
    {"CREATERENDERTARGET(\"rt\", 64, 32, 24, 24, 8);", kFormatX8R8G8B8, true, kFormatD24S8},
    {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 24, 0, TEXTURE_2D);", kFormatA8R8G8B8, true,
     kFormatD24X8},
    {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 32, 0);", kFormatA8R8G8B8, true, kFormatD24X8},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 64, 0, 0, FLOAT);", kFormatA16B16G16R16F, true,
     kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 64, 0, 0, INT);", kFormatA16B16G16R16, true,
     kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 64, 0, 0);", kFormatA16B16G16R16, true, kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 48, 0, 0, FLOAT, INT);", kFormatA16B16G16R16, true,
     kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 48, 0, 0, INT, FLOAT);", kFormatA16B16G16R16F, true,
     kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 128, 0, 0, INT);", kFormatA32B32G32R32F, true,
     kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 256, 256, 96, 0, 0);", kFormatA32B32G32R32F, true, kFormatUnknown},
    // The count after AUXBUFFERS is skipped: 137 there would otherwise read as FLOAT.
    {"CREATERENDERTARGET(\"rt\", 64, 64, 64, 0, 0, AUXBUFFERS, 137);", kFormatA16B16G16R16, true,
     kFormatUnknown},
    // A depth the table does not list gets A8R8G8B8 and is reported.
    {"CREATERENDERTARGET(\"rt\", 64, 64, 8, 0, 0);", kFormatA8R8G8B8, false, kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 64, 64, 0, 0, 0);", kFormatA8R8G8B8, false, kFormatUnknown},
    {"CREATERENDERTARGET(\"rt\", 64, 64, -32, 0, 0);", kFormatA8R8G8B8, false, kFormatUnknown},
};

class RenderTargetRequestTest : public StatementFixture {};

TEST_F(RenderTargetRequestTest, BitsAndOptionsChooseTheColourAndDepthFormats) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.statement);
        CStatement* statement = parse("", c.statement);
        ASSERT_NE(statement, nullptr);
        const RenderTargetRequestDX9 got = readRenderTargetRequestDX9(statement);
        EXPECT_EQ(got.format, c.wantedFormat);
        EXPECT_EQ(got.formatKnown, c.wantedKnown);
        EXPECT_EQ(got.depthFormat, c.wantedDepthFormat);
    }
}

TEST_F(RenderTargetRequestTest, SizeAndTheTextureOptionAreRead) {
    CStatement* statement =
        parse("", "CREATERENDERTARGET(\"rt\", 128, 64, 32, 24, 8, TEXTURE_2D);");
    ASSERT_NE(statement, nullptr);
    const RenderTargetRequestDX9 got = readRenderTargetRequestDX9(statement);
    EXPECT_EQ(got.width, 128);
    EXPECT_EQ(got.height, 64);
    EXPECT_EQ(got.bits, 32);
    EXPECT_EQ(got.depthBits, 24);
    EXPECT_EQ(got.stencilBits, 8);
    EXPECT_TRUE(got.textureFlag);
}

// A request under a name that exists keeps the target's objects when they would be made alike.
TEST_F(RenderTargetRequestTest, ObjectsServeARequestOfTheSameSizeAndFormats) {
    const RenderTargetRequestDX9 made =
        readRenderTargetRequestDX9(parse("", "CREATERENDERTARGET(\"rt\", 64, 32, 32, 24, 0);"));
    const struct {
        const char* statement;
        bool serves;
    } kCases[] = {
        {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 24, 0);", true},
        // Other options and bits that choose the same formats change no object.
        {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 32, 0, TEXTURE_2D);", true},
        {"CREATERENDERTARGET(\"rt\", 64, 64, 32, 24, 0);", false},
        {"CREATERENDERTARGET(\"rt\", 32, 32, 32, 24, 0);", false},
        {"CREATERENDERTARGET(\"rt\", 64, 32, 64, 24, 0);", false},
        {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 24, 8);", false},
        {"CREATERENDERTARGET(\"rt\", 64, 32, 32, 0, 0);", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(
            renderTargetObjectsServeDX9(made, readRenderTargetRequestDX9(parse("", c.statement))),
            c.serves);
    }
}

TEST(DepthStencilFormatDX9, TheWindowAndTheTargetsShareOneTable) {
    // A stencil asked for gets the one format that has it, whatever the depth.
    EXPECT_EQ(depthStencilFormatDX9(0, 8), kFormatD24S8);
    EXPECT_EQ(depthStencilFormatDX9(16, 8), kFormatD24S8);
    EXPECT_EQ(depthStencilFormatDX9(24, 8), kFormatD24S8);
    EXPECT_EQ(depthStencilFormatDX9(32, 8), kFormatD24S8);
    EXPECT_EQ(depthStencilFormatDX9(0, 0), kFormatUnknown);
    EXPECT_EQ(depthStencilFormatDX9(16, 0), kFormatD16);
    EXPECT_EQ(depthStencilFormatDX9(24, 0), kFormatD24X8);
}

// Targets "a" (index 0, 64 x 64), "b" (1, 64 x 64), "broken" (2, no surface) and "big" (3,
// 640 x 480); lookups ignore case.
TargetLookupDX9 findTarget(const char* name, void*) {
    const char* names[] = {"a", "b", "broken", "big"};
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(name, names[i]) == 0)
            return {i, i != 2, i == 3 ? 640 : 64, i == 3 ? 480 : 64};
    return {};
}

// The slots as text: B back buffer, N the back buffer in place of a target that was not made, -
// nothing, a digit the target's index; then "!" when slot 0 was kept on the back buffer.
std::string slotsText(const DrawBufferPlanDX9& plan) {
    std::string text;
    for (const DrawSlotDX9& slot : plan.slots) {
        if (slot.kind == kDrawIntoBackBuffer && slot.notMadeTarget >= 0)
            text += 'N';
        else if (slot.kind == kDrawIntoBackBuffer)
            text += 'B';
        else if (slot.kind == kDrawIntoTarget)
            text += char('0' + slot.target);
        else
            text += '-';
    }
    return text + (plan.slotZeroKeptOnBackBuffer ? "!" : "");
}

struct DrawBufferCase {
    const char* statement;
    const char* wanted;
};

const DrawBufferCase kDrawBufferCases[] = {
    {"DRAWBUFFER(\"\", BACK);", "B---"},
    {"DRAWBUFFER(\"a\", 1);", "0---"},
    {"DRAWBUFFER(\"A\", 1);", "0---"},
    // A missing flag counts as 1.
    {"DRAWBUFFER(\"b\");", "1---"},
    // An unknown name draws into the back buffer.
    {"DRAWBUFFER(\"nowhere\", 1);", "B---"},
    {"DRAWBUFFER(BACK);", "B---"},
    // Slot 0 is never left empty.
    {"DRAWBUFFER(\"a\", 0);", "B---!"},
    {"DRAWBUFFER(0);", "B---!"},
    // A target that could not be made draws into the back buffer, in any slot.
    {"DRAWBUFFER(\"broken\", 1);", "N---"},
    {"DRAWBUFFER(2.5);", "B---!"},
    {"DRAWBUFFERS(\"a\", 1, \"b\", 1);", "01--"},
    {"DRAWBUFFERS(1, 2.5, \"a\", 1);", "B0--"},
    {"DRAWBUFFERS(\"a\", 1, \"b\", 0, \"broken\", 1, \"b\");", "0-N1"},
    {"DRAWBUFFERS(\"a\", 1, 0, \"b\", 1);", "0-1-"},
    // Past the fourth slot nothing more is read.
    {"DRAWBUFFERS(1, 1, 1, 1, \"a\", 1);", "BBBB"},
    {"DRAWBUFFERS(\"a\", 1, \"b\", 1, \"a\", 1, \"b\", 1, \"a\", 1);", "0101"},
    // The script's variables count by their type; expressions by their result.
    {"DRAWBUFFERS(s, 1, i, f, \"a\", 1);", "1B0-"},
    {"DRAWBUFFERS(2 - 2, \"a\" + \"\", 1);", "B0--!"},
};

class DrawBufferPlanDX9Test : public StatementFixture {};

TEST_F(DrawBufferPlanDX9Test, ParametersFillTheSlotsInOrder) {
    for (const DrawBufferCase& c : kDrawBufferCases) {
        SCOPED_TRACE(c.statement);
        CStatement* statement = parse("STRING s; INT i; FLOAT f;\n", c.statement);
        ASSERT_NE(statement, nullptr);
        setvar(parser.get(), "s", "b", 0);
        setvar_int(parser.get(), "i", 7, 0);
        setvar(parser.get(), "f", "1.5", 0);
        EXPECT_EQ(slotsText(planDrawBuffersDX9(statement, findTarget, nullptr)), c.wanted);
    }
}

// The device draws nothing into slots of different sizes: slot 0 then draws alone. The back
// buffer is 640 x 480 here, as "big" is.
struct SlotSizeCase {
    const char* statement;
    int slotCount;
    int otherSize;  // the slot found of another size, or -1
    const char* wanted;
};

const SlotSizeCase kSlotSizeCases[] = {
    {"DRAWBUFFERS(\"a\", 1, \"b\", 1);", 4, -1, "01--"},
    {"DRAWBUFFERS(BACK, \"big\", 1);", 4, -1, "B3--"},
    {"DRAWBUFFERS(BACK, \"a\", 1);", 4, 1, "B---"},
    {"DRAWBUFFERS(\"a\", 1, \"b\", 1, BACK);", 4, 2, "0---"},
    {"DRAWBUFFERS(\"a\", 1, 0, BACK);", 4, 2, "0---"},
    // A slot the device lacks is no draw of its.
    {"DRAWBUFFERS(\"a\", 1, \"b\", 1, BACK);", 2, -1, "01B-"},
    // A target that was not made draws into the back buffer, of the window's size.
    {"DRAWBUFFERS(\"a\", 1, \"broken\", 1);", 4, 1, "0---"},
    {"DRAWBUFFER(\"a\", 1);", 4, -1, "0---"},
};

TEST_F(DrawBufferPlanDX9Test, SlotsOfAnotherSizeThanSlotZerosLeaveItDrawingAlone) {
    for (const SlotSizeCase& c : kSlotSizeCases) {
        SCOPED_TRACE(c.statement);
        CStatement* statement = parse("", c.statement);
        ASSERT_NE(statement, nullptr);
        DrawBufferPlanDX9 plan = planDrawBuffersDX9(statement, findTarget, nullptr);
        EXPECT_EQ(keepSlotZeroAloneForSizesDX9(plan, c.slotCount, 640, 480), c.otherSize);
        EXPECT_EQ(slotsText(plan), c.wanted);
    }
}

}  // namespace
