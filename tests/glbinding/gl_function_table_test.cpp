// The table of entry points as data: its groups, their order and the stub in every slot.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/glbinding/gl_test_fixture.h"

namespace {

using GlFunctionTableTest = GlBindingTest;

// The indices of one group's slots, in table order, so that callers can check both the group's
// size and the order within it.
std::vector<int> slotsOf(GlSlotGroup group) {
    std::vector<int> indices;
    for (int i = 0; i < kGlSlotCount; ++i) {
        if (kGlSlots[i].group == group)
            indices.push_back(i);
    }
    return indices;
}

// The slots form five runs in this order and size, 776 in all. The three names pin where runs
// start: WGL at 0, GDI at 11 and the extensions-string slot at 16, so the core run starts at 17.
TEST_F(GlFunctionTableTest, GroupsStandInBindingOrder) {
    const std::vector<std::pair<GlSlotGroup, int>> expected = {
        {GlSlotGroup::Wgl, 11},   {GlSlotGroup::Gdi, 5},         {GlSlotGroup::ExtensionsString, 1},
        {GlSlotGroup::Core, 336}, {GlSlotGroup::Extension, 423},
    };
    int index = 0;
    for (const auto& [group, count] : expected) {
        for (int i = 0; i < count; ++i, ++index) {
            ASSERT_EQ(kGlSlots[index].group, group)
                << "slot " << index << " " << kGlSlots[index].name;
        }
    }
    EXPECT_EQ(index, kGlSlotCount);
    EXPECT_STREQ(kGlSlots[0].name, "wglGetProcAddress");
    EXPECT_STREQ(kGlSlots[11].name, "SwapBuffers");
    EXPECT_STREQ(kGlSlots[16].name, "wglGetExtensionsStringARB");
}

// Each name must compare strictly below the next, so the core run also has no duplicates; strcmp
// compares bytes, so upper-case letters sort before lower-case ones.
TEST_F(GlFunctionTableTest, OpenGl11FunctionsAreInAlphabeticalOrder) {
    std::vector<int> core = slotsOf(GlSlotGroup::Core);
    ASSERT_EQ(core.size(), 336u);
    EXPECT_STREQ(kGlSlots[core.front()].name, "glAccum");
    EXPECT_STREQ(kGlSlots[core.back()].name, "glViewport");
    for (size_t i = 1; i < core.size(); ++i) {
        EXPECT_LT(std::strcmp(kGlSlots[core[i - 1]].name, kGlSlots[core[i]].name), 0)
            << kGlSlots[core[i - 1]].name << " before " << kGlSlots[core[i]].name;
    }
}

// A new entry starts whenever the extension changes, so an extension whose slots were split into
// two runs would appear twice and fail the comparison.
TEST_F(GlFunctionTableTest, ExtensionEntryPointsAreGroupedByExtension) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"GL_ARB_multitexture", 34},
        {"GL_ARB_point_parameters", 2},
        {"GL_ARB_vertex_blend", 10},
        {"GL_ARB_vertex_program", 62},
        {"GL_ARB_transpose_matrix", 4},
        {"GL_ARB_vertex_buffer_object", 11},
        {"GL_EXT_texture3D", 1},
        {"GL_EXT_fog_coord", 5},
        {"GL_EXT_secondary_color", 17},
        {"GL_EXT_compiled_vertex_array", 2},
        {"GL_EXT_draw_range_elements", 1},
        {"GL_EXT_point_parameters", 2},
        {"GL_EXT_vertex_weighting", 3},
        {"GL_EXT_vertex_shader", 42},
        {"GL_EXT_blend_func_separate", 1},
        {"GL_ZEX_vertex_array_object", 13},
        {"GL_ZEX_map_object_buffer", 2},
        {"GL_ZEX_fragment_shader", 14},
        {"GL_ZEX_element_array", 3},
        {"GL_ZEX_separate_stencil", 2},
        {"GL_ZEX_vertex_streams", 37},
        {"GL_ZEX_pn_triangles", 2},
        {"GL_ZEX_draw_buffers", 1},
        {"GL_ZEX_uber_buffers", 40},
        {"GL_NV_vertex_program", 64},
        {"GL_NV_register_combiners", 13},
        {"GL_NV_register_combiners2", 2},
        {"GL_NV_vertex_array_range", 4},
        {"GL_NV_fragment_program", 6},
        {"GL_NV_fence", 7},
        {"WGL_3DFX_gamma_control", 2},
        {"WGL_ARB_pixel_format", 3},
        {"WGL_ARB_pbuffer", 5},
        {"WGL_ARB_multisample", 1},
        {"WGL_ARB_render_texture", 3},
        {"WGL_ARB_make_current_read", 2},
    };
    std::vector<std::pair<std::string, int>> actual;
    for (int index : slotsOf(GlSlotGroup::Extension)) {
        if (actual.empty() || actual.back().first != kGlSlots[index].extension) {
            actual.push_back({kGlSlots[index].extension, 0});
        }
        ++actual.back().second;
    }
    EXPECT_EQ(actual, expected);
}

