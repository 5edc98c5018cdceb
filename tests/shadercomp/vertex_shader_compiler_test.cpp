// The vertex shader compiler against recording doubles of GL_EXT_vertex_shader: the bindings of
// the declarations, the constants, the calls each instruction form emits, the scratch block,
// and the exact log lines of broken and hostile texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "shadercomp/vertex_shader_compiler.h"
#include "tests/shadercomp/gl_call_recorder.h"

namespace {

// Ids written by what they stand for: the compiler's symbols by name, the scratch block as
// "pool", "pool+1", "pool+2", the outputs by their enumerant.
std::string nameId(uint32_t id, const void* context) {
    // context is the compiler whose symbols name the ids. With a null context only the output
    // enumerants get names and every other id is written as a number, as the whole-program test
    // expects.
    const VertexShaderCompiler* compiler = static_cast<const VertexShaderCompiler*>(context);
    if (compiler != nullptr) {
        // A linear search over the used entries; the first symbol with the id wins.
        for (int i = 0; i < compiler->symbolCount; ++i)
            if (compiler->symbols[i].id == id)
                return compiler->symbols[i].name;
        // The block comes first, so the symbols generated after it are never taken for it.
        GLuint pool = compiler->scratchPool;
        // GenSymbols ids start at 1000, so a smaller pool means no block was generated and the
        // range is skipped. The block is named over three ids, pool to pool+2, which the MAD with
        // three swizzled sources fills.
        if (pool >= 1000 && id >= pool && id < pool + 3)
            return id == pool ? "pool" : "pool+" + std::to_string(id - pool);
    }
    // The output enumerants are named by the order of their values: 0x879A is position, followed
    // by the two colours.
    static const char* const kOutputs[] = {"GL_OUTPUT_VERTEX_EXT", "GL_OUTPUT_COLOR0_EXT",
                                           "GL_OUTPUT_COLOR1_EXT"};
    // An id in this range indexes the table from its start: 0x879B - 0x879A = 1 gives
    // GL_OUTPUT_COLOR0_EXT.
    if (id >= 0x879A && id <= 0x879C)
        return kOutputs[id - 0x879A];
    // 0x879D plus n is texture coordinate n for n below 8, e.g. 0x87A0 gives TEXTURE_COORD3, as
    // result.texcoord[3] binds.
    if (id >= 0x879D && id < 0x879D + 8)
        return "GL_OUTPUT_TEXTURE_COORD" + std::to_string(id - 0x879D) + "_EXT";
    // Fog stands apart from the other outputs' range.
    if (id == 0x87BD)
        return "GL_OUTPUT_FOG_EXT";
    // Ids that are neither symbols nor outputs fall through to the empty string and are written as
    // numbers.
    return "";
}

class VertexShaderCompilerTest : public GlCallRecorderTest {
protected:
    // Both passes on a compiler object that the test can look into afterwards.
    int compile(const std::string& text) {
        // A new compiler per call replaces the one a test looked into before. A failing pass 1
        // returns -1 without running pass 2, so no BeginVertexShader is recorded, which the error
        // cases check.
        compiler_.reset(new VertexShaderCompiler(text.c_str()));
        if (compiler_->RunPass(1) != 0)
            return -1;
        // Pass 2 emits Begin, the generated symbols, the constants, the instruction calls and End;
        // its result is the compile's result.
        return compiler_->RunPass(2);
    }
    // Names ids through the compiler kept from the last compile, so expected texts use declared
    // names and pool rather than counter values that shift from case to case.
    std::vector<std::string> calls() const { return callTexts(nameId, compiler_.get()); }
    // Only what the instructions emitted: no bindings, generated symbols, begin or end.
    std::vector<std::string> instructionCalls() const {
        std::vector<std::string> texts;
        // Drops every call whose name starts with Bind, plus GenSymbols, SetLocalConstant and the
        // Begin/End pair, leaving only the calls the instructions made, in their order.
        for (const RecordedCall& call : recordedCalls())
            if (call.function.compare(0, 4, "Bind") != 0 && call.function != "GenSymbols" &&
                call.function != "BeginVertexShader" && call.function != "EndVertexShader" &&
                call.function != "SetLocalConstant")
                texts.push_back(callText(call, nameId, compiler_.get()));
        return texts;
    }
    // Null when the name was never declared, so tests assert before reading fields.
    const ShaderSymbol* symbol(const char* name) const { return compiler_->FindSymbol(name); }

