#include "tests/shadercomp/gl_call_recorder.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug_log.h"

namespace {

uint32_t nextBinding = 1;
uint32_t nextSymbol = 1000;
uint32_t nextFragmentShader = 1;

RecordedArg arg(ArgKind kind, uint32_t value) {
    return {kind, value, {}};
}

RecordedArg floats(const void* pointer) {
    RecordedArg a = {ArgKind::Floats, 0, {}};
    memcpy(a.floats, pointer, sizeof a.floats);
    return a;
}

void record(const char* function, std::vector<RecordedArg> args) {
    recordedCalls().push_back({function, std::move(args), false, 0});
}

GLuint recordReturning(const char* function, std::vector<RecordedArg> args, uint32_t result) {
    recordedCalls().push_back({function, std::move(args), true, result});
    return result;
}

GLuint binding(const char* function, std::vector<RecordedArg> args) {
    return recordReturning(function, std::move(args), nextBinding++);
}

// The doubles: GL_EXT_vertex_shader.
constexpr ArgKind I = ArgKind::Id, E = ArgKind::Enum, N = ArgKind::Number, S = ArgKind::Swizzle,
                  B = ArgKind::Boolean;

void APIENTRY beginVertexShader() {
    record("BeginVertexShader", {});
}
void APIENTRY endVertexShader() {
    record("EndVertexShader", {});
}
GLuint APIENTRY genSymbols(GLenum type, GLenum storage, GLenum range, GLuint components) {
    GLuint first = nextSymbol;
    nextSymbol += components;
    return recordReturning(
        "GenSymbols", {arg(E, type), arg(E, storage), arg(E, range), arg(N, components)}, first);
}
void APIENTRY setLocalConstant(GLuint id, GLenum type, const void* address) {
    record("SetLocalConstant", {arg(I, id), arg(E, type), floats(address)});
}
GLuint APIENTRY bindParameter(GLenum value) {
    return binding("BindParameter", {arg(E, value)});
}
GLuint APIENTRY bindTextureUnitParameter(GLenum unit, GLenum value) {
    return binding("BindTextureUnitParameter", {arg(E, unit), arg(E, value)});
}
GLuint APIENTRY bindMaterialParameter(GLenum face, GLenum value) {
    return binding("BindMaterialParameter", {arg(E, face), arg(E, value)});
}
GLuint APIENTRY bindTexGenParameter(GLenum unit, GLenum coord, GLenum value) {
    return binding("BindTexGenParameter", {arg(E, unit), arg(E, coord), arg(E, value)});
}
GLuint APIENTRY bindLightParameter(GLenum light, GLenum value) {
    return binding("BindLightParameter", {arg(E, light), arg(E, value)});
}
void APIENTRY shaderOp1(GLenum op, GLuint result, GLuint a) {
    record("ShaderOp1", {arg(E, op), arg(I, result), arg(I, a)});
}
void APIENTRY shaderOp2(GLenum op, GLuint result, GLuint a, GLuint b) {
    record("ShaderOp2", {arg(E, op), arg(I, result), arg(I, a), arg(I, b)});
}
void APIENTRY shaderOp3(GLenum op, GLuint result, GLuint a, GLuint b, GLuint c) {
    record("ShaderOp3", {arg(E, op), arg(I, result), arg(I, a), arg(I, b), arg(I, c)});
}
void APIENTRY swizzle(GLuint result, GLuint in, GLenum x, GLenum y, GLenum z, GLenum w) {
    record("Swizzle", {arg(I, result), arg(I, in), arg(S, x), arg(S, y), arg(S, z), arg(S, w)});
}
void APIENTRY writeMask(GLuint result, GLuint in, GLenum x, GLenum y, GLenum z, GLenum w) {
    record("WriteMask", {arg(I, result), arg(I, in), arg(B, x), arg(B, y), arg(B, z), arg(B, w)});
}
void APIENTRY insertComponent(GLuint result, GLuint source, GLuint index) {
    record("InsertComponent", {arg(I, result), arg(I, source), arg(N, index)});
}
void APIENTRY extractComponent(GLuint result, GLuint source, GLuint index) {
    record("ExtractComponent", {arg(I, result), arg(I, source), arg(N, index)});
}
GLuint APIENTRY genVertexShaders(GLuint range) {
    return recordReturning("GenVertexShaders", {arg(N, range)}, 1);
}
void APIENTRY bindVertexShader(GLuint shader) {
    record("BindVertexShader", {arg(N, shader)});
}

// The doubles: GL_ZEX_fragment_shader.
constexpr ArgKind R = ArgKind::Register, O = ArgKind::Operation, M = ArgKind::ColorMask,
                  D = ArgKind::DestinationModifiers, F = ArgKind::SourceModifiers,
                  P = ArgKind::Replicate, T = ArgKind::TexSwizzle;

GLuint APIENTRY genFragmentShaders(GLuint range) {
    GLuint first = nextFragmentShader;
    nextFragmentShader += range;
    return recordReturning("GenFragmentShaders", {arg(N, range)}, first);
}
void APIENTRY bindFragmentShader(GLuint id) {
    record("BindFragmentShader", {arg(N, id)});
}
void APIENTRY beginFragmentShader() {
    record("BeginFragmentShader", {});
}
void APIENTRY endFragmentShader() {
    record("EndFragmentShader", {});
}
void APIENTRY passTexCoord(GLuint dst, GLuint coord, GLenum swizzle) {
    record("PassTexCoord", {arg(R, dst), arg(R, coord), arg(T, swizzle)});
}
void APIENTRY sampleMap(GLuint dst, GLuint interp, GLenum swizzle) {
    record("SampleMap", {arg(R, dst), arg(R, interp), arg(T, swizzle)});
}
void APIENTRY colorOp1(GLenum op, GLuint dst, GLuint mask, GLuint mod, GLuint a, GLuint aRep,
                       GLuint aMod) {
    record("ColorFragmentOp1", {arg(O, op), arg(R, dst), arg(M, mask), arg(D, mod), arg(R, a),
                                arg(P, aRep), arg(F, aMod)});
}
void APIENTRY colorOp2(GLenum op, GLuint dst, GLuint mask, GLuint mod, GLuint a, GLuint aRep,
                       GLuint aMod, GLuint b, GLuint bRep, GLuint bMod) {
    record("ColorFragmentOp2", {arg(O, op), arg(R, dst), arg(M, mask), arg(D, mod), arg(R, a),
                                arg(P, aRep), arg(F, aMod), arg(R, b), arg(P, bRep), arg(F, bMod)});
}
void APIENTRY colorOp3(GLenum op, GLuint dst, GLuint mask, GLuint mod, GLuint a, GLuint aRep,
                       GLuint aMod, GLuint b, GLuint bRep, GLuint bMod, GLuint c, GLuint cRep,
                       GLuint cMod) {
    record("ColorFragmentOp3", {arg(O, op), arg(R, dst), arg(M, mask), arg(D, mod), arg(R, a),
                                arg(P, aRep), arg(F, aMod), arg(R, b), arg(P, bRep), arg(F, bMod),
                                arg(R, c), arg(P, cRep), arg(F, cMod)});
}
void APIENTRY alphaOp1(GLenum op, GLuint dst, GLuint mod, GLuint a, GLuint aRep, GLuint aMod) {
    record("AlphaFragmentOp1",
           {arg(O, op), arg(R, dst), arg(D, mod), arg(R, a), arg(P, aRep), arg(F, aMod)});
}
void APIENTRY alphaOp2(GLenum op, GLuint dst, GLuint mod, GLuint a, GLuint aRep, GLuint aMod,
                       GLuint b, GLuint bRep, GLuint bMod) {
    record("AlphaFragmentOp2", {arg(O, op), arg(R, dst), arg(D, mod), arg(R, a), arg(P, aRep),
                                arg(F, aMod), arg(R, b), arg(P, bRep), arg(F, bMod)});
}
void APIENTRY alphaOp3(GLenum op, GLuint dst, GLuint mod, GLuint a, GLuint aRep, GLuint aMod,
                       GLuint b, GLuint bRep, GLuint bMod, GLuint c, GLuint cRep, GLuint cMod) {
    record("AlphaFragmentOp3",
           {arg(O, op), arg(R, dst), arg(D, mod), arg(R, a), arg(P, aRep), arg(F, aMod), arg(R, b),
            arg(P, bRep), arg(F, bMod), arg(R, c), arg(P, cRep), arg(F, cMod)});
}
void APIENTRY setFragmentConstant(GLuint dst, const GLfloat* value) {
    record("SetFragmentShaderConstant", {arg(R, dst), floats(value)});
}

struct Name {
    uint32_t value;
    const char* name;
};

// Enumerants as the tests write them; the extension values are the published ones.
// clang-format off
const Name kEnumNames[] = {
    {0x87BE, "GL_SCALAR_EXT"},          {0x87BF, "GL_VECTOR_EXT"},
    {0x87C0, "GL_MATRIX_EXT"},          {0x87C3, "GL_LOCAL_CONSTANT_EXT"},
    {0x87C4, "GL_LOCAL_EXT"},           {0x87E1, "GL_FULL_RANGE_EXT"},
    {0x87E2, "GL_CURRENT_VERTEX_EXT"},  {0x87E3, "GL_MVP_MATRIX_EXT"},
    {0x8783, "GL_OP_NEGATE_EXT"},       {0x8784, "GL_OP_DOT3_EXT"},
    {0x8785, "GL_OP_DOT4_EXT"},         {0x8786, "GL_OP_MUL_EXT"},
    {0x8787, "GL_OP_ADD_EXT"},          {0x8788, "GL_OP_MADD_EXT"},
    {0x8789, "GL_OP_FRAC_EXT"},         {0x878A, "GL_OP_MAX_EXT"},
    {0x878B, "GL_OP_MIN_EXT"},          {0x878C, "GL_OP_SET_GE_EXT"},
    {0x878D, "GL_OP_SET_LT_EXT"},       {0x878E, "GL_OP_CLAMP_EXT"},
    {0x878F, "GL_OP_FLOOR_EXT"},        {0x8790, "GL_OP_ROUND_EXT"},
    {0x8791, "GL_OP_EXP_BASE_2_EXT"},   {0x8792, "GL_OP_LOG_BASE_2_EXT"},
    {0x8793, "GL_OP_POWER_EXT"},        {0x8794, "GL_OP_RECIP_EXT"},
    {0x8795, "GL_OP_RECIP_SQRT_EXT"},   {0x8796, "GL_OP_SUB_EXT"},
    {0x8797, "GL_OP_CROSS_PRODUCT_EXT"}, {0x8798, "GL_OP_MULTIPLY_MATRIX_EXT"},
    {0x8799, "GL_OP_MOV_EXT"},
    {GL_CURRENT_NORMAL, "GL_CURRENT_NORMAL"}, {GL_CURRENT_COLOR, "GL_CURRENT_COLOR"},
    {GL_CURRENT_TEXTURE_COORDS, "GL_CURRENT_TEXTURE_COORDS"},
    {GL_FRONT, "GL_FRONT"},             {GL_BACK, "GL_BACK"},
    {GL_AMBIENT, "GL_AMBIENT"},         {GL_DIFFUSE, "GL_DIFFUSE"},
    {GL_SPECULAR, "GL_SPECULAR"},       {GL_EMISSION, "GL_EMISSION"},
    {GL_SHININESS, "GL_SHININESS"},     {GL_POSITION, "GL_POSITION"},
    {GL_CONSTANT_ATTENUATION, "GL_CONSTANT_ATTENUATION"},
    {GL_LINEAR_ATTENUATION, "GL_LINEAR_ATTENUATION"},
    {GL_QUADRATIC_ATTENUATION, "GL_QUADRATIC_ATTENUATION"},
    {GL_MODELVIEW_MATRIX, "GL_MODELVIEW_MATRIX"}, {GL_PROJECTION_MATRIX, "GL_PROJECTION_MATRIX"},
    {GL_TEXTURE_MATRIX, "GL_TEXTURE_MATRIX"},
    {GL_S, "GL_S"}, {GL_T, "GL_T"}, {GL_R, "GL_R"}, {GL_Q, "GL_Q"},
    {GL_EYE_PLANE, "GL_EYE_PLANE"},     {GL_OBJECT_PLANE, "GL_OBJECT_PLANE"},
    {GL_FOG_COLOR, "GL_FOG_COLOR"},     {GL_FOG_DENSITY, "GL_FOG_DENSITY"},
    {GL_FOG_START, "GL_FOG_START"},     {GL_FOG_END, "GL_FOG_END"},
    {GL_FLOAT, "GL_FLOAT"},
};

const Name kSwizzleNames[] = {
    {0x87D5, "X"},  {0x87D6, "Y"},  {0x87D7, "Z"},  {0x87D8, "W"},
    {0x87D9, "-X"}, {0x87DA, "-Y"}, {0x87DB, "-Z"}, {0x87DC, "-W"},
    {0x87DD, "0"},  {0x87DE, "1"},  {0x87DF, "-1"},
};

const Name kFragmentOperationNames[] = {
    {0x8961, "GL_MOV_ZEX"},  {0x8963, "GL_ADD_ZEX"},  {0x8964, "GL_MUL_ZEX"},
    {0x8965, "GL_SUB_ZEX"},  {0x8966, "GL_DOT3_ZEX"}, {0x8967, "GL_DOT4_ZEX"},
    {0x8968, "GL_MAD_ZEX"},  {0x8969, "GL_LERP_ZEX"}, {0x896A, "GL_CND_ZEX"},
    {0x896B, "GL_CND0_ZEX"}, {0x896C, "GL_DOT2_ADD_ZEX"},
};

const Name kColorMaskNames[] = {
    {0, "GL_NONE"}, {1, "GL_RED_BIT_ZEX"}, {2, "GL_GREEN_BIT_ZEX"}, {4, "GL_BLUE_BIT_ZEX"},
};

const Name kReplicateNames[] = {
    {0, "none"}, {0x1903, ".r"}, {0x1904, ".g"}, {0x1905, ".b"}, {0x1906, ".a"},
};

const Name kTexSwizzleNames[] = {
    {0x8976, "STR"}, {0x8977, "STQ"}, {0x8978, "STR_DR"}, {0x8979, "STQ_DQ"},
};

const Name kDestinationModifierBits[] = {
    {0x1, "2X"}, {0x2, "4X"}, {0x4, "8X"}, {0x8, "HALF"}, {0x10, "QUARTER"}, {0x20, "EIGHTH"},
    {0x40, "SATURATE"},
};

const Name kSourceModifierBits[] = {
    {0x1, "2X"}, {0x2, "COMP"}, {0x4, "NEGATE"}, {0x8, "BIAS"},
};
// clang-format on

std::string hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
}

