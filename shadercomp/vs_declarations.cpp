// The two passes of the vertex shader compiler, its statement loop and the declarations: ATTRIB
// and PARAM bind GL state in pass 1, constants and temporaries get their local symbols in pass
// 2, OUTPUT names an output register and makes no call.
#include "shadercomp/vertex_shader_compiler.h"

#include <string>

namespace {

// The keyword of a path component, 0 past the last one.
int keywordAt(const int* keywords, int count, int index) {
    // No table row has keyword 0, so a lookup with a position past the end of the path finds
    // nothing and the caller reports the path as unknown. The bound check also keeps the read
    // inside the filled part of the array.
    return index < count ? keywords[index] : kVsNoKeyword;
}

// The index written after a word selects the unit, so texcoord[2] gives GL_TEXTURE0_ARB + 2. The
// index is added as it was read, with no range check.
GLenum textureUnit(int index) {
    return GL_TEXTURE0_ARB + static_cast<GLenum>(index);
}

// What one binding word stands for.
struct KeywordValue {
    int keyword;
    GLenum value;
    // The type that the declared name gets in the symbol table. It later decides the name's letter
    // in the operand patterns of the instructions.
    GLenum dataType;
};

// clang-format off
const KeywordValue kVertexValues[] = {
    {kVsPosition,  GL_CURRENT_VERTEX_EXT,  GL_VECTOR_EXT},
    {kVsNormal,    GL_CURRENT_NORMAL,      GL_VECTOR_EXT},
    {kVsColor,     GL_CURRENT_COLOR,       GL_VECTOR_EXT},
};
// The material words apply to either face. Shininess is the only scalar among them.
const KeywordValue kMaterialValues[] = {
    {kVsAmbient,   GL_AMBIENT,             GL_VECTOR_EXT},
    {kVsDiffuse,   GL_DIFFUSE,             GL_VECTOR_EXT},
    {kVsSpecular,  GL_SPECULAR,            GL_VECTOR_EXT},
    {kVsEmission,  GL_EMISSION,            GL_VECTOR_EXT},
    {kVsShininess, GL_SHININESS,           GL_SCALAR_EXT},
};
const KeywordValue kMatrixValues[] = {
    {kVsModelview,  GL_MODELVIEW_MATRIX,   GL_MATRIX_EXT},
    {kVsProjection, GL_PROJECTION_MATRIX,  GL_MATRIX_EXT},
    {kVsMvp,        GL_MVP_MATRIX_EXT,     GL_MATRIX_EXT},
};
// The plane is looked up from the third path component and the texture coordinate from the fourth,
// as in state.texgen[0].eye.s.
const KeywordValue kTexGenPlanes[] = {
    {kVsEye,       GL_EYE_PLANE,           GL_VECTOR_EXT},
    {kVsObject,    GL_OBJECT_PLANE,        GL_VECTOR_EXT},
};
const KeywordValue kTexGenCoordinates[] = {
    {kVsS, GL_S, GL_VECTOR_EXT},
    {kVsT, GL_T, GL_VECTOR_EXT},
    {kVsR, GL_R, GL_VECTOR_EXT},
    {kVsQ, GL_Q, GL_VECTOR_EXT},
};
// END is the same keyword that ends a program. Inside a path, as state.fog.end, it is read by
// ReadPath and never reaches CompileStatement.
const KeywordValue kFogValues[] = {
    {kVsColor,     GL_FOG_COLOR,           GL_VECTOR_EXT},
    {kVsDensity,   GL_FOG_DENSITY,         GL_SCALAR_EXT},
    {kVsStart,     GL_FOG_START,           GL_SCALAR_EXT},
    {kVsEnd,       GL_FOG_END,             GL_SCALAR_EXT},
};
const KeywordValue kLightValues[] = {
    {kVsPosition,  GL_POSITION,            GL_VECTOR_EXT},
    {kVsAmbient,   GL_AMBIENT,             GL_VECTOR_EXT},
    {kVsDiffuse,   GL_DIFFUSE,             GL_VECTOR_EXT},
    {kVsSpecular,  GL_SPECULAR,            GL_VECTOR_EXT},
};
const KeywordValue kAttenuationValues[] = {
    {kVsConstant,  GL_CONSTANT_ATTENUATION,  GL_SCALAR_EXT},
    {kVsLinear,    GL_LINEAR_ATTENUATION,    GL_SCALAR_EXT},
    {kVsQuadratic, GL_QUADRATIC_ATTENUATION, GL_SCALAR_EXT},
};
// Texcoord has no row here because its register depends on the index. CompileOUTPUT adds that
// index to GL_OUTPUT_TEXTURE_COORD0_EXT.
const KeywordValue kOutputValues[] = {
    {kVsPosition,  GL_OUTPUT_VERTEX_EXT,   GL_VECTOR_EXT},
    {kVsColor,     GL_OUTPUT_COLOR0_EXT,   GL_VECTOR_EXT},
    {kVsSpecular,  GL_OUTPUT_COLOR1_EXT,   GL_VECTOR_EXT},
    {kVsFog,       GL_OUTPUT_FOG_EXT,      GL_VECTOR_EXT},
};
// clang-format on

template <size_t count>
const KeywordValue* findValue(const KeywordValue (&table)[count], int keyword) {
    // This is a linear scan that returns the first row with the keyword. It returns null when no
    // row matches, and every caller turns null into an error line.
    for (const KeywordValue& row : table)
        if (row.keyword == keyword)
            return &row;
    return nullptr;
}

}  // namespace