    std::unique_ptr<VertexShaderCompiler> compiler_;
};

// One declaration each, its binding call and the symbol's type.
struct BindingCase {
    // The declaration's text, the binding call it must make (with id 1), and the symbol type it
    // must get: vector, scalar or matrix.
    const char* declaration;
    const char* call;
    GLenum dataType;
};

// clang-format off
const BindingCase kBindingCases[] = {
    {"ATTRIB x = vertex.position;",         "BindParameter(GL_CURRENT_VERTEX_EXT) = 1",                  GL_VECTOR_EXT},
    {"ATTRIB x = VERTEX.POSITION;",         "BindParameter(GL_CURRENT_VERTEX_EXT) = 1",                  GL_VECTOR_EXT},
    {"ATTRIB x=vertex.normal;",             "BindParameter(GL_CURRENT_NORMAL) = 1",                      GL_VECTOR_EXT},
    {"ATTRIB x = vertex.color ;",           "BindParameter(GL_CURRENT_COLOR) = 1",                       GL_VECTOR_EXT},
    {"ATTRIB x = vertex.texcoord;",         "BindTextureUnitParameter(GL_TEXTURE0, GL_CURRENT_TEXTURE_COORDS) = 1", GL_VECTOR_EXT},
    {"ATTRIB x = vertex.texcoord[3];",      "BindTextureUnitParameter(GL_TEXTURE3, GL_CURRENT_TEXTURE_COORDS) = 1", GL_VECTOR_EXT},
    {"ATTRIB x = vertex.TexCoord[ 5];",     "BindTextureUnitParameter(GL_TEXTURE5, GL_CURRENT_TEXTURE_COORDS) = 1", GL_VECTOR_EXT},
    {"ATTRIB x = material.ambient;",        "BindMaterialParameter(GL_FRONT, GL_AMBIENT) = 1",           GL_VECTOR_EXT},
    {"ATTRIB x = material.front.diffuse;",  "BindMaterialParameter(GL_FRONT, GL_DIFFUSE) = 1",           GL_VECTOR_EXT},
    {"ATTRIB x = material.back.specular;",  "BindMaterialParameter(GL_BACK, GL_SPECULAR) = 1",           GL_VECTOR_EXT},
    {"ATTRIB x = material.emission;",       "BindMaterialParameter(GL_FRONT, GL_EMISSION) = 1",          GL_VECTOR_EXT},
    {"ATTRIB x = material.back.shininess;", "BindMaterialParameter(GL_BACK, GL_SHININESS) = 1",          GL_SCALAR_EXT},
    {"PARAM x = state.matrix.modelview;",   "BindParameter(GL_MODELVIEW_MATRIX) = 1",                    GL_MATRIX_EXT},
    {"PARAM x = state.matrix.projection;",  "BindParameter(GL_PROJECTION_MATRIX) = 1",                   GL_MATRIX_EXT},
    {"PARAM x = state.matrix.mvp;",         "BindParameter(GL_MVP_MATRIX_EXT) = 1",                      GL_MATRIX_EXT},
    {"PARAM x = STATE.MATRIX.MVP;",         "BindParameter(GL_MVP_MATRIX_EXT) = 1",                      GL_MATRIX_EXT},
    {"PARAM x = state.matrix.texture[1];",  "BindTextureUnitParameter(GL_TEXTURE1, GL_TEXTURE_MATRIX) = 1", GL_MATRIX_EXT},
    {"PARAM x = state.texgen[2].eye.s;",    "BindTexGenParameter(GL_TEXTURE2, GL_S, GL_EYE_PLANE) = 1",  GL_VECTOR_EXT},
    {"PARAM x = state.texgen[1].eye.t;",    "BindTexGenParameter(GL_TEXTURE1, GL_T, GL_EYE_PLANE) = 1",  GL_VECTOR_EXT},
    {"PARAM x = state.texgen.object.r;",    "BindTexGenParameter(GL_TEXTURE0, GL_R, GL_OBJECT_PLANE) = 1", GL_VECTOR_EXT},
    {"PARAM x = state.texgen[7].object.q;", "BindTexGenParameter(GL_TEXTURE7, GL_Q, GL_OBJECT_PLANE) = 1", GL_VECTOR_EXT},
    {"PARAM x = state.fog.color;",          "BindParameter(GL_FOG_COLOR) = 1",                           GL_VECTOR_EXT},
    {"PARAM x = { state.fog.color };",      "BindParameter(GL_FOG_COLOR) = 1",                           GL_VECTOR_EXT},
    {"PARAM x = {state.fog.color} ;",       "BindParameter(GL_FOG_COLOR) = 1",                           GL_VECTOR_EXT},
    {"PARAM x = state.fog.density;",        "BindParameter(GL_FOG_DENSITY) = 1",                         GL_SCALAR_EXT},
    {"PARAM x = state.fog.start;",          "BindParameter(GL_FOG_START) = 1",                           GL_SCALAR_EXT},
    {"PARAM x = state.fog.end;",            "BindParameter(GL_FOG_END) = 1",                             GL_SCALAR_EXT},
    {"PARAM x = state.light[1].position;",  "BindLightParameter(GL_LIGHT1, GL_POSITION) = 1",            GL_VECTOR_EXT},
    {"PARAM x = state.light.ambient;",      "BindLightParameter(GL_LIGHT0, GL_AMBIENT) = 1",             GL_VECTOR_EXT},
    {"PARAM x = state.light[2].diffuse;",   "BindLightParameter(GL_LIGHT2, GL_DIFFUSE) = 1",             GL_VECTOR_EXT},
    {"PARAM x = state.light[3].specular;",  "BindLightParameter(GL_LIGHT3, GL_SPECULAR) = 1",            GL_VECTOR_EXT},
    {"PARAM x = state.light[0].attenuation.constant;",  "BindLightParameter(GL_LIGHT0, GL_CONSTANT_ATTENUATION) = 1",  GL_SCALAR_EXT},
    {"PARAM x = state.light[4].attenuation.linear;",    "BindLightParameter(GL_LIGHT4, GL_LINEAR_ATTENUATION) = 1",    GL_SCALAR_EXT},
    {"PARAM x = state.light[5].attenuation.quadratic;", "BindLightParameter(GL_LIGHT5, GL_QUADRATIC_ATTENUATION) = 1", GL_SCALAR_EXT},
};
// clang-format on

TEST_F(VertexShaderCompilerTest, EachBindingPathMakesItsCallOnceInPassOneAndAReadableSymbol) {
    for (const BindingCase& c : kBindingCases) {
        SCOPED_TRACE(c.declaration);
        recordedCalls().clear();
        // TearDown then SetUp puts the table back and installs the doubles again, restarting the
        // id counters and the log, so each case sees id 1 and an empty log.
        GlCallRecorderTest::TearDown();
        GlCallRecorderTest::SetUp();
        // The cases vary the spelling (upper case, missing spaces, braces around state, a missing
        // index that means unit 0) while the expected call stays fixed.
        ASSERT_EQ(compile(std::string(c.declaration) + "\nEND\n"), 0) << logText();
        // The binding comes before BeginVertexShader, so it is made in pass 1, and pass 2 of a
        // bare declaration makes no other call.
        expectCalls(callTexts(), {c.call, "BeginVertexShader()", "EndVertexShader()"});
        const ShaderSymbol* x = symbol("x");
        ASSERT_NE(x, nullptr);
        // Id 1 because the counters restart at each reset and this is the only binding.
        EXPECT_EQ(x->id, 1u);
        EXPECT_EQ(x->dataType, c.dataType);
        // Access 1 for every bound symbol; outputs get 2 and temporaries 3 in the tests below.
        EXPECT_EQ(x->access, 1u);
        EXPECT_EQ(logText(), "");
    }
}

// The braced values of one PARAM, the GenSymbols call they must make, and the SetLocalConstant
// call with the values padded to four.
struct ConstantCase {
    const char* values;
    const char* generate;
    const char* set;
};

// clang-format off
const ConstantCase kConstantCases[] = {
    {"{0.5}",            "GenSymbols(GL_SCALAR_EXT, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1) = k", "SetLocalConstant(k, GL_FLOAT, {0.5 0 0 0})"},
    {"{1, 2}",           "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1) = k", "SetLocalConstant(k, GL_FLOAT, {1 2 0 0})"},
    {"{-1.25, 0, 0, 1}", "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1) = k", "SetLocalConstant(k, GL_FLOAT, {-1.25 0 0 1})"},
    {"{ - 3 ,4.,# c\n 0.125 }", "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1) = k", "SetLocalConstant(k, GL_FLOAT, {-3 4 0.125 0})"},
};
// clang-format on

TEST_F(VertexShaderCompilerTest, ConstantsAreGeneratedAndSetInPassTwo) {
    // No reset between cases, so the generated ids keep counting; calls() therefore names them k
    // instead of writing numbers.
    for (const ConstantCase& c : kConstantCases) {
        SCOPED_TRACE(c.values);
        recordedCalls().clear();
        // One value gives a scalar and two to four values a vector, padded with zeros: {1, 2} sets
        // {1 2 0 0}. The last case has a spaced minus, a trailing dot and a comment ended by a
        // newline inside the braces.
        ASSERT_EQ(compile(std::string("PARAM k = ") + c.values + ";\nEND"), 0) << logText();
        // Both calls come after BeginVertexShader, so constants are made in pass 2, unlike
        // bindings.
        expectCalls(calls(), {"BeginVertexShader()", c.generate, c.set, "EndVertexShader()"});
        EXPECT_EQ(symbol("k")->access, 1u);
    }
}

TEST_F(VertexShaderCompilerTest, OutputsTakeTheirEnumerantAsIdAndMakeNoCall) {
    // Outputs bind nothing: the symbol's id is the output enumerant itself, so only the Begin and
    // End calls are recorded.
    ASSERT_EQ(compile("OUTPUT p = result.position; OUTPUT c = result.color;\n"
                      "OUTPUT s = result.specular; OUTPUT f = result.fog;\n"
                      "OUTPUT t = result.texcoord; OUTPUT t3 = result.texcoord[3];\nEND"),
              0)
        << logText();
    expectCalls(calls(), {"BeginVertexShader()", "EndVertexShader()"});
    const char* names[] = {"p", "c", "s", "f", "t", "t3"};
    // result.texcoord without an index takes unit 0 (0x879D), and [3] takes 0x879D + 3 = 0x87A0.
    const GLuint ids[] = {0x879A, 0x879B, 0x879C, 0x87BD, 0x879D, 0x87A0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(symbol(names[i]), nullptr);
        EXPECT_EQ(symbol(names[i])->id, ids[i]);
        // Outputs carry access 2, against 1 for bindings.
        EXPECT_EQ(symbol(names[i])->access, 2u);
        EXPECT_EQ(symbol(names[i])->dataType, static_cast<GLenum>(GL_VECTOR_EXT));
    }
}

TEST_F(VertexShaderCompilerTest, TemporariesAreGeneratedInTextOrderAfterTheScratchBlock) {
    // TEMP and TEMPV make vectors and TEMPS scalars. The masked MOV needs one scratch vector,
    // generated first as 1000, so the temporaries take 1001 to 1005 in text order and v1 is 1003.
    ASSERT_EQ(compile("ATTRIB a = vertex.position;\nTEMPS s1, s2;\nTEMP v1;\nTEMPV v2 ,v3 ;\n"
                      "MOV v1.x, a;\nEND"),
              0)
        << logText();
    // The masked MOV writes v1 straight from a, the binding with id 1, through WriteMask, yet the
    // scratch vector is still generated.
    expectCalls(callTexts(),
                {
                    "BindParameter(GL_CURRENT_VERTEX_EXT) = 1",
                    "BeginVertexShader()",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1000",
                    "GenSymbols(GL_SCALAR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1001",
                    "GenSymbols(GL_SCALAR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1002",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1003",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1004",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1005",
                    "WriteMask(1003, 1, T, F, F, F)",
                    "EndVertexShader()",
                });
    // Temporaries carry access 3.
    EXPECT_EQ(symbol("s2")->access, 3u);
    EXPECT_EQ(symbol("s2")->dataType, static_cast<GLenum>(GL_SCALAR_EXT));
    EXPECT_EQ(symbol("v3")->dataType, static_cast<GLenum>(GL_VECTOR_EXT));
}

// Vectors a, b, c (ids 1 to 3), a scalar s (4), a matrix m (5), temporaries r (vector) and t
// (scalar), an output o; the instruction on line 2.
const char kDeclarations[] =
    "ATTRIB a = vertex.position; ATTRIB b = vertex.normal; ATTRIB c = vertex.color; "
    "ATTRIB s = material.shininess; PARAM m = state.matrix.mvp; TEMP r; TEMPS t; "
    "OUTPUT o = result.position;\n";

// One instruction placed after kDeclarations, the calls it must emit named through the compiler,
// and the width of the scratch block.
struct InstructionCase {
    const char* instruction;
    std::vector<std::string> calls;
    int scratch;  // vectors in the block generated at the start of pass 2
};

// clang-format off
const InstructionCase kInstructionCases[] = {
    {"MOV r, a;",                {"ShaderOp1(GL_OP_MOV_EXT, r, a)"}, 0},
    {"mov r,a ;",                {"ShaderOp1(GL_OP_MOV_EXT, r, a)"}, 0},
    {"MOV # to\n r, # from\n a; # done", {"ShaderOp1(GL_OP_MOV_EXT, r, a)"}, 0},
    {"MOV r, s;",                {"ShaderOp1(GL_OP_MOV_EXT, r, s)"}, 0},
    {"MOV r.xy, a;",             {"WriteMask(r, a, T, T, F, F)"}, 1},
    {"MOV r.XzW, a;",            {"WriteMask(r, a, T, F, T, T)"}, 1},
    {"MOV r, a.wzyx;",           {"Swizzle(r, a, W, Z, Y, X)"}, 1},
    {"MOV r, a.-x01-1;",         {"Swizzle(r, a, -X, 0, 1, -1)"}, 1},
    {"MOV r, a.-Y-z-W1;",        {"Swizzle(r, a, -Y, -Z, -W, 1)"}, 1},
    {"MOV r.w, a.xyzz;",         {"Swizzle(pool, a, X, Y, Z, Z)", "WriteMask(r, pool, F, F, F, T)"}, 1},
    {"ADD r.x, a.xxxx, b;",      {"Swizzle(pool, a, X, X, X, X)", "ShaderOp2(GL_OP_ADD_EXT, pool, pool, b)",
                                  "WriteMask(r, pool, T, F, F, F)"}, 1},
    {"ADD r, a, b.yyyy;",        {"Swizzle(pool, b, Y, Y, Y, Y)", "ShaderOp2(GL_OP_ADD_EXT, r, a, pool)"}, 1},
    {"MAD r, a.yyyy, b.zzzz, c;", {"Swizzle(pool, a, Y, Y, Y, Y)", "Swizzle(pool+1, b, Z, Z, Z, Z)",
                                  "ShaderOp3(GL_OP_MADD_EXT, r, pool, pool+1, c)"}, 2},
    {"MAD r.z, a.xyzw, b.xyzw, c.wwww;", {"Swizzle(pool, a, X, Y, Z, W)", "Swizzle(pool+1, b, X, Y, Z, W)",
                                  "Swizzle(pool+2, c, W, W, W, W)", "ShaderOp3(GL_OP_MADD_EXT, pool, pool, pool+1, pool+2)",
                                  "WriteMask(r, pool, F, F, T, F)"}, 3},
    {"MAD r, a, s, b;",          {"ShaderOp3(GL_OP_MADD_EXT, r, a, s, b)"}, 0},
    {"MAD r, a, b, c;",          {"ShaderOp3(GL_OP_MADD_EXT, r, a, b, c)"}, 0},
    {"CLP r, a, b, c;",          {"ShaderOp3(GL_OP_CLAMP_EXT, r, a, b, c)"}, 0},
    {"DP3 t, a, b;",             {"ShaderOp2(GL_OP_DOT3_EXT, t, a, b)"}, 0},
    {"DP4 r, a, b;",             {"ShaderOp2(GL_OP_DOT4_EXT, r, a, b)"}, 0},
    {"MUL r, s, a;",             {"ShaderOp2(GL_OP_MUL_EXT, r, s, a)"}, 0},
    {"SUB t, s, s;",             {"ShaderOp2(GL_OP_SUB_EXT, t, s, s)"}, 0},
    {"NEG t, a;",                {"ShaderOp1(GL_OP_NEGATE_EXT, t, a)"}, 0},
    {"FRC r, a;",                {"ShaderOp1(GL_OP_FRAC_EXT, r, a)"}, 0},
    {"MAX r, a, s;",             {"ShaderOp2(GL_OP_MAX_EXT, r, a, s)"}, 0},
    {"MIN r, a, b;",             {"ShaderOp2(GL_OP_MIN_EXT, r, a, b)"}, 0},
    {"SGE r, a, b;",             {"ShaderOp2(GL_OP_SET_GE_EXT, r, a, b)"}, 0},
    {"SLT t, s, s;",             {"ShaderOp2(GL_OP_SET_LT_EXT, t, s, s)"}, 0},
    {"FLR r, a;",                {"ShaderOp1(GL_OP_FLOOR_EXT, r, a)"}, 0},
    {"RND r, s;",                {"ShaderOp1(GL_OP_ROUND_EXT, r, s)"}, 0},
    {"EX2 t, s;",                {"ShaderOp1(GL_OP_EXP_BASE_2_EXT, t, s)"}, 0},
    {"LG2 t, s;",                {"ShaderOp1(GL_OP_LOG_BASE_2_EXT, t, s)"}, 0},
    {"POW t, s, t;",             {"ShaderOp2(GL_OP_POWER_EXT, t, s, t)"}, 0},
    {"RCP t, s;",                {"ShaderOp1(GL_OP_RECIP_EXT, t, s)"}, 0},
    {"RSQ t, t;",                {"ShaderOp1(GL_OP_RECIP_SQRT_EXT, t, t)"}, 0},
    {"XPD r, a, b;",             {"ShaderOp2(GL_OP_CROSS_PRODUCT_EXT, r, a, b)"}, 0},
    {"MMU o, m, a;",             {"ShaderOp2(GL_OP_MULTIPLY_MATRIX_EXT, o, m, a)"}, 0},
    {"INS r[2], s;",             {"InsertComponent(r, s, 2)"}, 0},
    {"INS r[ 0 ] , t ;",         {"InsertComponent(r, t, 0)"}, 0},
    {"EXT t, a[2];",             {"ExtractComponent(t, a, 2)"}, 0},
    {"EXT r, m[3];",             {"ExtractComponent(r, m, 3)"}, 0},
};
// clang-format on

TEST_F(VertexShaderCompilerTest, EachInstructionFormEmitsItsCallsInPassTwoOnly) {
    // No reset between cases, so ids differ from case to case; the names make the texts
    // comparable.
    for (const InstructionCase& c : kInstructionCases) {
        SCOPED_TRACE(c.instruction);
        recordedCalls().clear();
        // Masked moves write through WriteMask, and swizzled sources are copied into pool vectors
        // first. A masked result of an operation is computed into pool and then masked into the
        // destination: ADD r.x, a.xxxx, b swizzles into pool, adds into pool and masks x into r.
        ASSERT_EQ(compile(std::string(kDeclarations) + c.instruction + "\nEND\n"), 0) << logText();
        expectCalls(instructionCalls(), c.calls);
        // Pass 2 starts with the scratch block, or with the first temporary when none is needed.
        std::vector<std::string> all = calls();
        // The five bindings (a, b, c, s, m) fill indexes 0 to 4, so Begin is at 5 and the first
        // generated symbol at 6.
        ASSERT_GE(all.size(), 7u);
        EXPECT_EQ(all[5], "BeginVertexShader()");
        // MAD r.z with three swizzled sources needs a block of 3 and expects "3) = pool". MOV r, a
        // needs none, so its first GenSymbols is the temporary r with count 1.
        std::string first = c.scratch > 0 ? std::to_string(c.scratch) + ") = pool" : "1) = r";
        EXPECT_EQ(all[6], "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, " + first);
    }
    // No instruction form logs anything.
    EXPECT_EQ(logText(), "");
}

TEST_F(VertexShaderCompilerTest, AWholeProgramCompilesIntoItsCallsInOrder) {
    // CRLF line ends, a leading comment and text after END all occur here; the text after END is
    // never parsed.
    const char* program =
        "# transform and a diffuse term\r\n"
        "ATTRIB pos = vertex.position;\r\n"
        "ATTRIB nrm = vertex.normal;\r\n"
        "PARAM mvp = state.matrix.mvp;\r\n"
        "PARAM light = state.light[0].position;\r\n"
        "PARAM half = {0.5, 0.5, 0.5, 1};\r\n"
        "TEMP r, n\r\n"
        "OUTPUT opos = result.position;\r\n"
        "OUTPUT ocol = result.color;\r\n"
        "MMU opos, mvp, pos;\r\n"
        "DP3 r.x, nrm, light;\r\n"
        "MAD ocol, r.xxxx, half, half.zzzz;\r\n"
        "END\r\n"
        "this text is never read";
    // The public entry keeps no compiler to ask, so the namer gets a null context and ids appear
    // as numbers: bindings 1 to 4, the scratch block 1000 and 1001, the constant half 1002, r 1003
    // and n 1004.
    ASSERT_EQ(CompileVertexShader(program), 0) << logText();
    // DP3 r.x computes into pool 1000 and masks x into r. The MAD then swizzles r and half into
    // the block before reading them, so the block's two vectors serve both instructions in turn.
    expectCalls(callTexts(nameId, nullptr),
                {
                    "BindParameter(GL_CURRENT_VERTEX_EXT) = 1",
                    "BindParameter(GL_CURRENT_NORMAL) = 2",
                    "BindParameter(GL_MVP_MATRIX_EXT) = 3",
                    "BindLightParameter(GL_LIGHT0, GL_POSITION) = 4",
                    "BeginVertexShader()",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 2) = 1000",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1) = 1002",
                    "SetLocalConstant(1002, GL_FLOAT, {0.5 0.5 0.5 1})",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1003",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1004",
                    "ShaderOp2(GL_OP_MULTIPLY_MATRIX_EXT, GL_OUTPUT_VERTEX_EXT, 3, 1)",
                    "ShaderOp2(GL_OP_DOT3_EXT, 1000, 2, 4)",
                    "WriteMask(1003, 1000, T, F, F, F)",
                    "Swizzle(1000, 1003, X, X, X, X)",
                    "Swizzle(1001, 1002, Z, Z, Z, Z)",
                    "ShaderOp3(GL_OP_MADD_EXT, GL_OUTPUT_COLOR0_EXT, 1000, 1002, 1001)",
                    "EndVertexShader()",
                });
    EXPECT_EQ(logText(), "");
}

