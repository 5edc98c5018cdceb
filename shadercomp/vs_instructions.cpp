// The instructions of the vertex shader compiler: the arithmetic instructions with their write
// masks and swizzles, checked against the table of allowed operand patterns, INS and EXT, and
// the entry points that run both passes.
//
// A swizzled source is first copied into a scratch vector and a masked result is computed into
// one and then written through the mask: every instruction reuses the same block of scratch
// vectors from its start, so pass 1 only has to find the widest instruction.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/file_helpers.h"
#include "glbinding/gl_extensions.h"
#include "shadercomp/vertex_shader_compiler.h"

// Vector MAD and CLP with vectors only are allowed as well: the extension computes them, and
// refusing the commonest form of both would make no sense.
// clang-format off
const VsOpPattern kVsOpPatternTable[kVsOpPatternCount] = {
    {kVsNeg, "s,s",     GL_OP_NEGATE_EXT,          1},
    {kVsNeg, "s,v",     GL_OP_NEGATE_EXT,          1},
    {kVsNeg, "v,v",     GL_OP_NEGATE_EXT,          1},
    {kVsDp3, "s,v,v",   GL_OP_DOT3_EXT,            2},
    {kVsDp3, "v,v,v",   GL_OP_DOT3_EXT,            2},
    {kVsDp4, "s,v,v",   GL_OP_DOT4_EXT,            2},
    {kVsDp4, "v,v,v",   GL_OP_DOT4_EXT,            2},
    {kVsMul, "s,s,s",   GL_OP_MUL_EXT,             2},
    {kVsMul, "v,s,s",   GL_OP_MUL_EXT,             2},
    {kVsMul, "v,s,v",   GL_OP_MUL_EXT,             2},
    {kVsMul, "v,v,s",   GL_OP_MUL_EXT,             2},
    {kVsMul, "v,v,v",   GL_OP_MUL_EXT,             2},
    {kVsMov, "s,s",     GL_OP_MOV_EXT,             1},
    {kVsMov, "v,s",     GL_OP_MOV_EXT,             1},
    {kVsMov, "v,v",     GL_OP_MOV_EXT,             1},
    {kVsAdd, "s,s,s",   GL_OP_ADD_EXT,             2},
    {kVsAdd, "v,s,s",   GL_OP_ADD_EXT,             2},
    {kVsAdd, "v,s,v",   GL_OP_ADD_EXT,             2},
    {kVsAdd, "v,v,s",   GL_OP_ADD_EXT,             2},
    {kVsAdd, "v,v,v",   GL_OP_ADD_EXT,             2},
    {kVsMad, "s,s,s,s", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,s,s,s", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,s,v,v", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,v,s,v", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,v,v,s", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,v,s,s", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,s,v,s", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,s,s,v", GL_OP_MADD_EXT,            3},
    {kVsMad, "v,v,v,v", GL_OP_MADD_EXT,            3},
    {kVsFrc, "s,s",     GL_OP_FRAC_EXT,            1},
    {kVsFrc, "v,s",     GL_OP_FRAC_EXT,            1},
    {kVsFrc, "v,v",     GL_OP_FRAC_EXT,            1},
    {kVsMax, "s,s,s",   GL_OP_MAX_EXT,             2},
    {kVsMax, "v,s,s",   GL_OP_MAX_EXT,             2},
    {kVsMax, "v,s,v",   GL_OP_MAX_EXT,             2},
    {kVsMax, "v,v,s",   GL_OP_MAX_EXT,             2},
    {kVsMax, "v,v,v",   GL_OP_MAX_EXT,             2},
    {kVsMin, "s,s,s",   GL_OP_MIN_EXT,             2},
    {kVsMin, "v,s,s",   GL_OP_MIN_EXT,             2},
    {kVsMin, "v,s,v",   GL_OP_MIN_EXT,             2},
    {kVsMin, "v,v,s",   GL_OP_MIN_EXT,             2},
    {kVsMin, "v,v,v",   GL_OP_MIN_EXT,             2},
    {kVsSge, "s,s,s",   GL_OP_SET_GE_EXT,          2},
    {kVsSge, "v,s,s",   GL_OP_SET_GE_EXT,          2},
    {kVsSge, "v,s,v",   GL_OP_SET_GE_EXT,          2},
    {kVsSge, "v,v,s",   GL_OP_SET_GE_EXT,          2},
    {kVsSge, "v,v,v",   GL_OP_SET_GE_EXT,          2},
    {kVsSlt, "s,s,s",   GL_OP_SET_LT_EXT,          2},
    {kVsSlt, "v,s,s",   GL_OP_SET_LT_EXT,          2},
    {kVsSlt, "v,s,v",   GL_OP_SET_LT_EXT,          2},
    {kVsSlt, "v,v,s",   GL_OP_SET_LT_EXT,          2},
    {kVsSlt, "v,v,v",   GL_OP_SET_LT_EXT,          2},
    {kVsClp, "s,s,s,s", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,s,s,s", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,s,v,v", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,v,s,v", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,v,v,s", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,v,s,s", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,s,v,s", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,s,s,v", GL_OP_CLAMP_EXT,           3},
    {kVsClp, "v,v,v,v", GL_OP_CLAMP_EXT,           3},
    {kVsFlr, "s,s",     GL_OP_FLOOR_EXT,           1},
    {kVsFlr, "v,s",     GL_OP_FLOOR_EXT,           1},
    {kVsFlr, "v,v",     GL_OP_FLOOR_EXT,           1},
    {kVsRnd, "s,s",     GL_OP_ROUND_EXT,           1},
    {kVsRnd, "v,s",     GL_OP_ROUND_EXT,           1},
    {kVsRnd, "v,v",     GL_OP_ROUND_EXT,           1},
    {kVsEx2, "s,s",     GL_OP_EXP_BASE_2_EXT,      1},
    {kVsLg2, "s,s",     GL_OP_LOG_BASE_2_EXT,      1},
    {kVsPow, "s,s,s",   GL_OP_POWER_EXT,           2},
    {kVsRcp, "s,s",     GL_OP_RECIP_EXT,           1},
    {kVsRsq, "s,s",     GL_OP_RECIP_SQRT_EXT,      1},
    {kVsSub, "s,s,s",   GL_OP_SUB_EXT,             2},
    {kVsSub, "v,s,s",   GL_OP_SUB_EXT,             2},
    {kVsSub, "v,s,v",   GL_OP_SUB_EXT,             2},
    {kVsSub, "v,v,s",   GL_OP_SUB_EXT,             2},
    {kVsSub, "v,v,v",   GL_OP_SUB_EXT,             2},
    {kVsXpd, "v,v,v",   GL_OP_CROSS_PRODUCT_EXT,   2},
    {kVsMmu, "v,m,v",   GL_OP_MULTIPLY_MATRIX_EXT, 2},
};
// clang-format on

namespace {

// Only ASCII letters are lowered. This lets masks and swizzles be written in either case.
int lowerCase(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// With a null pattern this returns the first row of the instruction. Every instruction keyword has
// rows, and all rows of one instruction share the same sourceCount.
const VsOpPattern* findPattern(int instruction, const char* pattern) {
    for (const VsOpPattern& row : kVsOpPatternTable)
        if (row.instruction == instruction && (pattern == nullptr || !strcmp(row.pattern, pattern)))
            return &row;
    return nullptr;
}

}  // namespace

void VertexShaderCompiler::AppendType(GLenum dataType) {
    // Any type that is neither scalar nor matrix is written as 'v'.
    char letter = dataType == GL_SCALAR_EXT ? 's' : dataType == GL_MATRIX_EXT ? 'm' : 'v';
    // pattern has 8 bytes. The longest row, "s,s,s,s", takes 7 of them plus the terminator.
    // Letters beyond that are dropped, so an overlong pattern can match no row.
    if (patternLength < static_cast<int>(sizeof pattern) - 1) {
        pattern[patternLength++] = letter;
        pattern[patternLength] = 0;
    }
}

int VertexShaderCompiler::CompileOP(int instruction) {
    // The operand count comes from the table, so "ADD d, a, b;" expects exactly two sources after
    // the destination.
    const int sourceCount = findPattern(instruction, nullptr)->sourceCount;
    // The scratch ids and swizzle flags are reset because EmitOperation reads them for every
    // source of the row.
    for (int i = 0; i < 3; ++i) {
        scratchIds[i] = 0;
        sourceSwizzled[i] = false;
    }
    patternLength = 0;
    pattern[0] = 0;
    SkipWhite();
    if (CompileRes() != 0)
        return Error("CompileOP", "CompileRes failed");
    for (int i = 0; i < sourceCount; ++i) {
        SkipWhite();
        if (!Accept(','))
            return Error("CompileOP", "expected ,");
        if (patternLength < static_cast<int>(sizeof pattern) - 1) {
            // The commas are part of the pattern, so the text built here has the same form as the
            // table rows.
            pattern[patternLength++] = ',';
            pattern[patternLength] = 0;
        }
        SkipWhite();
        if (CompileArg(i) != 0)
            return Error("CompileOP", "CompileArg failed");
    }
    SkipWhite();
    if (!Accept(';'))
        return Error("CompileOP", "expected ;");
    // For "DP3 d, a, b;" with d scalar and a, b vectors, the pattern is "s,v,v" and the row gives
    // GL_OP_DOT3_EXT. "ADD d, a, b;" with the same types has no such row and is refused.
    const VsOpPattern* row = findPattern(instruction, pattern);
    if (row == nullptr)
        return Error("CompileOP", "argcheck failed");
    if (pass == 1) {
        // The block must hold the swizzled sources and the masked result together. For "ADD r.xy,
        // a.yxzw, b.wzyx;", maskFlag is 1 and swizzleCount is 2, so the need is 2.
        GLuint need = static_cast<GLuint>(maskFlag > swizzleCount ? maskFlag : swizzleCount);
        if (need > scratchPool)
            scratchPool = need;
        return 0;
    }
    EmitOperation(*row);
    return 0;
}

void VertexShaderCompiler::EmitOperation(const VsOpPattern& row) {
    // In pass 2 scratchPool is the first id of the generated block. A masked result is computed
    // into that first scratch vector.
    const GLuint pool = scratchPool;
    const GLenum* mask = writeMask;
    // A MOV with a mask or a swizzle needs no operation call, because the swizzle or write-mask
    // call moves the value itself. A plain MOV falls through to glShaderOp1EXT.
    if (row.instruction == kVsMov && (maskFlag || sourceSwizzled[0])) {
        const GLenum* swizzle = swizzles[0];
        if (!maskFlag) {
            // With a swizzle only, the value is swizzled straight into the destination.
            gl.glSwizzleEXT(destinationId, sourceIds[0], swizzle[0], swizzle[1], swizzle[2],
                            swizzle[3]);
        } else if (!sourceSwizzled[0]) {
            // With a mask only, the source is written through the mask with no copy.
            gl.glWriteMaskEXT(destinationId, sourceIds[0], mask[0], mask[1], mask[2], mask[3]);
        } else {
            // With both, the value is swizzled into the first scratch vector and then written from
            // there through the mask.
            gl.glSwizzleEXT(pool, sourceIds[0], swizzle[0], swizzle[1], swizzle[2], swizzle[3]);
            gl.glWriteMaskEXT(destinationId, pool, mask[0], mask[1], mask[2], mask[3]);
        }
        return;
    }
    GLuint values[3];
    for (int i = 0; i < row.sourceCount; ++i) {
        // A swizzled source is first copied into its scratch vector, and the operation reads that
        // copy in the source's place.
        values[i] = sourceSwizzled[i] ? scratchIds[i] : sourceIds[i];
        if (sourceSwizzled[i]) {
            const GLenum* swizzle = swizzles[i];
            gl.glSwizzleEXT(scratchIds[i], sourceIds[i], swizzle[0], swizzle[1], swizzle[2],
                            swizzle[3]);
        }
    }
    // A masked result goes to the scratch vector so that the components outside the mask keep
    // their values in the destination.
    GLuint result = maskFlag ? pool : destinationId;
    if (row.sourceCount == 1)
        gl.glShaderOp1EXT(row.operation, result, values[0]);
    else if (row.sourceCount == 2)
        gl.glShaderOp2EXT(row.operation, result, values[0], values[1]);
    else
        gl.glShaderOp3EXT(row.operation, result, values[0], values[1], values[2]);
    if (maskFlag)
        gl.glWriteMaskEXT(destinationId, pool, mask[0], mask[1], mask[2], mask[3]);
}

int VertexShaderCompiler::CompileRes() {
    char name[kIdentifierBuffer];
    if (GetID(name) != 0)
        return Error("CompileRes", "GetID failed");
    const ShaderSymbol* symbol = FindSymbol(name);
    if (symbol == nullptr)
        return Error("CompileRes", "cannot find var");
    // Only writable names are accepted: temporaries and outputs, but not attributes, parameters or
    // constants.
    if (!(symbol->access & kVsWritable))
        return Error("CompileRes", "cannot write to var");
    // The type letter is added before the mask is read, so a masked vector still counts as 'v' in
    // the pattern.
    AppendType(symbol->dataType);
    if (Accept('.')) {
        if (symbol->dataType != GL_VECTOR_EXT)
            return Error("CompileRes", "cannot do mask on scalar");
        maskFlag = 1;
        bool any = false;
        static const char kComponents[4] = {'x', 'y', 'z', 'w'};
        // Mask letters must come in x, y, z, w order. ".xz" sets x and z, while ".zx" takes z and
        // leaves x unread, so the ',' expected next is missing.
        for (int i = 0; i < 4; ++i) {
            writeMask[i] = GL_FALSE;
            if (lowerCase(PeekChar()) == kComponents[i]) {
                GetChar();
                writeMask[i] = GL_TRUE;
                any = true;
            }
        }
        if (!any)
            return Error("CompileRes", "broken mask");
    }
    // A failed mask returns before this line, so destinationId is set only for a destination that
    // was fully read.
    destinationId = symbol->id;
    return 0;
}

int VertexShaderCompiler::CompileArg(int source) {
    char name[kIdentifierBuffer];
    if (GetID(name) != 0)
        return Error("CompileArg", "GetID failed");
    const ShaderSymbol* symbol = FindSymbol(name);
    if (symbol == nullptr)
        return Error("CompileArg", "cannot find var");
    if (!(symbol->access & kVsReadable))
        return Error("CompileArg", "cannot read var");
    AppendType(symbol->dataType);
    if (Accept('.')) {
        if (symbol->dataType != GL_VECTOR_EXT)
            return Error("CompileArg", "cannot swizzle scalar or matrix");
        // The n-th swizzled source of an instruction gets the scratch vector scratchPool + n,
        // counted from 0. Only in pass 2 is scratchPool a real symbol id.
        scratchIds[source] = scratchPool + static_cast<GLuint>(swizzleCount);
        sourceSwizzled[source] = true;
        ++swizzleCount;
        // A swizzle has exactly four components with no separators, as in ".yx0w".
        for (int component = 0; component < 4; ++component)
            if (CompileSwizzle(source, component) != 0)
                return Error("CompileArg", "CompileSwizzle failed");
    }
    sourceIds[source] = symbol->id;
    return 0;
}

int VertexShaderCompiler::CompileSwizzle(int source, int component) {
    // Each component may carry its own '-', so ".-x-y11" negates the first two components.
    bool negative = Accept('-');
    GLenum value = 0;
    switch (lowerCase(PeekChar())) {
        case 'x':
            value = negative ? GL_NEGATIVE_X_EXT : GL_X_EXT;
            break;
        case 'y':
            value = negative ? GL_NEGATIVE_Y_EXT : GL_Y_EXT;
            break;
        case 'z':
            value = negative ? GL_NEGATIVE_Z_EXT : GL_Z_EXT;
            break;
        case 'w':
            value = negative ? GL_NEGATIVE_W_EXT : GL_W_EXT;
            break;
        case '0':
            // There is no negative zero selector, so "-0" is refused.
            if (negative)
                return Error("CompileSwizzle", "bad swizzle");
            value = GL_ZERO_EXT;
            break;
        case '1':
            value = negative ? GL_NEGATIVE_ONE_EXT : GL_ONE_EXT;
            break;
        default:
            return Error("CompileSwizzle", "bad swizzle");
    }
    // The character is consumed only after it is recognised. A bad swizzle leaves it unread.
    GetChar();
    swizzles[source][component] = value;
    return 0;
}

int VertexShaderCompiler::ReadComponentIndex(const char* routine, int* index) {
    if (!Accept('['))
        return Error(routine, "expected [");
    SkipWhite();
    if (GetInt(index) != 0)
        return Error(routine, "GetInt failed");
    // The index selects one of the four components or columns, so it must lie in 0 to 3.
    if (*index < 0 || *index > 3)
        return Error(routine, "index should be in [0..3]");
    SkipWhite();
    if (!Accept(']'))
        return Error(routine, "expected ]");
    return 0;
}

// The operand of INS or EXT: a destination that must be writable and not of the refused type,
// or a readable source. Null after the error line.
const ShaderSymbol* VertexShaderCompiler::ReadComponentOperand(const char* routine,
                                                               bool destination,
                                                               GLenum refusedType) {
    char name[kIdentifierBuffer];
    if (GetID(name) != 0) {
        Error(routine, "GetID failed");
        return nullptr;
    }
    const ShaderSymbol* symbol = FindSymbol(name);
    const char* message = nullptr;
    // The checks run in order: whether the name exists, whether it has the refused type (for a
    // destination only), and then access. The first failing check gives the message.
    if (symbol == nullptr)
        message = destination ? "cannot find dst" : "cannot find src";
    else if (destination && symbol->dataType == refusedType)
        message = refusedType == GL_SCALAR_EXT ? "dest cannot be scalar" : "dest cannot be matrix";
    else if (!(symbol->access & (destination ? kVsWritable : kVsReadable)))
        message = destination ? "cannot write to dst" : "cannot read src";
    if (message != nullptr) {
        Error(routine, message);
        return nullptr;
    }
    return symbol;
}

// INS destination[index], source ; and EXT destination, source[index] ;
int VertexShaderCompiler::CompileComponent(bool insert) {
    const char* routine = insert ? "CompileINS" : "CompileEXT";
    SkipWhite();
    const ShaderSymbol* destination =
        ReadComponentOperand(routine, true, insert ? GL_SCALAR_EXT : GL_MATRIX_EXT);
    if (destination == nullptr)
        return -1;
    int index = 0;
    // The index belongs to the wider operand: after the destination for "INS v[2], s;" and after
    // the source for "EXT s, v[1];".
    if (insert && ReadComponentIndex(routine, &index) != 0)
        return -1;
    SkipWhite();
    if (!Accept(','))
        return Error(routine, "expected ,");
    SkipWhite();
    const ShaderSymbol* source = ReadComponentOperand(routine, false, 0);
    if (source == nullptr)
        return -1;
    if (!insert && ReadComponentIndex(routine, &index) != 0)
        return -1;
    SkipWhite();
    if (!Accept(';'))
        return Error(routine, "expected ;");
    // The whole is one type wider than its part: a vector of scalars, a matrix of vectors.
    GLenum whole = insert ? destination->dataType : source->dataType;
    GLenum part = insert ? source->dataType : destination->dataType;
    // INS v[1], s and INS m[2], v fit, as do EXT s, v[0] and EXT v, m[3]. A vector into a vector
    // does not.
    bool typesFit = (whole == GL_VECTOR_EXT && part == GL_SCALAR_EXT) ||
                    (whole == GL_MATRIX_EXT && part == GL_VECTOR_EXT);
    if (!typesFit)
        return Error(routine, "type check failed");
    // Pass 1 only checks the statement. The component call is made in pass 2, inside Begin and
    // End.
    if (pass == 2) {
        // Both functions take the destination id, the source id and the index, so one call serves
        // both.
        auto call = insert ? gl.glInsertComponentEXT : gl.glExtractComponentEXT;
        call(destination->id, source->id, static_cast<GLuint>(index));
    }
    return 0;
}

int VertexShaderCompiler::CompileINS() {
    return CompileComponent(true);
}

int VertexShaderCompiler::CompileEXT() {
    return CompileComponent(false);
}

int CompileVertexShader(const char* text) {
    std::unique_ptr<VertexShaderCompiler> compiler(new VertexShaderCompiler(text));
    // Pass 2 runs only after pass 1 has succeeded, so Begin and End are never called for a text
    // that pass 1 refused. The unique_ptr deletes the compiler on every return.
    if (compiler->RunPass(1) != 0)
        return -1;
    if (compiler->RunPass(2) != 0)
        return -1;
    return 0;
}

int CompileVertexShaderTestFile() {
    // The test file is compiled only when the extension is present.
    if (!glExtensions.has_GL_EXT_vertex_shader)
        return -1;
    char* text = readTextFile("test.vs");
    // A new shader object is generated and bound so that both passes fill it. It stays bound after
    // the call.
    GLuint shader = gl.glGenVertexShadersEXT(1);
    gl.glBindVertexShaderEXT(shader);
    int result = CompileVertexShader(text);
    // The text is released after compiling, because the compiler works on its own copy.
    free(text);
    return result;
}