// Slot names must be unique across all groups, because findGlSlot returns a single index for a
// name.
TEST_F(GlFunctionTableTest, EveryNameIsLookedUpAsWritten) {
    std::set<std::string> names;
    for (const GlSlotInfo& slot : kGlSlots) {
        EXPECT_TRUE(names.insert(slot.name).second) << "two slots named " << slot.name;
    }
    // The two lower-case names of the uber-buffer extension are looked up so.
    EXPECT_GE(findGlSlot("glgetMemImageZEX"), 0);
    EXPECT_GE(findGlSlot("glgetMemSubImage3DZEX"), 0);
    EXPECT_EQ(findGlSlot("glGetMemImageZEX"), -1);
    // Entry points of one extension stand in the order of its published specification.
    EXPECT_EQ(findGlSlot("glIsProgramARB"), findGlSlot("glGetVertexAttribPointervARB") + 1);
    EXPECT_EQ(findGlSlot("glProgramStringARB"), findGlSlot("glDisableVertexAttribArrayARB") + 1);
    // Plus two: one other slot lies between these two entry points.
    EXPECT_EQ(findGlSlot("wglAllocateMemoryNV"), findGlSlot("glVertexArrayRangeNV") + 2);
}

// With no library loaded (hGLDLL null), every one of the kGlSlotCount slots holds the stub.
TEST_F(GlFunctionTableTest, EverySlotStartsAsTheStub) {
    ASSERT_EQ(hGLDLL, nullptr);
    for (int i = 0; i < kGlSlotCount; ++i) {
        EXPECT_TRUE(isDead(glSlot(i))) << kGlSlots[i].name;
    }
}

// The five calls have different signatures yet all reach the same stub, which writes one line for
// each call and answers zero or null.
TEST_F(GlFunctionTableTest, TheStubReportsTheCallAndAnswersZero) {
    gl.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl.glGetString(GL_RENDERER), nullptr);
    EXPECT_EQ(gl.wglGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_EQ(gl.wglCreateContext(nullptr), nullptr);
    EXPECT_EQ(gl.ChoosePixelFormat(nullptr, nullptr), 0);
    const std::string line = "GL function called after deintialization\n";
    EXPECT_EQ(debugLines(), std::vector<std::string>(5, line));
}

// setGlSlot writes through the index findGlSlot returns, and the member of gl with that standard
// name reads back the same pointer. SetUpTestSuite's address serves only as a marker that differs
// from the stub; an unknown name gives -1.
TEST_F(GlFunctionTableTest, SlotsAreReachedByTheirStandardNames) {
    int index = findGlSlot("glBindProgramARB");
    ASSERT_GE(index, 0);
    auto marker = asGenericFunction(&GlFunctionTableTest::SetUpTestSuite);
    setGlSlot(index, marker);
    EXPECT_EQ(asGenericFunction(gl.glBindProgramARB), marker);
    EXPECT_EQ(findGlSlot("glNoSuchFunction"), -1);
}

}  // namespace