TEST_F(VertexShaderCompilerTest, NamesCompareWithCaseWhileKeywordsDoNot) {
    // Keywords match in any case (Attrib, Vertex.Position, mov), but pos is not Pos, so the
    // argument lookup fails and its caller logs again, one line per level.
    EXPECT_EQ(compile("Attrib Pos = Vertex.Position; TEMP r; mov r, pos; END"), -1);
    EXPECT_EQ(logText(),
              "compile vertex shader CompileArg: line 1 error: cannot find var\n"
              "compile vertex shader CompileOP: line 1 error: CompileArg failed\n");
}

TEST_F(VertexShaderCompilerTest, TheDevelopmentEntryCompilesTestVsIntoANewShaderObject) {
    // The development entry consults the extension flag, so the flag is set for the call and
    // restored right after it, before the checks.
    int32_t saved = glExtensions.has_GL_EXT_vertex_shader;
    glExtensions.has_GL_EXT_vertex_shader = 1;
    // test.vs is opened by a relative name, so it lands in whatever directory the test runs in.
    FILE* file = fopen("test.vs", "wb");
    ASSERT_NE(file, nullptr);
    fputs("TEMP r; MOV r, r; END", file);
    fclose(file);
    EXPECT_EQ(CompileVertexShaderTestFile(), 0) << logText();
    glExtensions.has_GL_EXT_vertex_shader = saved;
    // The entry first makes and binds a new shader object, id 1, then compiles into it. MOV r, r
    // needs no scratch, so r is the first generated id, 1000.
    expectCalls(callTexts(),
                {
                    "GenVertexShaders(1) = 1",
                    "BindVertexShader(1)",
                    "BeginVertexShader()",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1000",
                    "ShaderOp1(GL_OP_MOV_EXT, 1000, 1000)",
                    "EndVertexShader()",
                });
}

