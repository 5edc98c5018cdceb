/*
 * Replaces OpenGL entry points in the global gl table with doubles that append each call, with its
 * arguments tagged by kind, to one shared list and do no drawing. SetUp saves the table, clears
 * the list, resets the id counters and installs the vertex and fragment shader doubles.
 * recordFixedFunctionCalls adds the fixed-function doubles and must run after SetUp, so that
 * TearDown's restore undoes them too. Doubles that hand out names draw them from file-level
 * counters, so the ids a test sees after SetUp repeat from run to run. callText and callTexts turn
 * records back into text, naming enumerants through lookup tables and ids through an optional
 * namer, and expectCalls compares such lists.
 */
#include "tests/shadercomp/gl_call_recorder.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug_log.h"

namespace {

// Next value handed out by the five bind-parameter doubles, which share this one counter;
// BindParameter followed by BindLightParameter returns 1 and then 2.
uint32_t nextBinding = 1;
// Next symbol id for GenSymbols; it starts at 1000, so symbol ids and binding ids (which start at
// 1) stay distinct unless a test makes more than 999 bindings.
uint32_t nextSymbol = 1000;
// Next fragment shader name; GenFragmentShaders advances it by the range it is asked for.
uint32_t nextFragmentShader = 1;

// Builds a scalar argument whose floats field is left zeroed.
RecordedArg arg(ArgKind kind, uint32_t value) {
    return {kind, value, {}};
}

// Copies exactly sizeof a.floats bytes from pointer, so the source must hold at least that many;
// argText prints four entries from it.
RecordedArg floats(const void* pointer) {
    RecordedArg a = {ArgKind::Floats, 0, {}};
    memcpy(a.floats, pointer, sizeof a.floats);
    return a;
}

// Appends a call that returns nothing, so callText prints no ' = result' part for it.
void record(const char* function, std::vector<RecordedArg> args) {
    recordedCalls().push_back({function, std::move(args), false, 0});
}

// Records the result and returns that same value, so the code under test receives exactly the
// number the text shows.
GLuint recordReturning(const char* function, std::vector<RecordedArg> args, uint32_t result) {
    recordedCalls().push_back({function, std::move(args), true, result});
    return result;
}

// The post-increment hands out the current counter and then advances it: the first binding in a
// test is 1 and the next is 2, whichever bind function asks.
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
// Reserves components consecutive ids and returns the first: from a fresh start, a call with
// components 4 returns 1000 and the next call starts at 1004.
GLuint APIENTRY genSymbols(GLenum type, GLenum storage, GLenum range, GLuint components) {
    GLuint first = nextSymbol;
    nextSymbol += components;
    return recordReturning(
        "GenSymbols", {arg(E, type), arg(E, storage), arg(E, range), arg(N, components)}, first);
}
// The constant is recorded by value as four floats read from address, so later changes to the
// caller's buffer leave the record as it was.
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
// The result and operand are Id arguments, so callText lets the caller's namer print them as names
// instead of numbers.
void APIENTRY shaderOp1(GLenum op, GLuint result, GLuint a) {
    record("ShaderOp1", {arg(E, op), arg(I, result), arg(I, a)});
}
void APIENTRY shaderOp2(GLenum op, GLuint result, GLuint a, GLuint b) {
    record("ShaderOp2", {arg(E, op), arg(I, result), arg(I, a), arg(I, b)});
}
void APIENTRY shaderOp3(GLenum op, GLuint result, GLuint a, GLuint b, GLuint c) {
    record("ShaderOp3", {arg(E, op), arg(I, result), arg(I, a), arg(I, b), arg(I, c)});
}
// Each component selector prints through kSwizzleNames, such as X or -1; an unlisted value prints
// in hex.
void APIENTRY swizzle(GLuint result, GLuint in, GLenum x, GLenum y, GLenum z, GLenum w) {
    record("Swizzle", {arg(I, result), arg(I, in), arg(S, x), arg(S, y), arg(S, z), arg(S, w)});
}
// Each mask component is a Boolean argument, printed T for GL_TRUE, F for GL_FALSE and hex
// otherwise.
void APIENTRY writeMask(GLuint result, GLuint in, GLenum x, GLenum y, GLenum z, GLenum w) {
    record("WriteMask", {arg(I, result), arg(I, in), arg(B, x), arg(B, y), arg(B, z), arg(B, w)});
}
// The index is a plain Number, printed in decimal and not looked up as a name.
void APIENTRY insertComponent(GLuint result, GLuint source, GLuint index) {
    record("InsertComponent", {arg(I, result), arg(I, source), arg(N, index)});
}
void APIENTRY extractComponent(GLuint result, GLuint source, GLuint index) {
    record("ExtractComponent", {arg(I, result), arg(I, source), arg(N, index)});
}
// Returns 1 whatever range is asked for; unlike GenFragmentShaders it advances no counter, so
// repeated calls get the same name.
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

// Works like GenSymbols: from a fresh start, range 2 returns 1 and the next call returns 3.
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
// The registers print through registerName and the swizzle through kTexSwizzleNames.
void APIENTRY passTexCoord(GLuint dst, GLuint coord, GLenum swizzle) {
    record("PassTexCoord", {arg(R, dst), arg(R, coord), arg(T, swizzle)});
}
void APIENTRY sampleMap(GLuint dst, GLuint interp, GLenum swizzle) {
    record("SampleMap", {arg(R, dst), arg(R, interp), arg(T, swizzle)});
}
// The mask is matched whole in kColorMaskNames, while mod and aMod print as '|'-joined flag names;
// each source appears as register, replicate, modifiers, in parameter order.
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
// Alpha ops take no color mask, so each of their records is one argument shorter than the matching
// color op's.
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
// Reads four floats from value.
void APIENTRY setFragmentConstant(GLuint dst, const GLfloat* value) {
    record("SetFragmentShaderConstant", {arg(R, dst), floats(value)});
}

// One row of a lookup table: a numeric value and the text printed for it.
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

// Matched exactly by lookUp for Swizzle arguments.
const Name kSwizzleNames[] = {
    {0x87D5, "X"},  {0x87D6, "Y"},  {0x87D7, "Z"},  {0x87D8, "W"},
    {0x87D9, "-X"}, {0x87DA, "-Y"}, {0x87DB, "-Z"}, {0x87DC, "-W"},
    {0x87DD, "0"},  {0x87DE, "1"},  {0x87DF, "-1"},
};

// Names Operation arguments; a value not listed here prints in hex.
const Name kFragmentOperationNames[] = {
    {0x8961, "GL_MOV_ZEX"},  {0x8963, "GL_ADD_ZEX"},  {0x8964, "GL_MUL_ZEX"},
    {0x8965, "GL_SUB_ZEX"},  {0x8966, "GL_DOT3_ZEX"}, {0x8967, "GL_DOT4_ZEX"},
    {0x8968, "GL_MAD_ZEX"},  {0x8969, "GL_LERP_ZEX"}, {0x896A, "GL_CND_ZEX"},
    {0x896B, "GL_CND0_ZEX"}, {0x896C, "GL_DOT2_ADD_ZEX"},
};

// Matched as a whole value, not as bits: 1 prints GL_RED_BIT_ZEX, but 3 prints 0x3.
const Name kColorMaskNames[] = {
    {0, "GL_NONE"}, {1, "GL_RED_BIT_ZEX"}, {2, "GL_GREEN_BIT_ZEX"}, {4, "GL_BLUE_BIT_ZEX"},
};

// Names Replicate arguments; 0 prints as none.
const Name kReplicateNames[] = {
    {0, "none"}, {0x1903, ".r"}, {0x1904, ".g"}, {0x1905, ".b"}, {0x1906, ".a"},
};

const Name kTexSwizzleNames[] = {
    {0x8976, "STR"}, {0x8977, "STQ"}, {0x8978, "STR_DR"}, {0x8979, "STQ_DQ"},
};

// Flag table for bits(): each set bit that matches a row adds that row's name, in table order.
const Name kDestinationModifierBits[] = {
    {0x1, "2X"}, {0x2, "4X"}, {0x4, "8X"}, {0x8, "HALF"}, {0x10, "QUARTER"}, {0x20, "EIGHTH"},
    {0x40, "SATURATE"},
};

// Source modifier flags, decoded the same way; 0x6 prints as COMP|NEGATE.
const Name kSourceModifierBits[] = {
    {0x1, "2X"}, {0x2, "COMP"}, {0x4, "NEGATE"}, {0x8, "BIAS"},
};
// clang-format on

std::string hex(uint32_t value) {
    // Prints uppercase hex with a 0x prefix, so 255 becomes 0xFF; 16 chars hold the longest 32-bit
    // result plus its terminator.
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
}

template <size_t count>
std::string lookUp(const Name (&table)[count], uint32_t value) {
    // Linear scan that returns the first matching row, so a duplicated value always resolves to
    // its earliest row.
    for (const Name& row : table)
        if (row.value == value)
            return row.name;
    return hex(value);
}

template <size_t count>
std::string bits(const Name (&table)[count], uint32_t value) {
    // Zero has no set bits, so it is answered up front rather than falling through to an empty
    // string.
    if (value == 0)
        return "0";
    std::string text;
    for (const Name& row : table) {
        // Each matched bit is cleared from value, so whatever remains after the loop holds only
        // bits that no row names.
        if (value & row.value) {
            text += (text.empty() ? "" : "|") + std::string(row.name);
            value &= ~row.value;
        }
    }
    // Traced with the destination table, 0x81 first matches 0x1, leaving text 2X and value 0x80;
    // no further row matches, so the result is 2X|0x80.
    return value ? text + "|" + hex(value) : text;
}

// Names Enum arguments of the shader extension calls: the table first, then texture units and
// lights by offset, and hex otherwise.
std::string enumName(uint32_t value) {
    for (const Name& row : kEnumNames)
        if (row.value == value)
            return row.name;
    // GL_TEXTURE0_ARB + 3 prints as GL_TEXTURE3; the table is searched before these ranges, so a
    // table entry inside a range takes precedence.
    if (value >= GL_TEXTURE0_ARB && value < GL_TEXTURE0_ARB + 32)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0_ARB);
    if (value >= GL_LIGHT0 && value < GL_LIGHT0 + 8)
        return "GL_LIGHT" + std::to_string(value - GL_LIGHT0);
    return hex(value);
}