// Both passes read the same text from its start, so the position and the line counter are reset
// here.
int VertexShaderCompiler::RunPass(int passNumber) {
    pass = passNumber;
    position_ = 0;
    line = 1;
    // Pass 2 opens the shader definition before any statement runs. As a result, every
    // glGenSymbolsEXT for constants and temporaries, and every emitted operation, falls between
    // Begin and End.
    if (pass == 2) {
        gl.glBeginVertexShaderEXT();
        // At this point scratchPool still holds the count from pass 1: the most scratch vectors
        // that any one instruction needs. It is replaced by the first id of a block of that many
        // local vectors. A count of 0 means no instruction masks or swizzles, so the value stays 0
        // and is never used.
        if (scratchPool > 0)
            scratchPool =
                gl.glGenSymbolsEXT(GL_VECTOR_EXT, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, scratchPool);
    }
    ended = false;
    int result = 0;
    // Statements run until END sets ended or one of them returns -1. Any other result, such as the
    // 1 from a TEMPV without ';', lets the loop go on.
    while (!ended) {
        result = CompileStatement();
        if (result == -1)
            break;
    }
    // End is called after a failed statement too, so every Begin that this pass made is closed.
    if (pass == 2)
        gl.glEndVertexShaderEXT();
    return result == -1 ? -1 : 0;
}

int VertexShaderCompiler::CompileStatement() {
    // These are reset per statement. CompileArg uses swizzleCount as the offset into the scratch
    // block, and pass 1 sizes that block from the larger of the two values.
    swizzleCount = 0;
    maskFlag = 0;
    SkipWhite();
    int token = GetToken();
    if (token == -1)
        return -1;
    switch (token) {
        case kVsAttrib:
            return CompileATTRIB();
        case kVsParam:
            return CompilePARAM();
        // TEMPS declares scalars. TEMP and TEMPV both declare vectors.
        case kVsTemps:
            return CompileTEMPS();
        case kVsTemp:
        case kVsTempv:
            return CompileTEMPV();
        case kVsOutput:
            return CompileOUTPUT();
        case kVsIns:
            return CompileINS();
        case kVsExt:
            return CompileEXT();
        case kVsEnd:
            // END only sets the flag. Text after it is never read.
            ended = true;
            return 0;
        default:
            // The ids from kVsNeg to kVsMmu are exactly the instruction keywords, and each one has
            // at least one row in the pattern table.
            if (token >= kVsNeg && token <= kVsMmu)
                return CompileOP(token);
            // A binding word or a plain name cannot start a statement; passing over it would
            // only move the error to a place that explains less.
            return Error("CompileStatement", "unknown statement");
    }
}