struct ErrorCase {
    std::string text;
    std::string log;  // each line without its "compile vertex shader " prefix
};

// Puts the log prefix before each line and keeps its newline, except that a line that is only "\n"
// stays bare, matching the empty line the PARAM state errors log after their message. "a\n\nb"
// becomes prefix+"a\n", then "\n", then prefix+"b".
std::string withPrefixes(const std::string& lines) {
    std::string result;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        // A last line without a newline runs to the end: end becomes size - 1, so the substring
        // takes through the last character and start then passes the size.
        if (end == std::string::npos)
            end = lines.size() - 1;
        std::string line = lines.substr(start, end - start + 1);
        result += line == "\n" ? line : "compile vertex shader " + line;
        start = end + 1;
    }
    return result;
}

// kDecls is a std::string so that kDecls + "..." concatenates. kLongName has 256 characters, one
// more than the 255 an identifier may have.
const std::string kDecls = kDeclarations;
const std::string kLongName(256, 'n');

// clang-format off
const ErrorCase kErrorCases[] = {
    // The statement loop and the lexer.
    {"",                       "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\n"},
    {"TEMP a;\n\n",            "GetID: line 3 error: this is not first char of identifier\nGetToken: line 3 error: GetID failed\n"},
    {"TEMP a;\r\r\r\n9",       "GetID: line 4 error: this is not first char of identifier\nGetToken: line 4 error: GetID failed\n"},
    {"# only a comment",       "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\n"},
    {"FOO a;\nEND",            "CompileStatement: line 1 error: unknown statement\n"},
    {"vertex;\nEND",           "CompileStatement: line 1 error: unknown statement\n"},
    {"TEMP " + kLongName + ";\nEND", "GetID: line 1 error: identifier too long\nCompileTEMPV: line 1 error: GetID failed\n"},
    {"TEMPS a, b\nEND",        "CompileTEMPS: line 2 error: whatever we got we didnt expect\n"},
    {"TEMP a, ;\nEND",         "GetID: line 1 error: this is not first char of identifier\nCompileTEMPV: line 1 error: GetID failed\n"},
    {"TEMP a b;\nEND",         "CompileStatement: line 1 error: unknown statement\n"},
    // ATTRIB.
    {"ATTRIB x vertex.position;",   "CompileATTRIB: line 1 error: expecting =\n"},
    {"ATTRIB = vertex.position;",   "GetID: line 1 error: this is not first char of identifier\nCompileATTRIB: line 1 error: GetID failed\n"},
    {"ATTRIB x = vertex.position\nEND", "CompileATTRIB: line 2 error: expecting ;\n"},
    {"ATTRIB x = vertex.position;;", "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\n"},
    {"ATTRIB x = vertex.fog;",      "CompileATTRIB: line 1 error: unknown vertex. attrib\n"},
    {"ATTRIB x = vertex;",          "CompileATTRIB: line 1 error: unknown vertex. attrib\n"},
    {"ATTRIB x = vertex.color.front;", "CompileATTRIB: line 1 error: unknown vertex. attrib\n"},
    {"ATTRIB x = material.spot;",   "CompileATTRIB: line 1 error: unknown material. attrib\n"},
    {"ATTRIB x = material.back;",   "CompileATTRIB: line 1 error: unknown material. attrib\n"},
    {"ATTRIB x = state.fog.color;", "CompileATTRIB: line 1 error: unknown attrib\n"},
    {"ATTRIB x = vertex.foo;",      "CompileATTRIB: line 1 error: unknown token\n"},
    {"ATTRIB x = vertex. position;", "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\nCompileATTRIB: line 1 error: unknown token\n"},
    {"ATTRIB x = vertex.#c\nposition;", "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\nCompileATTRIB: line 1 error: unknown token\n"},
    {"ATTRIB x = vertex .position;", "CompileATTRIB: line 1 error: expecting ;\n"},
    {"ATTRIB x = vertex.texcoord[;", "GetInt: line 1 error: expecting digit\nCompileATTRIB: line 1 error: GetInt failed\n"},
    {"ATTRIB x = vertex.texcoord[1;", "CompileATTRIB: line 1 error: expecting ]\n"},
    {"ATTRIB x = vertex.texcoord[1 ];", "CompileATTRIB: line 1 error: expecting ]\n"},
    {"ATTRIB x = vertex.texcoord[99999999999];", "GetInt: line 1 error: number too large\nCompileATTRIB: line 1 error: GetInt failed\n"},
    {"ATTRIB x = vertex.texcoord[", "GetInt: line 1 error: expecting digit\nCompileATTRIB: line 1 error: GetInt failed\n"},
    // PARAM.
    {"PARAM p state.fog.color;",    "CompilePARAM: line 1 error: expecting =\n"},
    {"PARAM p = vertex.position;",  "CompilePARAM: line 1 error: unknown attrib\n"},
    {"PARAM p = state.matrix.fog;", "CompilePARAM: line 1 error: state.matrix. unknown token\n\n"},
    {"PARAM p = state.matrix;",     "CompilePARAM: line 1 error: state.matrix. unknown token\n\n"},
    {"PARAM p = state.texgen[0].light.s;", "CompilePARAM: line 1 error: state.texgen. unknown token\n\n"},
    {"PARAM p = state.texgen[0].eye.position;", "CompilePARAM: line 1 error: state.texgen.*. unknown token\n\n"},
    {"PARAM p = state.fog.light;",  "CompilePARAM: line 1 error: state.fog. unknown token\n\n"},
    {"PARAM p = state.light[0].attenuation.spot;", "CompilePARAM: line 1 error: state.light.attenuation. unknown token\n\n"},
    {"PARAM p = state.light[0].spot;", "CompilePARAM: line 1 error: state.light. unknown token\n\n"},
    {"PARAM p = state.light[0].direction;", "CompilePARAM: line 1 error: state.light. unknown token\n\n"},
    {"PARAM p = state.vertex;",     "CompilePARAM: line 1 error: state. unknown token\n\n"},
    {"PARAM p = state;",            "CompilePARAM: line 1 error: state. unknown token\n\n"},
    {"PARAM p = {1 2};",            "CompilePARAM: line 1 error: expected ,\n"},
    {"PARAM p = {1, x};",           "CompilePARAM: line 1 error: GetFloat failed\n"},
    {"PARAM p = {1, 2, 3, 4, 5};",  "CompilePARAM: line 1 error: expected }\n"},
    {"PARAM p = {1, 2};\nEND",      ""},
    {"PARAM p = {1, 2}\nEND",       "CompilePARAM: line 2 error: expecting ;\n"},
    {"PARAM p = { state.fog.color ;", "CompilePARAM: line 1 error: expecting }\n"},
    {"PARAM p = {",                 "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\nCompilePARAM: line 1 error: unknown token\n"},
    {"PARAM p = {-",                "GetID: line 1 error: this is not first char of identifier\nGetToken: line 1 error: GetID failed\nCompilePARAM: line 1 error: unknown token\n"},
    {"PARAM p = state.fog.color.s.t.r.q.eye.object.mvp.fog;", "CompilePARAM: line 1 error: expecting ;\n"},
    // OUTPUT.
    {"OUTPUT o = vertex.position;", "CompileOUTPUT: line 1 error: unexpected token\n"},
    {"OUTPUT o = foo.position;",    "CompileOUTPUT: line 1 error: unknown token\n"},
    {"OUTPUT o = result,position;", "CompileOUTPUT: line 1 error: expecting .\n"},
    {"OUTPUT o = result.normal;",   "CompileOUTPUT: line 1 error: unknown result. attrib\n"},
    {"OUTPUT o = result.texcoord[x];", "GetInt: line 1 error: expecting digit\nCompileOUTPUT: line 1 error: GetInt failed\n"},
    {"OUTPUT o = result.texcoord[1;", "CompileOUTPUT: line 1 error: expecting ]\n"},
    {"OUTPUT o = result.color",     "CompileOUTPUT: line 1 error: expecting ;\n"},
    // Instructions, on line 2 after the declarations.
    {kDecls + "DP3 r, s, a;",      "CompileOP: line 2 error: argcheck failed\n"},
    {kDecls + "DP3 t, a, b, c;",   "CompileOP: line 2 error: expected ;\n"},
    {kDecls + "MMU r, a, m;",      "CompileOP: line 2 error: argcheck failed\n"},
    {kDecls + "EX2 r, s;",         "CompileOP: line 2 error: argcheck failed\n"},
    {kDecls + "MOV r.yx, a;",      "CompileOP: line 2 error: expected ,\n"},
    {kDecls + "MOV r a;",          "CompileOP: line 2 error: expected ,\n"},
    {kDecls + "MOV r, a\nEND",     "CompileOP: line 3 error: expected ;\n"},
    {kDecls + "MOV r, a.xyz;",     "CompileSwizzle: line 2 error: bad swizzle\nCompileArg: line 2 error: CompileSwizzle failed\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, a.-0xyz;",   "CompileSwizzle: line 2 error: bad swizzle\nCompileArg: line 2 error: CompileSwizzle failed\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, a.xy",       "CompileSwizzle: line 2 error: bad swizzle\nCompileArg: line 2 error: CompileSwizzle failed\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, a.xy-",      "CompileSwizzle: line 2 error: bad swizzle\nCompileArg: line 2 error: CompileSwizzle failed\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, s.xxxx;",    "CompileArg: line 2 error: cannot swizzle scalar or matrix\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, m.xxxx;",    "CompileArg: line 2 error: cannot swizzle scalar or matrix\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, o;",         "CompileArg: line 2 error: cannot read var\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, q;",         "CompileArg: line 2 error: cannot find var\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV r, 1;",         "GetID: line 2 error: this is not first char of identifier\nCompileArg: line 2 error: GetID failed\nCompileOP: line 2 error: CompileArg failed\n"},
    {kDecls + "MOV a, b;",         "CompileRes: line 2 error: cannot write to var\nCompileOP: line 2 error: CompileRes failed\n"},
    {kDecls + "MOV q, b;",         "CompileRes: line 2 error: cannot find var\nCompileOP: line 2 error: CompileRes failed\n"},
    {kDecls + "MOV t.x, s;",       "CompileRes: line 2 error: cannot do mask on scalar\nCompileOP: line 2 error: CompileRes failed\n"},
    {kDecls + "MOV r., a;",        "CompileRes: line 2 error: broken mask\nCompileOP: line 2 error: CompileRes failed\n"},
    {kDecls + "MOV",               "GetID: line 2 error: this is not first char of identifier\nCompileRes: line 2 error: GetID failed\nCompileOP: line 2 error: CompileRes failed\n"},
    {kDecls + "INS r[4], s;",      "CompileINS: line 2 error: index should be in [0..3]\n"},
    {kDecls + "INS r[-1], s;",     "CompileINS: line 2 error: index should be in [0..3]\n"},
    {kDecls + "INS r [0], s;",     "CompileINS: line 2 error: expected [\n"},
    {kDecls + "INS r[0, s;",       "CompileINS: line 2 error: expected ]\n"},
    {kDecls + "INS r[0] s;",       "CompileINS: line 2 error: expected ,\n"},
    {kDecls + "INS r[0], s",       "CompileINS: line 2 error: expected ;\n"},
    {kDecls + "INS t[0], s;",      "CompileINS: line 2 error: dest cannot be scalar\n"},
    {kDecls + "INS a[0], s;",      "CompileINS: line 2 error: cannot write to dst\n"},
    {kDecls + "INS q[0], s;",      "CompileINS: line 2 error: cannot find dst\n"},
    {kDecls + "INS r[0], q;",      "CompileINS: line 2 error: cannot find src\n"},
    {kDecls + "INS r[0], o;",      "CompileINS: line 2 error: cannot read src\n"},
    {kDecls + "INS r[0], a;",      "CompileINS: line 2 error: type check failed\n"},
    {kDecls + "INS r[y], s;",      "GetInt: line 2 error: expecting digit\nCompileINS: line 2 error: GetInt failed\n"},
    {kDecls + "INS ;",             "GetID: line 2 error: this is not first char of identifier\nCompileINS: line 2 error: GetID failed\n"},
    {kDecls + "EXT m, a[0];",      "CompileEXT: line 2 error: dest cannot be matrix\n"},
    {kDecls + "EXT a, b[0];",      "CompileEXT: line 2 error: cannot write to dst\n"},
    {kDecls + "EXT q, b[0];",      "CompileEXT: line 2 error: cannot find dst\n"},
    {kDecls + "EXT t, a [0];",     "CompileEXT: line 2 error: expected [\n"},
    {kDecls + "EXT t a[0];",       "CompileEXT: line 2 error: expected ,\n"},
    {kDecls + "EXT t, q[0];",      "CompileEXT: line 2 error: cannot find src\n"},
    {kDecls + "EXT t, o[0];",      "CompileEXT: line 2 error: cannot read src\n"},
    {kDecls + "EXT t, a[9];",      "CompileEXT: line 2 error: index should be in [0..3]\n"},
    {kDecls + "EXT t, a[1;",       "CompileEXT: line 2 error: expected ]\n"},
    {kDecls + "EXT t, a[1]",       "CompileEXT: line 2 error: expected ;\n"},
    {kDecls + "EXT t, s[1];",      "CompileEXT: line 2 error: type check failed\n"},
    {kDecls + "EXT r, a[1];",      "CompileEXT: line 2 error: type check failed\n"},
};
// clang-format on