// Names fragment-shader registers by their offset within each block: 0x8923 prints r2, 0x84C2
// prints t2 and 0x8941 prints c0.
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
    // 0 and 1 lie outside every block, so they are tested separately; any other value prints in
    // hex.
    if (value == 0 || value == 1)
        return value == 0 ? "GL_ZERO" : "GL_ONE";
    return hex(value);
}

// Core enumerants as the renderer's tests write them (a table apart from the extension names,
// whose small values would collide with these).
// clang-format off
const Name kFixedFunctionNames[] = {
    {GL_POINTS, "GL_POINTS"},           {GL_LINES, "GL_LINES"},
    {GL_LINE_LOOP, "GL_LINE_LOOP"},     {GL_TRIANGLES, "GL_TRIANGLES"},
    {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP"}, {GL_TRIANGLE_FAN, "GL_TRIANGLE_FAN"},
    {GL_QUADS, "GL_QUADS"},
    {GL_MODELVIEW, "GL_MODELVIEW"},     {GL_PROJECTION, "GL_PROJECTION"},
    {GL_TEXTURE, "GL_TEXTURE"},         {GL_MODELVIEW_MATRIX, "GL_MODELVIEW_MATRIX"},
    {GL_VERTEX_ARRAY, "GL_VERTEX_ARRAY"}, {GL_NORMAL_ARRAY, "GL_NORMAL_ARRAY"},
    {GL_COLOR_ARRAY, "GL_COLOR_ARRAY"}, {GL_TEXTURE_COORD_ARRAY, "GL_TEXTURE_COORD_ARRAY"},
    {GL_SECONDARY_COLOR_ARRAY_EXT, "GL_SECONDARY_COLOR_ARRAY_EXT"},
    {GL_FOG_COORDINATE_ARRAY_EXT, "GL_FOG_COORDINATE_ARRAY_EXT"},
    {GL_ARRAY_BUFFER_ARB, "GL_ARRAY_BUFFER_ARB"},
    {GL_ELEMENT_ARRAY_BUFFER_ARB, "GL_ELEMENT_ARRAY_BUFFER_ARB"},
    {GL_STATIC_DRAW_ARB, "GL_STATIC_DRAW_ARB"},
    {GL_FLOAT, "GL_FLOAT"},             {GL_UNSIGNED_INT, "GL_UNSIGNED_INT"},
    {GL_LIGHTING, "GL_LIGHTING"},       {GL_FOG, "GL_FOG"},
    {GL_TEXTURE_1D, "GL_TEXTURE_1D"},   {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
    {GL_TEXTURE_3D, "GL_TEXTURE_3D"},   {GL_TEXTURE_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
    {GL_VERTEX_PROGRAM_ARB, "GL_VERTEX_PROGRAM_ARB"},
    {GL_FRAGMENT_PROGRAM_ARB, "GL_FRAGMENT_PROGRAM_ARB"},
    {GL_COLOR_SUM_EXT, "GL_COLOR_SUM_EXT"}, {GL_ENABLE_BIT, "GL_ENABLE_BIT"},
    {GL_COLOR, "GL_COLOR"},             {GL_RGBA, "GL_RGBA"},
    {GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
    {GL_FRONT, "GL_FRONT"},
    {GL_AMBIENT, "GL_AMBIENT"},         {GL_DIFFUSE, "GL_DIFFUSE"},
    {GL_SPECULAR, "GL_SPECULAR"},       {GL_EMISSION, "GL_EMISSION"},
    {GL_SHININESS, "GL_SHININESS"},     {GL_POSITION, "GL_POSITION"},
    {GL_SPOT_DIRECTION, "GL_SPOT_DIRECTION"}, {GL_SPOT_EXPONENT, "GL_SPOT_EXPONENT"},
    {GL_SPOT_CUTOFF, "GL_SPOT_CUTOFF"},
    {GL_CONSTANT_ATTENUATION, "GL_CONSTANT_ATTENUATION"},
    {GL_LINEAR_ATTENUATION, "GL_LINEAR_ATTENUATION"},
    {GL_QUADRATIC_ATTENUATION, "GL_QUADRATIC_ATTENUATION"},
    {GL_LIGHT_MODEL_COLOR_CONTROL, "GL_LIGHT_MODEL_COLOR_CONTROL"},
    {GL_SEPARATE_SPECULAR_COLOR, "GL_SEPARATE_SPECULAR_COLOR"},
};
// clang-format on

std::string fixedFunctionName(uint32_t value) {
    // Follows the same order as enumName but uses the core table, and adds a GL_MATRIX range ahead
    // of the texture and light ranges.
    for (const Name& row : kFixedFunctionNames)
        if (row.value == value)
            return row.name;
    // GL_MATRIX0_ARB + 2 prints as GL_MATRIX2_ARB.
    if (value >= GL_MATRIX0_ARB && value < GL_MATRIX0_ARB + 8)
        return "GL_MATRIX" + std::to_string(value - GL_MATRIX0_ARB) + "_ARB";
    if (value >= GL_TEXTURE0_ARB && value < GL_TEXTURE0_ARB + 32)
        return "GL_TEXTURE" + std::to_string(value - GL_TEXTURE0_ARB);
    if (value >= GL_LIGHT0 && value < GL_LIGHT0 + 8)
        return "GL_LIGHT" + std::to_string(value - GL_LIGHT0);
    return hex(value);
}

// %g keeps short values short: 0.5 prints 0.5 and 1.0 prints 1, while a negative zero prints as
// -0.
std::string floatText(float value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

// Converts one recorded argument to text according to its kind; this switch alone decides how each
// kind reads in expected call lists.
std::string argText(const RecordedArg& a, IdNamer namer, const void* context) {
    switch (a.kind) {
        case ArgKind::Id: {
            // A null namer or an empty answer falls back to the decimal id, so a namer only needs
            // to know the ids it cares about.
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
            // Prints all four slots in order, separated by spaces inside braces, such as {1 0 0
            // 0.5}.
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
        case ArgKind::GlEnum:
            return fixedFunctionName(a.value);
        case ArgKind::Float:
            // Float arguments built by f() use only the first slot.
            return floatText(a.floats[0]);
        case ArgKind::Double: {
            // d() stored the double byte for byte across the float slots; memcpy reads it back,
            // and %.9g prints nine significant digits.
            double value = 0;
            memcpy(&value, a.floats, sizeof value);
            char text[32];
            snprintf(text, sizeof text, "%.9g", value);
            return text;
        }
        case ArgKind::Pointer:
            // Values below 0x10000 print as their number; pointer() stores every larger address as
            // 0xFFFFFFFF, which prints as ptr, so the text does not depend on where memory lies.
            return a.value < 0x10000 ? std::to_string(a.value) : "ptr";
    }
    // Reached only for a kind value outside the enumerators listed above.
    return "?";
}

// The doubles: the fixed-function calls of the OpenGL renderer.
constexpr ArgKind G = ArgKind::GlEnum;

// Stores one float in the first slot and leaves the rest zero; argText's Float case prints only
// that slot.
RecordedArg f(float value) {
    RecordedArg a = {ArgKind::Float, 0, {value, 0, 0, 0}};
    return a;
}
// Stores a double across the float slots byte for byte, since RecordedArg has no double field;
// argText's Double case copies it back out.
RecordedArg d(double value) {
    RecordedArg a = {ArgKind::Double, 0, {}};
    memcpy(a.floats, &value, sizeof value);
    return a;
}
// Small values, null among them, are kept as they are; any larger address becomes 0xFFFFFFFF.
RecordedArg pointer(const void* p) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return arg(ArgKind::Pointer, address < 0x10000 ? uint32_t(address) : 0xFFFFFFFFu);
}
// A matrix as its four rows of four; a zero is written as 0 whatever its sign.
std::vector<RecordedArg> rows(const GLfloat* m) {
    // Adding +0.0f turns -0.0 into +0.0 and leaves every other value unchanged, so %g never prints
    // -0 for a matrix entry.
    GLfloat unsigned_zeros[16];
    for (int i = 0; i < 16; ++i) unsigned_zeros[i] = m[i] + 0.0f;
    // Rows are cut in memory order, as entries 0 to 3, 4 to 7, 8 to 11 and 12 to 15.
    return {floats(unsigned_zeros), floats(unsigned_zeros + 4), floats(unsigned_zeros + 8),
            floats(unsigned_zeros + 12)};
}

// The 16 floats that ffGetFloatv hands back for GL_MODELVIEW_MATRIX; recordFixedFunctionCalls
// zeroes them, and tests set them through recordedModelview.
float modelviewAnswer[16] = {};
// Next buffer name for ffGenBuffers; recordFixedFunctionCalls resets it to 1, but SetUp does not.
GLuint nextBuffer = 1;

void APIENTRY ffMatrixMode(GLenum mode) {
    record("MatrixMode", {arg(G, mode)});
}
void APIENTRY ffLoadIdentity() {
    record("LoadIdentity", {});
}
void APIENTRY ffFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble fa) {
    // Each bound is kept as a double and printed with nine significant digits.
    record("Frustum", {d(l), d(r), d(b), d(t), d(n), d(fa)});
}
void APIENTRY ffOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble fa) {
    record("Ortho", {d(l), d(r), d(b), d(t), d(n), d(fa)});
}
void APIENTRY ffTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    record("Translatef", {f(x), f(y), f(z)});
}
void APIENTRY ffRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
    record("Rotatef", {f(a), f(x), f(y), f(z)});
}
void APIENTRY ffScalef(GLfloat x, GLfloat y, GLfloat z) {
    record("Scalef", {f(x), f(y), f(z)});
}
void APIENTRY ffPushMatrix() {
    record("PushMatrix", {});
}
void APIENTRY ffPopMatrix() {
    record("PopMatrix", {});
}
void APIENTRY ffMultMatrixf(const GLfloat* m) {
    record("MultMatrixf", rows(m));
}
void APIENTRY ffLoadMatrixf(const GLfloat* m) {
    record("LoadMatrixf", rows(m));
}
// The query is always recorded, but only GL_MODELVIEW_MATRIX fills out, with 16 floats; any other
// name leaves out unchanged.
void APIENTRY ffGetFloatv(GLenum name, GLfloat* out) {
    record("GetFloatv", {arg(G, name)});
    if (name == GL_MODELVIEW_MATRIX)
        memcpy(out, modelviewAnswer, sizeof modelviewAnswer);
}
// The driver's limits, answered without a record: the fixed-function units and the image units
// of fragment programs of the Mesa driver here.
void APIENTRY ffGetIntegerv(GLenum name, GLint* out) {
    // Leaves no record; only these two names are answered, and any other name leaves *out
    // untouched.
    if (name == GL_MAX_TEXTURE_UNITS_ARB)
        *out = 8;
    else if (name == GL_MAX_TEXTURE_IMAGE_UNITS_ARB)
        *out = 16;
}
void APIENTRY ffActiveTexture(GLenum unit) {
    // The unit prints as GL_TEXTUREn through fixedFunctionName.
    record("ActiveTexture", {arg(G, unit)});
}
void APIENTRY ffClientActiveTexture(GLenum unit) {
    record("ClientActiveTexture", {arg(G, unit)});
}
void APIENTRY ffBegin(GLenum mode) {
    record("Begin", {arg(G, mode)});
}
void APIENTRY ffEnd() {
    record("End", {});
}
void APIENTRY ffVertex2f(GLfloat x, GLfloat y) {
    record("Vertex2f", {f(x), f(y)});
}
void APIENTRY ffVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    record("Vertex3f", {f(x), f(y), f(z)});
}
void APIENTRY ffVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    record("Vertex4f", {f(x), f(y), f(z), f(w)});
}
void APIENTRY ffNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    record("Normal3f", {f(x), f(y), f(z)});
}
void APIENTRY ffColor3f(GLfloat r, GLfloat g, GLfloat b) {
    record("Color3f", {f(r), f(g), f(b)});
}
void APIENTRY ffColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    record("Color4f", {f(r), f(g), f(b), f(a)});
}
// Reads three floats from c.
void APIENTRY ffColor3fv(const GLfloat* c) {
    record("Color3fv", {f(c[0]), f(c[1]), f(c[2])});
}
void APIENTRY ffSecondaryColor3f(GLfloat r, GLfloat g, GLfloat b) {
    record("SecondaryColor3f", {f(r), f(g), f(b)});
}
void APIENTRY ffFogCoordf(GLfloat c) {
    record("FogCoordf", {f(c)});
}
void APIENTRY ffMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) {
    record("MultiTexCoord2f", {arg(G, unit), f(s), f(t)});
}
void APIENTRY ffMultiTexCoord3f(GLenum unit, GLfloat s, GLfloat t, GLfloat r) {
    record("MultiTexCoord3f", {arg(G, unit), f(s), f(t), f(r)});
}
void APIENTRY ffMultiTexCoord4f(GLenum unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
    record("MultiTexCoord4f", {arg(G, unit), f(s), f(t), f(r), f(q)});
}
void APIENTRY ffEnableClientState(GLenum array) {
    record("EnableClientState", {arg(G, array)});
}
void APIENTRY ffDisableClientState(GLenum array) {
    record("DisableClientState", {arg(G, array)});
}
void APIENTRY ffVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    // Size and stride print in decimal, the type by name, and the pointer through pointer().
    record("VertexPointer",
           {arg(N, uint32_t(size)), arg(G, type), arg(N, uint32_t(stride)), pointer(p)});
}
void APIENTRY ffNormalPointer(GLenum type, GLsizei stride, const void* p) {
    record("NormalPointer", {arg(G, type), arg(N, uint32_t(stride)), pointer(p)});
}
void APIENTRY ffColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    record("ColorPointer",
           {arg(N, uint32_t(size)), arg(G, type), arg(N, uint32_t(stride)), pointer(p)});
}
void APIENTRY ffTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    record("TexCoordPointer",
           {arg(N, uint32_t(size)), arg(G, type), arg(N, uint32_t(stride)), pointer(p)});
}
void APIENTRY ffDrawElements(GLenum mode, GLsizei count, GLenum type, const void* p) {
    record("DrawElements", {arg(G, mode), arg(N, uint32_t(count)), arg(G, type), pointer(p)});
}
void APIENTRY ffArrayElement(GLint i) {
    record("ArrayElement", {arg(N, uint32_t(i))});
}
void APIENTRY ffGenBuffers(GLsizei n, GLuint* names) {
    // Names are handed out before the record is made, and the record keeps only the count. With
    // nextBuffer at 1, n 2 fills in 1 and 2, and the next call starts at 3.
    for (GLsizei i = 0; i < n; ++i) names[i] = nextBuffer++;
    record("GenBuffers", {arg(N, uint32_t(n))});
}
void APIENTRY ffBindBuffer(GLenum target, GLuint buffer) {
    record("BindBuffer", {arg(G, target), arg(N, buffer)});
}
void APIENTRY ffBufferData(GLenum target, GLsizeiptrARB size, const void*, GLenum usage) {
    // The data pointer is not recorded, and size is cut to 32 bits and printed in decimal.
    record("BufferData", {arg(G, target), arg(N, uint32_t(size)), arg(G, usage)});
}
void APIENTRY ffDeleteBuffers(GLsizei n, const GLuint* names) {
    // Only the count and the first name are recorded; with n 0 the second argument is 0 and names
    // is not read.
    record("DeleteBuffers", {arg(N, uint32_t(n)), arg(N, n > 0 ? names[0] : 0)});
}
GLenum APIENTRY ffGetError() {
    // Leaves no record and reports no error on every call.
    return GL_NO_ERROR;
}
void APIENTRY ffEnable(GLenum capability) {
    record("Enable", {arg(G, capability)});
}
void APIENTRY ffDisable(GLenum capability) {
    record("Disable", {arg(G, capability)});
}
void APIENTRY ffPushAttrib(GLbitfield bits) {
    // The mask prints through fixedFunctionName, so a listed single bit such as GL_ENABLE_BIT is
    // named and any other mask prints in hex.
    record("PushAttrib", {arg(G, bits)});
}
void APIENTRY ffPopAttrib() {
    record("PopAttrib", {});
}
void APIENTRY ffRasterPos2i(GLint x, GLint y) {
    // Negative coordinates are cast to uint32_t, so -1 prints as 4294967295.
    record("RasterPos2i", {arg(N, uint32_t(x)), arg(N, uint32_t(y))});
}
void APIENTRY ffDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void*) {
    record("DrawPixels",
           {arg(N, uint32_t(width)), arg(N, uint32_t(height)), arg(G, format), arg(G, type)});
}
void APIENTRY ffCopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) {
    record("CopyPixels", {arg(N, uint32_t(x)), arg(N, uint32_t(y)), arg(N, uint32_t(width)),
                          arg(N, uint32_t(height)), arg(G, type)});
}
void APIENTRY ffLightf(GLenum light, GLenum name, GLfloat value) {
    record("Lightf", {arg(G, light), arg(G, name), f(value)});
}
void APIENTRY ffLightfv(GLenum light, GLenum name, const GLfloat* values) {
    // GL_SPOT_DIRECTION takes three values; the fourth is not the caller's to give.
    GLfloat four[4] = {values[0], values[1], values[2], 0.0f};
    // Spot direction keeps the caller's three values and a zero fourth; every other light
    // parameter copies four values.
    if (name != GL_SPOT_DIRECTION)
        four[3] = values[3];
    record("Lightfv", {arg(G, light), arg(G, name), floats(four)});
}
void APIENTRY ffLightModeli(GLenum name, GLint value) {
    // The integer prints as an enumerant through fixedFunctionName, such as
    // GL_SEPARATE_SPECULAR_COLOR.
    record("LightModeli", {arg(G, name), arg(G, uint32_t(value))});
}
void APIENTRY ffMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    // Shininess is a single value recorded as one Float; every other parameter records four floats
    // read from values.
    if (name == GL_SHININESS)
        record("Materialfv", {arg(G, face), arg(G, name), f(values[0])});
    else
        record("Materialfv", {arg(G, face), arg(G, name), floats(values)});
}

}  // namespace