template <size_t count>
std::string lookUp(const Name (&table)[count], uint32_t value) {
    for (const Name& row : table)
        if (row.value == value)
            return row.name;
    return hex(value);
}

template <size_t count>
std::string bits(const Name (&table)[count], uint32_t value) {
    if (value == 0)
        return "0";
    std::string text;
    for (const Name& row : table) {
        if (value & row.value) {
            text += (text.empty() ? "" : "|") + std::string(row.name);
            value &= ~row.value;
        }
    }
    return value ? text + "|" + hex(value) : text;
}

std::string enumName(uint32_t value) {
    for (const Name& row : kEnumNames)
        if (row.value == value)
            return row.name;
    if (value >= GL_TEXTURE0_ARB && value < GL_TEXTURE0_ARB + 32)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0_ARB);
    if (value >= GL_LIGHT0 && value < GL_LIGHT0 + 8)
        return "GL_LIGHT" + std::to_string(value - GL_LIGHT0);
    return hex(value);
}

std::string registerName(uint32_t value) {
    if (value >= 0x8921 && value <= 0x8928)
        return "r" + std::to_string(value - 0x8921);
    if (value >= 0x84C0 && value <= 0x84C7)
        return "t" + std::to_string(value - 0x84C0);
    if (value >= 0x8941 && value <= 0x8948)
        return "c" + std::to_string(value - 0x8941);
    if (value == 0x8577)
        return "v0";
    if (value == 0x896D)
        return "v1";
    if (value == 0 || value == 1)
        return value == 0 ? "GL_ZERO" : "GL_ONE";
    return hex(value);
}