// Reads "name =" for ATTRIB, PARAM and OUTPUT. It leaves the position on the first non-white
// character after '='.
int VertexShaderCompiler::ReadNameAndEquals(const char* routine, char* name) {
    SkipWhite();
    if (GetID(name) != 0)
        return Error(routine, "GetID failed");
    if (CheckNewName(routine, name) != 0)
        return -1;
    SkipWhite();
    if (!Accept('='))
        return Error(routine, "expecting =");
    SkipWhite();
    return 0;
}

int VertexShaderCompiler::CheckNewName(const char* routine, const char* name) {
    if (pass != 1)
        return 0;  // pass 2 meets every name again and gives it its generated id
    if (const ShaderSymbol* earlier = FindSymbol(name)) {
        std::string message =
            std::string(name) + " already declared on line " + std::to_string(earlier->line);
        return Error(routine, message.c_str());
    }
    // The line is stored before the rest of the declaration is read. So a statement that spans
    // lines records the line of its name.
    nameLine_ = line;
    return 0;
}

// White space is allowed before the ';'.
int VertexShaderCompiler::ExpectStatementEnd(const char* routine, const char* message) {
    SkipWhite();
    if (!Accept(';'))
        return Error(routine, message);
    return 0;
}

int VertexShaderCompiler::ReadIndex(const char* routine, int* index) {
    // Called after '[' has been taken. There is no SkipWhite before the ']', so the bracket has to
    // follow the number directly.
    if (GetInt(index) != 0)
        return Error(routine, "GetInt failed");
    if (!Accept(']'))
        return Error(routine, "expecting ]");
    return 0;
}

// Keywords joined by dots, each with an optional [index] written directly after it.
int VertexShaderCompiler::ReadPath(const char* routine, Path* path) {
    path->count = 0;
    for (;;) {
        // The component at count is written before the test below, which stops at
        // kMaxPathComponents. So at most ten components are ever filled.
        PathComponent& component = path->components[path->count];
        component.keyword = GetToken();
        // GetToken gives 0 for a name that is no keyword and -1 on failure. Both are refused, so
        // every component is a keyword.
        if (component.keyword <= 0)
            return Error(routine, "unknown token");
        component.index = 0;
        // The '[' has to follow the word directly. A component without an index gets 0, so
        // vertex.texcoord means unit 0.
        if (Accept('[') && ReadIndex(routine, &component.index) != 0)
            return -1;
        ++path->count;
        // A path longer than ten components stops here. The unread rest is left for
        // ExpectStatementEnd, which then finds no ';'.
        if (path->count == kMaxPathComponents || !Accept('.'))
            return 0;
    }
}

