// VertexShaderCompiler: compiles the runner's own small vertex shader language into calls of
// GL_EXT_vertex_shader on the vertex shader object the caller has bound. A text is read twice:
// pass 1 makes the bindings, enters the names, checks every instruction and counts the scratch
// vectors; pass 2 runs between glBeginVertexShaderEXT and glEndVertexShaderEXT, generates the
// local symbols and emits the instructions.
//
// The character level, the symbol table and the error lines live in vs_lexer.cpp, the passes and
// declarations in vs_declarations.cpp, the instructions in vs_instructions.cpp. Every GL call
// goes through the runner's GlFunctionTable; the caller checks the extension's flag first.
#pragma once

#include <cstdint>
#include <string>

#include "glbinding/gl_function_table.h"

// Keyword ids; an identifier that is no keyword has the id 0.
enum VsKeyword : int {
    kVsNoKeyword = 0,
    kVsVertex = 1,
    kVsPosition,
    kVsNormal,
    kVsColor,
    kVsSpecular,
    kVsEmission,
    kVsShininess,
    kVsTexcoord,
    kVsFog,
    kVsDensity,
    kVsStart,
    kVsLight,
    kVsAmbient,
    kVsDiffuse,
    kVsAttenuation,
    kVsConstant,
    kVsLinear,
    kVsQuadratic,
    kVsSpot,
    kVsDirection,
    kVsExponent,
    kVsCutoff,
    kVsMaterial,
    kVsResult,
    kVsState,
    kVsMatrix,
    kVsModelview,
    kVsProjection,
    kVsMvp,
    kVsTexture,
    kVsTexgen,
    kVsEye,
    kVsObject,
    kVsS,
    kVsT,
    kVsR,
    kVsQ,
    kVsAttrib = 38,
    kVsParam,
    kVsTemp,
    kVsTemps,
    kVsTempv,
    kVsOutput,
    kVsEnd,
    kVsFront = 45,
    kVsBack,
    kVsIns = 47,
    kVsExt,
    kVsNeg = 49,
    kVsDp3,
    kVsDp4,
    kVsMul,
    kVsMov,
    kVsAdd,
    kVsMad,
    kVsFrc,
    kVsMax,
    kVsMin,
    kVsSge,
    kVsSlt,
    kVsClp,
    kVsFlr,
    kVsRnd,
    kVsEx2,
    kVsLg2,
    kVsPow,
    kVsRcp,
    kVsRsq,
    kVsSub,
    kVsXpd,
    kVsMmu = 71,
};

constexpr int kVsKeywordCount = 71;
// The keywords in id order: kVsKeywordTable[id - 1].
extern const char* const kVsKeywordTable[kVsKeywordCount];

// The id of a keyword (compared without regard to case), or 0.
int vsKeywordId(const char* word);

// Access classes of a symbol.
enum : unsigned {
    kVsReadable = 1,
    kVsWritable = 2,
};

struct ShaderSymbol {
    std::string name;  // compared exactly, case included
    GLuint id = 0;     // GL symbol id; ~0u until pass 2 generates a local one
    GLenum dataType = 0;
    unsigned access = 0;
    int line = 0;  // where the name was declared, for the message on a second declaration
};

// One row of the table of allowed operand patterns.
struct VsOpPattern {
    int instruction;
    const char* pattern;  // destination first: "s" scalar, "v" vector, "m" matrix
    GLenum operation;
    int sourceCount;
};

constexpr int kVsOpPatternCount = 79;
extern const VsOpPattern kVsOpPatternTable[kVsOpPatternCount];

class VertexShaderCompiler {
public:
    static constexpr int kMaxSymbols = 256;
    static constexpr int kIdentifierBuffer = 256;
    static constexpr int kMaxPathComponents = 10;
    static constexpr GLuint kNoId = 0xFFFFFFFFu;

    explicit VertexShaderCompiler(const char* programText);

    // One pass over the whole text: 0 after END, -1 after a failed statement.
    int RunPass(int passNumber);

    // Lexer.
    int PeekChar() const;
    int GetChar();
    void SkipWhite();
    int GetID(char* buffer);
    int GetToken();
    int GetInt(int* value);
    int GetFloat(float* value);
    // Consumes the character when it is the next one.
    bool Accept(int c);

    // Symbol table.
    ShaderSymbol* FindSymbol(const char* name);
    int AddSymbol(const char* name, GLuint id, GLenum dataType, unsigned access);
    int AddSymbolWithoutId(const char* name, GLenum dataType, unsigned access);

    // Writes one error line and returns -1.
    int Error(const char* routine, const char* message);

    // Statements.
    int CompileStatement();
    int CompileATTRIB();
    int CompilePARAM();
    int CompileTEMPS();
    int CompileTEMPV();
    int CompileOUTPUT();
    int CompileOP(int instruction);
    int CompileINS();
    int CompileEXT();
    int CompileRes();
    int CompileArg(int source);
    int CompileSwizzle(int source, int component);

private:
    struct PathComponent {
        int keyword;
        int index;
    };
    struct Path {
        PathComponent components[kMaxPathComponents];
        int count;
    };
    struct Binding {
        GLuint id;
        GLenum dataType;
    };

    int ReadPath(const char* routine, Path* path);
    int ReadIndex(const char* routine, int* index);
    int ReadNameAndEquals(const char* routine, char* name);
    // Pass 1: refuses a name that a declaration before has taken (the second one would change
    // the first one's binding or type under the instructions that read it) and keeps the line
    // of this one for the symbol.
    int CheckNewName(const char* routine, const char* name);
    int ExpectStatementEnd(const char* routine, const char* message);
    int BindVertexOrMaterial(const Path& path, Binding* binding);
    int BindState(const Path& path, Binding* binding);
    int DeclareTemporaries(const char* routine, GLenum dataType);
    int ReadComponentIndex(const char* routine, int* index);
    const ShaderSymbol* ReadComponentOperand(const char* routine, bool destination,
                                             GLenum refusedType);
    int CompileComponent(bool insert);
    void AppendType(GLenum dataType);
    void EmitOperation(const VsOpPattern& row);

    std::string text_;
    size_t position_ = 0;
    int nameLine_ = 0;  // the line of the name being declared

public:
    int line = 1;
    int pass = 1;
    bool ended = false;

    // Per instruction.
    int swizzleCount = 0;
    int maskFlag = 0;
    GLuint destinationId = 0;
    GLuint sourceIds[3] = {};
    GLenum writeMask[4] = {};
    GLenum swizzles[3][4] = {};
    GLuint scratchIds[3] = {};
    bool sourceSwizzled[3] = {};
    char pattern[8] = {};
    int patternLength = 0;

    // Pass 1: the largest number of scratch vectors one instruction needs; pass 2: the first id
    // of the block generated for the whole program.
    GLuint scratchPool = 0;

    int symbolCount = 0;
    ShaderSymbol symbols[kMaxSymbols];
};

// Compiles a whole program text into the bound vertex shader object: 0 when both passes
// succeed, -1 otherwise (the reasons are in the log). The text is copied.
int CompileVertexShader(const char* text);

// Development aid: compiles the file "test.vs" into a new vertex shader object.
int CompileVertexShaderTestFile();