// The list is a function-local static, created on first use; it lives for the whole run, and SetUp
// clears it for each test.
std::vector<RecordedCall>& recordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

// Prints Function(arg, arg), and when the call returned a value, ' = ' followed by that value as
// an Id, so the namer names returned ids too; without a namer, a test's first BindParameter ends
// in = 1.
std::string callText(const RecordedCall& call, IdNamer namer, const void* context) {
    std::string text = call.function + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        text += (i > 0 ? ", " : "") + argText(call.args[i], namer, context);
    text += ")";
    if (call.returns)
        text += " = " + argText({ArgKind::Id, call.result, {}}, namer, context);
    return text;
}

// Renders every record in recording order, using the same namer and context for each.
std::vector<std::string> callTexts(IdNamer namer, const void* context) {
    std::vector<std::string> texts;
    for (const RecordedCall& call : recordedCalls())
        texts.push_back(callText(call, namer, context));
    return texts;
}

void GlCallRecorderTest::SetUp() {
    // Saved before any slot is replaced; TearDown copies it back, which also undoes the slots
    // recordFixedFunctionCalls replaces later.
    saved_ = gl;
    // The list and counters are reset here, so the ids in expected texts do not depend on earlier
    // tests.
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
    // The log is closed and reopened on compiler.log, the file logText reads back.
    DebugLog::close();
    DebugLog::open("compiler.log");
}