int VertexShaderCompiler::BindVertexOrMaterial(const Path& path, Binding* binding) {
    int keywords[kMaxPathComponents] = {};
    for (int i = 0; i < path.count; ++i) keywords[i] = path.components[i].keyword;
    const int count = path.count;
    const int second = keywordAt(keywords, count, 1);
    // A vertex path needs exactly two components. vertex.normal binds GL_CURRENT_NORMAL, and
    // vertex.texcoord[1] binds the current texture coordinates of unit 1.
    if (keywords[0] == kVsVertex) {
        binding->dataType = GL_VECTOR_EXT;
        const KeywordValue* value = findValue(kVertexValues, second);
        if (count == 2 && value != nullptr)
            binding->id = gl.glBindParameterEXT(value->value);
        else if (count == 2 && second == kVsTexcoord)
            binding->id = gl.glBindTextureUnitParameterEXT(textureUnit(path.components[1].index),
                                                           GL_CURRENT_TEXTURE_COORDS);
        else
            return Error("CompileATTRIB", "unknown vertex. attrib");
        return 0;
    }
    // The face word is optional. material.front.diffuse has count 3 and its attribute at position
    // 2, while material.ambient has count 2 and its attribute at position 1.
    const bool faced = second == kVsFront || second == kVsBack;
    const int attribute = faced ? 2 : 1;
    const KeywordValue* value = findValue(kMaterialValues, keywordAt(keywords, count, attribute));
    if (count != attribute + 1 || value == nullptr)
        return Error("CompileATTRIB", "unknown material. attrib");
    binding->dataType = value->dataType;
    // A path without a face word binds GL_FRONT.
    binding->id =
        gl.glBindMaterialParameterEXT(second == kVsBack ? GL_BACK : GL_FRONT, value->value);
    return 0;
}

int VertexShaderCompiler::BindState(const Path& path, Binding* binding) {
    int keywords[kMaxPathComponents] = {};
    for (int i = 0; i < path.count; ++i) keywords[i] = path.components[i].keyword;
    const int count = path.count;
    // The index comes from the second component, as in state.light[1] or state.texgen[2]. The
    // texture matrix case reads its unit from the third component instead.
    const int index = count > 1 ? path.components[1].index : 0;
    const int third = keywordAt(keywords, count, 2);
    const int fourth = keywordAt(keywords, count, 3);
    const char* routine = "CompilePARAM";
    switch (keywordAt(keywords, count, 1)) {
        case kVsMatrix: {
            binding->dataType = GL_MATRIX_EXT;
            const KeywordValue* value = findValue(kMatrixValues, third);
            // state.matrix.mvp binds through the table. state.matrix.texture[1] binds the texture
            // matrix of unit 1.
            if (count == 3 && value != nullptr)
                binding->id = gl.glBindParameterEXT(value->value);
            else if (count == 3 && third == kVsTexture)
                binding->id = gl.glBindTextureUnitParameterEXT(
                    textureUnit(path.components[2].index), GL_TEXTURE_MATRIX);
            else
                return Error(routine, "state.matrix. unknown token\n");
            return 0;
        }
        case kVsTexgen: {
            binding->dataType = GL_VECTOR_EXT;
            const KeywordValue* plane = findValue(kTexGenPlanes, third);
            // The plane is checked first so that its error message names the right part of the
            // path.
            if (plane == nullptr)
                return Error(routine, "state.texgen. unknown token\n");
            const KeywordValue* coordinate = findValue(kTexGenCoordinates, fourth);
            if (count != 4 || coordinate == nullptr)
                return Error(routine, "state.texgen.*. unknown token\n");
            // For example, state.texgen[1].eye.s binds the eye plane of coordinate S on
            // GL_TEXTURE0_ARB + 1.
            binding->id =
                gl.glBindTexGenParameterEXT(textureUnit(index), coordinate->value, plane->value);
            return 0;
        }
        case kVsFog: {
            const KeywordValue* value = findValue(kFogValues, third);
            if (count != 3 || value == nullptr)
                return Error(routine, "state.fog. unknown token\n");
            binding->dataType = value->dataType;
            binding->id = gl.glBindParameterEXT(value->value);
            return 0;
        }
        case kVsLight: {
            const KeywordValue* value = nullptr;
            // The attenuation factors take one more component: state.light[0].attenuation.linear
            // has count 4, while state.light[0].diffuse has count 3.
            if (third == kVsAttenuation) {
                value = findValue(kAttenuationValues, fourth);
                if (count != 4 || value == nullptr)
                    return Error(routine, "state.light.attenuation. unknown token\n");
            } else {
                value = findValue(kLightValues, third);
                if (count != 3 || value == nullptr)
                    return Error(routine, "state.light. unknown token\n");
            }
            binding->dataType = value->dataType;
            // The light number is added to GL_LIGHT0, so light[3] gives GL_LIGHT3.
            binding->id =
                gl.glBindLightParameterEXT(GL_LIGHT0 + static_cast<GLenum>(index), value->value);
            return 0;
        }
        default:
            return Error(routine, "state. unknown token\n");
    }
}