// A case with a log fails in pass 1 with exactly those lines; one without compiles silently.
class VertexShaderErrorTest : public VertexShaderCompilerTest {
protected:
    // Takes any table of ErrorCase by reference, whatever its length.
    template <size_t count>
    void expectErrorCases(const ErrorCase (&cases)[count]);
};

template <size_t count>
void VertexShaderErrorTest::expectErrorCases(const ErrorCase (&cases)[count]) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A reset per case, so logText holds only this case's lines and the id counters restart.
        GlCallRecorderTest::TearDown();
        GlCallRecorderTest::SetUp();
        // The public entry runs both passes on its own compiler, so nothing is kept to inspect;
        // only the result, the log and the records are checked.
        int result = CompileVertexShader(c.text.c_str());
        // An empty log stands for a text that must compile: result 0 and nothing logged.
        if (c.log.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(logText(), "");
            continue;
        }
        // A failure returns -1 and logs its chain innermost first, e.g. GetID before GetToken,
        // each line with the prefix that withPrefixes restores.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(logText(), withPrefixes(c.log));
        // Pass 2 never began.
        for (const RecordedCall& call : recordedCalls())
            EXPECT_NE(call.function, "BeginVertexShader");
    }
}

TEST_F(VertexShaderErrorTest, BrokenTextsLogTheirChainOfLinesAndFailInPassOne) {
    expectErrorCases(kErrorCases);
}

