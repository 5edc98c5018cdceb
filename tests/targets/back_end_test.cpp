/*
 * Checks that CBackEnd starts at 640 by 480 with 16-bit colour and depth, no stencil, one buffer
 * and zeroed frame counters. It also checks that each of four setters copies a statement's single
 * integer parameter into its matching field. A bare CCommandTarget must send the operations it
 * leaves unimplemented to its Unsupported hook and give empty answers, while the definition
 * markers and the getters answer without the hook.
 */
#include "targets/back_end.h"

#include <gtest/gtest.h>

#include "foundation/picture.h"
#include "script/records.h"

namespace {

TEST(BackEndTest, RequestsStartAtTheirDefaultsAndTakeTheScriptsValues) {
    CBackEnd backEnd;
    EXPECT_EQ(backEnd.GetWidth(), 640);
    EXPECT_EQ(backEnd.GetHeight(), 480);
    EXPECT_EQ(backEnd.colorDepth, 16);
    EXPECT_EQ(backEnd.zBufferDepth, 16);
    EXPECT_EQ(backEnd.stencilDepth, 0);
    EXPECT_EQ(backEnd.bufferCount, 1);
    // GetFrameStats hands out the address of the back end's own frameStats member, so the zero
    // counters checked next are the ones it reports.
    ASSERT_EQ(backEnd.GetFrameStats(), &backEnd.frameStats);
    EXPECT_EQ(backEnd.frameStats.triangles, 0u);
    EXPECT_EQ(backEnd.frameStats.vertices, 0u);

    // Each case pairs a setter with the field it writes, so one loop covers all four; e.g. Buffers
    // given 3 must leave bufferCount at 3.
    struct Case {
        void (CBackEnd::*operation)(CStatement*);
        int CBackEnd::*field;
        int value;
    };
    const Case cases[] = {
        {&CBackEnd::ColorDepth, &CBackEnd::colorDepth, 32},
        {&CBackEnd::ZBufferDepth, &CBackEnd::zBufferDepth, 24},
        {&CBackEnd::StencilDepth, &CBackEnd::stencilDepth, 8},
        {&CBackEnd::Buffers, &CBackEnd::bufferCount, 3},
    };
    for (const Case& c : cases) {
        CStatement statement(0);
        statement.firstParam = new CParam(c.value);
        statement.paramCount = 1;
        (backEnd.*c.operation)(&statement);
        EXPECT_EQ(backEnd.*c.field, c.value);
    }
}

// Every operation a target leaves alone ends in the hook, and the answers are empty.
TEST(CommandTargetTest, UnimplementedOperationsOnlyReachTheHook) {
    // Only the hook is overridden, so every call that falls through to the base's default body
    // raises hooks.
    struct Counting : CCommandTarget {
        int hooks = 0;
        void Unsupported() override { ++hooks; }
    } target;
    CStatement statement(0);
    target.Clear(&statement);
    target.TexSize(&statement);
    target.OpenWindow(&statement, 1);
    target.BeginRenderToObject("o", 1);
    EXPECT_EQ(target.CaptureImage(), nullptr);
    EXPECT_EQ(target.Key(), 0);
    // The six calls above together must raise the hook exactly six times.
    EXPECT_EQ(target.hooks, 6);
    target.BeginDefinition();
    target.EndDefinition();
    EXPECT_EQ(target.GetWidth(), 0);
    EXPECT_EQ(target.GetHeight(), 0);
    EXPECT_EQ(target.GetFrameStats(), nullptr);
    EXPECT_EQ(target.GetWindowHandle(), nullptr);
    // The count must stay at six, because the definition markers and the getters answer without
    // reaching the hook.
    EXPECT_EQ(target.hooks, 6);
}

}  // namespace