std::string floatText(float value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string argText(const RecordedArg& a, IdNamer namer, const void* context) {
    switch (a.kind) {
        case ArgKind::Id: {
            std::string name = namer != nullptr ? namer(a.value, context) : "";
            return name.empty() ? std::to_string(a.value) : name;
        }
        case ArgKind::Enum:
            return enumName(a.value);
        case ArgKind::Number:
            return std::to_string(a.value);
        case ArgKind::Swizzle:
            return lookUp(kSwizzleNames, a.value);
        case ArgKind::Boolean:
            return a.value == GL_TRUE ? "T" : a.value == GL_FALSE ? "F" : hex(a.value);
        case ArgKind::Floats:
            return "{" + floatText(a.floats[0]) + " " + floatText(a.floats[1]) + " " +
                   floatText(a.floats[2]) + " " + floatText(a.floats[3]) + "}";
        case ArgKind::Register:
            return registerName(a.value);
        case ArgKind::Operation:
            return lookUp(kFragmentOperationNames, a.value);
        case ArgKind::ColorMask:
            return lookUp(kColorMaskNames, a.value);
        case ArgKind::DestinationModifiers:
            return bits(kDestinationModifierBits, a.value);
        case ArgKind::SourceModifiers:
            return bits(kSourceModifierBits, a.value);
        case ArgKind::Replicate:
            return lookUp(kReplicateNames, a.value);
        case ArgKind::TexSwizzle:
            return lookUp(kTexSwizzleNames, a.value);
    }
    return "?";
}

}  // namespace