// A second declaration of a name would rebind or retype it under the instructions that read
// it: every declaration kind refuses a name taken by any declaration before, on the line of the
// second one, naming the line of the first. Names differing in case are different names.
// clang-format off
const ErrorCase kRedeclarationCases[] = {
    {"TEMP a, a;\nEND",                                     "CompileTEMPV: line 1 error: a already declared on line 1\n"},
    {"TEMPV a;\nTEMP a;\nEND",                              "CompileTEMPV: line 2 error: a already declared on line 1\n"},
    {"TEMP a,\n  b,\n  a;\nEND",                            "CompileTEMPV: line 3 error: a already declared on line 1\n"},
    {"TEMPS s, t, s;\nEND",                                 "CompileTEMPS: line 1 error: s already declared on line 1\n"},
    {"TEMP v;\n\nTEMPS w, v;\nEND",                         "CompileTEMPS: line 3 error: v already declared on line 1\n"},
    {"ATTRIB p = vertex.position;\nATTRIB p = vertex.normal;\nEND", "CompileATTRIB: line 2 error: p already declared on line 1\n"},
    {"TEMP p;\nATTRIB p = material.shininess;\nEND",        "CompileATTRIB: line 2 error: p already declared on line 1\n"},
    {"PARAM c = {1};\nPARAM c = {2, 3};\nEND",               "CompilePARAM: line 2 error: c already declared on line 1\n"},
    {"PARAM m = state.matrix.mvp;\nPARAM m = { state.fog.color };\nEND", "CompilePARAM: line 2 error: m already declared on line 1\n"},
    {"ATTRIB n = vertex.normal;\nPARAM n = state.fog.density;\nEND", "CompilePARAM: line 2 error: n already declared on line 1\n"},
    {"OUTPUT o = result.position;\nOUTPUT o = result.color;\nEND", "CompileOUTPUT: line 2 error: o already declared on line 1\n"},
    {"PARAM o = {1, 2};\n# note\nOUTPUT o = result.texcoord[1];\nEND", "CompileOUTPUT: line 3 error: o already declared on line 1\n"},
    {"OUTPUT o = result.color;\nTEMP r, o;\nEND",           "CompileTEMPV: line 2 error: o already declared on line 1\n"},
    // Declared once each: compiles as before.
    {"TEMP a; TEMP A; TEMPS b; ATTRIB B = vertex.color; PARAM c = {1}; OUTPUT C = result.color;\nMOV A, B;\nEND", ""},
};
// clang-format on