int VertexShaderCompiler::CompileATTRIB() {
    char name[kIdentifierBuffer];
    if (ReadNameAndEquals("CompileATTRIB", name) != 0)
        return -1;
    Path path;
    if (ReadPath("CompileATTRIB", &path) != 0)
        return -1;
    if (ExpectStatementEnd("CompileATTRIB", "expecting ;") != 0)
        return -1;
    // The syntax is checked in both passes, so pass 2 ends the statement at the same place as pass
    // 1.
    int first = path.components[0].keyword;
    if (first != kVsVertex && first != kVsMaterial)
        return Error("CompileATTRIB", "unknown attrib");
    // The binding is made only once. The bound id is kept in the symbol table from pass 1, and
    // pass 2 finds it there when an instruction names the attribute.
    if (pass != 1)
        return 0;
    Binding binding;
    if (BindVertexOrMaterial(path, &binding) != 0)
        return -1;
    if (AddSymbol(name, binding.id, binding.dataType, kVsReadable) != 0)
        return Error("CompileATTRIB", "AddSymbol failed");
    return 0;
}

int VertexShaderCompiler::CompilePARAM() {
    const char* routine = "CompilePARAM";
    char name[kIdentifierBuffer];
    if (ReadNameAndEquals(routine, name) != 0)
        return -1;
    // After '{' the text is either a list of one to four floats or a state path in braces.
    bool braced = Accept('{');
    if (braced) {
        // The position and line are saved so that a first value that is not a float can be undone
        // and the text read again as a path.
        size_t afterBrace = position_;
        int lineAfterBrace = line;
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (GetFloat(&values[0]) == 0) {
            int count = 1;
            for (;;) {
                SkipWhite();
                // The loop stops at '}' or after four values. A fifth value leaves its ',' unread,
                // and Accept('}') then fails.
                if (PeekChar() == '}' || count == 4)
                    break;
                if (!Accept(','))
                    return Error(routine, "expected ,");
                if (GetFloat(&values[count]) != 0)
                    return Error(routine, "GetFloat failed");
                ++count;
            }
            if (!Accept('}'))
                return Error(routine, "expected }");
            if (ExpectStatementEnd(routine, "expecting ;") != 0)
                return -1;
            // {2.5} declares a scalar, and {1, 2, 3} declares a vector.
            GLenum dataType = count == 1 ? GL_SCALAR_EXT : GL_VECTOR_EXT;
            if (pass == 1) {
                // Pass 1 enters only the name and the type, because the constant's symbol is
                // generated in pass 2 between Begin and End.
                if (AddSymbolWithoutId(name, dataType, kVsReadable) != 0)
                    return Error(routine, "AddSymbol failed");
                return 0;
            }
            // Each constant gets its own local constant symbol. values always holds four floats
            // with the missing ones left at 0, so {1, 2} sets (1, 2, 0, 0).
            GLuint id = gl.glGenSymbolsEXT(dataType, GL_LOCAL_CONSTANT_EXT, GL_FULL_RANGE_EXT, 1);
            AddSymbol(name, id, dataType, kVsReadable);
            gl.glSetLocalConstantEXT(id, GL_FLOAT, values);
            return 0;
        }
        // The rewind also restores the line counter, in case GetFloat crossed a line break.
        position_ = afterBrace;
        line = lineAfterBrace;
        SkipWhite();
    }
    Path path;
    if (ReadPath(routine, &path) != 0)
        return -1;
    // A closing brace is needed only when one was opened, so both "{state.fog.color}" and
    // "state.fog.color" are read.
    if (braced) {
        SkipWhite();
        if (!Accept('}'))
            return Error(routine, "expecting }");
    }
    if (ExpectStatementEnd(routine, "expecting ;") != 0)
        return -1;
    if (path.components[0].keyword != kVsState)
        return Error(routine, "unknown attrib");
    if (pass != 1)
        return 0;
    Binding binding;
    if (BindState(path, &binding) != 0)
        return -1;
    if (AddSymbol(name, binding.id, binding.dataType, kVsReadable) != 0)
        return Error(routine, "AddSymbol failed");
    return 0;
}