std::vector<RecordedCall>& recordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

std::string callText(const RecordedCall& call, IdNamer namer, const void* context) {
    std::string text = call.function + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        text += (i > 0 ? ", " : "") + argText(call.args[i], namer, context);
    text += ")";
    if (call.returns)
        text += " = " + argText({ArgKind::Id, call.result, {}}, namer, context);
    return text;
}

std::vector<std::string> callTexts(IdNamer namer, const void* context) {
    std::vector<std::string> texts;
    for (const RecordedCall& call : recordedCalls())
        texts.push_back(callText(call, namer, context));
    return texts;
}

void GlCallRecorderTest::SetUp() {
    saved_ = gl;
    recordedCalls().clear();
    nextBinding = 1;
    nextSymbol = 1000;
    nextFragmentShader = 1;
    gl.glBeginVertexShaderEXT = beginVertexShader;
    gl.glEndVertexShaderEXT = endVertexShader;
    gl.glGenSymbolsEXT = genSymbols;
    gl.glSetLocalConstantEXT = setLocalConstant;
    gl.glBindParameterEXT = bindParameter;
    gl.glBindTextureUnitParameterEXT = bindTextureUnitParameter;
    gl.glBindMaterialParameterEXT = bindMaterialParameter;
    gl.glBindTexGenParameterEXT = bindTexGenParameter;
    gl.glBindLightParameterEXT = bindLightParameter;
    gl.glShaderOp1EXT = shaderOp1;
    gl.glShaderOp2EXT = shaderOp2;
    gl.glShaderOp3EXT = shaderOp3;
    gl.glSwizzleEXT = swizzle;
    gl.glWriteMaskEXT = writeMask;
    gl.glInsertComponentEXT = insertComponent;
    gl.glExtractComponentEXT = extractComponent;
    gl.glGenVertexShadersEXT = genVertexShaders;
    gl.glBindVertexShaderEXT = bindVertexShader;
    gl.glGenFragmentShadersZEX = genFragmentShaders;
    gl.glBindFragmentShaderZEX = bindFragmentShader;
    gl.glBeginFragmentShaderZEX = beginFragmentShader;
    gl.glEndFragmentShaderZEX = endFragmentShader;
    gl.glPassTexCoordZEX = passTexCoord;
    gl.glSampleMapZEX = sampleMap;
    gl.glColorFragmentOp1ZEX = colorOp1;
    gl.glColorFragmentOp2ZEX = colorOp2;
    gl.glColorFragmentOp3ZEX = colorOp3;
    gl.glAlphaFragmentOp1ZEX = alphaOp1;
    gl.glAlphaFragmentOp2ZEX = alphaOp2;
    gl.glAlphaFragmentOp3ZEX = alphaOp3;
    gl.glSetFragmentShaderConstantZEX = setFragmentConstant;
    DebugLog::close();
    DebugLog::open("compiler.log");
}

void GlCallRecorderTest::TearDown() {
    DebugLog::close();
    gl = saved_;
}

std::string GlCallRecorderTest::logText() const {
    std::string raw = folder_.read("compiler.log");
    std::string text;
    for (char c : raw)
        if (c != '\r')
            text += c;
    return text;
}

void expectCalls(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
    if (got == wanted)
        return;
    std::string gotText, wantedText;
    for (const std::string& call : got) gotText += "  " + call + "\n";
    for (const std::string& call : wanted) wantedText += "  " + call + "\n";
    ADD_FAILURE() << "calls got:\n" << gotText << "calls wanted:\n" << wantedText;
}