TEST_F(VertexShaderErrorTest, ANameDeclaredTwiceIsRefusedWithItsNameAndFirstLine) {
    expectErrorCases(kRedeclarationCases);
}

TEST_F(VertexShaderCompilerTest, ARefusedAttribMakesNoSecondBinding) {
    EXPECT_EQ(compile("ATTRIB p = vertex.position;\nATTRIB p = vertex.normal;\nEND"), -1);
    expectCalls(callTexts(), {"BindParameter(GL_CURRENT_VERTEX_EXT) = 1"});
    const ShaderSymbol* p = symbol("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, 1u);
    EXPECT_EQ(p->line, 1);
}

TEST_F(VertexShaderCompilerTest, AnIdentifierOf255CharactersIsAccepted) {
    // 255 characters fit; 256 (kLongName in the error table) logs "identifier too long".
    std::string name(255, 'n');
    EXPECT_EQ(
        CompileVertexShader(("TEMP " + name + "; MOV " + name + ", " + name + "; END").c_str()), 0)
        << logText();
}

TEST_F(VertexShaderCompilerTest, TheTableHoldsAtMost256NamesAndRefusesTheNextOne) {
    std::string text = "TEMP ";
    // The names v0 to v255 fill the table's 256 entries exactly.
    for (int i = 0; i < 256; ++i) text += (i > 0 ? ", v" : "v") + std::to_string(i);
    text += ";\n";
    EXPECT_EQ(CompileVertexShader((text + "END").c_str()), 0) << logText();
    EXPECT_EQ(CompileVertexShader((text + "TEMPS extra;\nEND").c_str()), -1);
    EXPECT_EQ(logText(),
              "compile vertex shader AddSymbol: line 2 error: too many symbols\n"
              "compile vertex shader CompileTEMPS: line 2 error: AddSymbol failed\n");
}

TEST_F(VertexShaderCompilerTest, ScratchBlockIsTheWidestInstructionsNeedOrNone) {
    // MOV r.x needs one scratch vector, the MAD with three swizzled sources needs 3 and the ADD
    // with one swizzled source needs 1, so the single block is 3 wide: the widest need, not the
    // sum.
    ASSERT_EQ(compile(std::string(kDeclarations) +
                      "MOV r.x, a;\nMAD r, a.xxxx, b.yyyy, c.zzzz;\nADD r, a.xxxx, b;\nEND"),
              0)
        << logText();
    // Index 6 follows the five bindings and Begin.
    EXPECT_EQ(calls()[6], "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 3) = pool");
    recordedCalls().clear();
    // Neither an unmasked MOV nor an unswizzled ADD needs scratch, so every GenSymbols (only the
    // temporaries r and t) has count 1 in args[3], the fourth argument.
    ASSERT_EQ(compile(std::string(kDeclarations) + "MOV r, a;\nADD r, a, b;\nEND"), 0);
    for (const RecordedCall& call : recordedCalls()) {
        if (call.function == "GenSymbols") {
            EXPECT_EQ(call.args[3].value, 1u) << callText(call);
        }
    }
}

TEST_F(VertexShaderCompilerTest, AFailureInPassTwoKeepsTheEarlierCallsAndStillEnds) {
    // Only pass 2 can fail when pass 1 did not; make the second pass see another text.
    VertexShaderCompiler compiler("TEMP r; MOV r, r; END");
    // Pass 1 of the valid text fills the symbol table with the declarations.
    ASSERT_EQ(compiler.RunPass(1), 0);
    // The broken text adds an instruction reading the undeclared q. Copying the symbols over lets
    // its pass 2 run as if its own pass 1 had succeeded.
    VertexShaderCompiler broken("TEMP r; MOV r, r; MOV r, q; END");
    broken.symbolCount = compiler.symbolCount;
    for (int i = 0; i < compiler.symbolCount; ++i) broken.symbols[i] = compiler.symbols[i];
    // Pass 2 returns -1 at the MOV reading q. The calls already emitted stay, and EndVertexShader
    // still follows.
    EXPECT_EQ(broken.RunPass(2), -1);
    expectCalls(callTexts(),
                {
                    "BeginVertexShader()",
                    "GenSymbols(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1) = 1000",
                    "ShaderOp1(GL_OP_MOV_EXT, 1000, 1000)",
                    "EndVertexShader()",
                });
    // A pass-2 failure logs the same chain of lines as a pass-1 failure on an unknown name.
    EXPECT_EQ(logText(),
              "compile vertex shader CompileArg: line 1 error: cannot find var\n"
              "compile vertex shader CompileOP: line 1 error: CompileArg failed\n");
}

TEST_F(VertexShaderCompilerTest, KeywordTableHoldsTheIdsInOrder) {
    // Ids are positions in kVsKeywordTable counted from 1. Lookup ignores case ("Q", "END",
    // "mmu"), and 0 means no keyword: "vertices" is not taken for "vertex".
    EXPECT_EQ(vsKeywordId("vertex"), 1);
    EXPECT_EQ(vsKeywordId("Q"), 37);
    EXPECT_EQ(vsKeywordId("attrib"), 38);
    EXPECT_EQ(vsKeywordId("END"), 44);
    EXPECT_EQ(vsKeywordId("back"), 46);
    EXPECT_EQ(vsKeywordId("ext"), 48);
    EXPECT_EQ(vsKeywordId("neg"), 49);
    EXPECT_EQ(vsKeywordId("mmu"), 71);
    EXPECT_EQ(vsKeywordId("vertices"), 0);
    // Every entry maps back to its own position, so no earlier entry that is equal in any case
    // hides a later one.
    for (int id = 1; id <= kVsKeywordCount; ++id)
        EXPECT_EQ(vsKeywordId(kVsKeywordTable[id - 1]), id) << kVsKeywordTable[id - 1];
}

}  // namespace