void GlCallRecorderTest::TearDown() {
    // Closes the log opened in SetUp, then puts back the table saved there.
    DebugLog::close();
    gl = saved_;
}

std::string GlCallRecorderTest::logText() const {
    // Reads compiler.log back through folder_.
    std::string raw = folder_.read("compiler.log");
    std::string text;
    // Carriage returns are dropped, so expected text written with plain newlines matches logs with
    // either CRLF or LF line endings.
    for (char c : raw)
        if (c != '\r')
            text += c;
    return text;
}

void expectCalls(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
    // Equal lists add nothing; otherwise one non-fatal failure shows both lists, each call on its
    // own line indented two spaces, and the test continues.
    if (got == wanted)
        return;
    std::string gotText, wantedText;
    for (const std::string& call : got) gotText += "  " + call + "\n";
    for (const std::string& call : wanted) wantedText += "  " + call + "\n";
    ADD_FAILURE() << "calls got:\n" << gotText << "calls wanted:\n" << wantedText;
}

// Writing through this pointer sets what later GetFloatv(GL_MODELVIEW_MATRIX) calls copy out;
// recordFixedFunctionCalls zeroes the array, so write after calling it.
float* recordedModelview() {
    return modelviewAnswer;
}

// Call this after SetUp: TearDown restores the slots replaced here only because saved_ was taken
// before they changed.
void recordFixedFunctionCalls() {
    // Buffer names and the modelview answer restart on each call, so every test begins from name 1
    // and an all-zero matrix.
    nextBuffer = 1;
    memset(modelviewAnswer, 0, sizeof modelviewAnswer);
    gl.glMatrixMode = ffMatrixMode;
    gl.glLoadIdentity = ffLoadIdentity;
    gl.glFrustum = ffFrustum;
    gl.glOrtho = ffOrtho;
    gl.glTranslatef = ffTranslatef;
    gl.glRotatef = ffRotatef;
    gl.glScalef = ffScalef;
    gl.glPushMatrix = ffPushMatrix;
    gl.glPopMatrix = ffPopMatrix;
    gl.glMultMatrixf = ffMultMatrixf;
    gl.glLoadMatrixf = ffLoadMatrixf;
    gl.glGetFloatv = ffGetFloatv;
    gl.glGetIntegerv = ffGetIntegerv;
    gl.glActiveTextureARB = ffActiveTexture;
    gl.glClientActiveTextureARB = ffClientActiveTexture;
    gl.glBegin = ffBegin;
    gl.glEnd = ffEnd;
    gl.glVertex2f = ffVertex2f;
    gl.glVertex3f = ffVertex3f;
    gl.glVertex4f = ffVertex4f;
    gl.glNormal3f = ffNormal3f;
    gl.glColor3f = ffColor3f;
    gl.glColor4f = ffColor4f;
    gl.glColor3fv = ffColor3fv;
    gl.glSecondaryColor3fEXT = ffSecondaryColor3f;
    gl.glFogCoordfEXT = ffFogCoordf;
    gl.glMultiTexCoord2fARB = ffMultiTexCoord2f;
    gl.glMultiTexCoord3fARB = ffMultiTexCoord3f;
    gl.glMultiTexCoord4fARB = ffMultiTexCoord4f;
    gl.glEnableClientState = ffEnableClientState;
    gl.glDisableClientState = ffDisableClientState;
    gl.glVertexPointer = ffVertexPointer;
    gl.glNormalPointer = ffNormalPointer;
    gl.glColorPointer = ffColorPointer;
    gl.glTexCoordPointer = ffTexCoordPointer;
    gl.glDrawElements = ffDrawElements;
    gl.glArrayElement = ffArrayElement;
    gl.glGenBuffersARB = ffGenBuffers;
    gl.glBindBufferARB = ffBindBuffer;
    gl.glBufferDataARB = ffBufferData;
    gl.glDeleteBuffersARB = ffDeleteBuffers;
    gl.glGetError = ffGetError;
    gl.glEnable = ffEnable;
    gl.glDisable = ffDisable;
    gl.glPushAttrib = ffPushAttrib;
    gl.glPopAttrib = ffPopAttrib;
    gl.glRasterPos2i = ffRasterPos2i;
    gl.glDrawPixels = ffDrawPixels;
    gl.glCopyPixels = ffCopyPixels;
    gl.glLightf = ffLightf;
    gl.glLightfv = ffLightfv;
    gl.glLightModeli = ffLightModeli;
    gl.glMaterialfv = ffMaterialfv;
}