int VertexShaderCompiler::DeclareTemporaries(const char* routine, GLenum dataType) {
    char name[kIdentifierBuffer];
    // Names are separated by commas, as in "TEMPV a, b, c;".
    do {
        SkipWhite();
        if (GetID(name) != 0)
            return Error(routine, "GetID failed");
        if (CheckNewName(routine, name) != 0)
            return -1;
        // Temporaries are both readable and writable. In pass 2 each name gets one local symbol,
        // generated inside Begin and End.
        if (pass == 1) {
            if (AddSymbolWithoutId(name, dataType, kVsReadable | kVsWritable) != 0)
                return Error(routine, "AddSymbol failed");
        } else {
            GLuint id = gl.glGenSymbolsEXT(dataType, GL_LOCAL_EXT, GL_FULL_RANGE_EXT, 1);
            AddSymbol(name, id, dataType, kVsReadable | kVsWritable);
        }
        SkipWhite();
    } while (Accept(','));
    // Returns 0 after ';' and 1 without it. A result of 1 has written no error line.
    return Accept(';') ? 0 : 1;
}

int VertexShaderCompiler::CompileTEMPS() {
    int result = DeclareTemporaries("CompileTEMPS", GL_SCALAR_EXT);
    // TEMPS turns a missing ';' into an error. CompileTEMPV passes the 1 up to RunPass, which
    // stops only on -1.
    if (result == 1)
        return Error("CompileTEMPS", "whatever we got we didnt expect");
    return result;
}

// Without a closing ";" the statement ends at the last name: the next statement begins there.
int VertexShaderCompiler::CompileTEMPV() {
    return DeclareTemporaries("CompileTEMPV", GL_VECTOR_EXT);
}

int VertexShaderCompiler::CompileOUTPUT() {
    const char* routine = "CompileOUTPUT";
    char name[kIdentifierBuffer];
    if (ReadNameAndEquals(routine, name) != 0)
        return -1;
    // Any keyword passes this first test, and only RESULT passes the second one.
    int token = GetToken();
    if (token <= 0)
        return Error(routine, "unknown token");
    if (token != kVsResult)
        return Error(routine, "unexpected token");
    if (!Accept('.'))
        return Error(routine, "expecting .");
    int attribute = GetToken();
    if (attribute == -1)
        return Error(routine, "unknown result. attrib");
    int index = 0;
    // An index is read only for texcoord. On any other word a '[' stays unread and
    // ExpectStatementEnd fails.
    if (attribute == kVsTexcoord && Accept('[') && ReadIndex(routine, &index) != 0)
        return -1;
    if (ExpectStatementEnd(routine, "expecting ;") != 0)
        return -1;
    const KeywordValue* value = findValue(kOutputValues, attribute);
    GLuint output = 0;
    if (value != nullptr)
        output = value->value;
    else if (attribute == kVsTexcoord)
        output = GL_OUTPUT_TEXTURE_COORD0_EXT + static_cast<GLuint>(index);
    else
        return Error(routine, "unknown result. attrib");
    // The output register enum itself becomes the symbol id. The symbol is writable but not
    // readable, so it can only be a destination, and pass 2 finds it from pass 1.
    if (pass == 1 && AddSymbol(name, output, GL_VECTOR_EXT, kVsWritable) != 0)
        return Error(routine, "AddSymbol failed");
    return 0;
}