namespace {

// Every cut of a program, and the program with each byte replaced by a hostile one: each gives
// a result and its log lines and never reads past the text (the sanitizer build watches).
TEST_F(VertexShaderCompilerTest, CutAndDamagedProgramsFailCleanly) {
    // The program mixes every statement kind, a swizzle with signs and constants, a comment, an
    // INS, an EXT and a TEMPV list, so the cuts and damage land in many different constructs.
    const std::string program = std::string(kDeclarations) +
                                "PARAM k = {1.5, -2, 0.25};\nPARAM f = { state.fog.color };\n"
                                "MAD r.xz, a.-x01-1, k, c.wzyx; # note\nINS r[1], s;\n"
                                "EXT r, m[3];\nTEMPV u, w\nMOV o, r;\nEND";
    // The whole text compiles, so any failure below comes from the cut or the damage.
    ASSERT_EQ(CompileVertexShader(program.c_str()), 0) << logText();
    // Every proper prefix, from the empty text to all but the last character, must fail, since
    // none of them reaches the closing END.
    for (size_t length = 0; length < program.size(); ++length) {
        std::string cut = program.substr(0, length);
        EXPECT_EQ(CompileVertexShader(cut.c_str()), -1) << cut;
    }
    // Bytes that start comments, indices, signs, swizzles and braces, plus a carriage return, two
    // high bytes and a digit.
    const char hostile[] = {'\r', '#', '[', '-', '.', '{', '\x80', '\xff', '9'};
    // Every third position, each with every hostile byte: about 9 × size / 3 compiles.
    for (size_t at = 0; at < program.size(); at += 3) {
        for (char byte : hostile) {
            std::string damaged = program;
            damaged[at] = byte;
            int result = CompileVertexShader(damaged.c_str());
            // Only the form of the result is checked. A replacement may still leave a valid
            // program, e.g. inside the comment, so 0 is allowed as well as -1.
            EXPECT_TRUE(result == 0 || result == -1) << damaged;
        }
    }
}

}  // namespace
