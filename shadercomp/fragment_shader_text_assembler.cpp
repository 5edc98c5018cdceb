// The fragment shader text assembler: lines into records, records into GL_ZEX_fragment_shader
// calls. Words are read from a lower-cased copy of each line, so names and suffixes may be
// written in either case; every lookup takes the first table row that the word begins with.
#include "shadercomp/fragment_shader_text_assembler.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row per mnemonic: for the arithmetic rows, kind equals the source count, and emitArithmetic
// reads it to pick the one-, two- or three-source call; the other rows use named kinds that FsEmit
// or FsParseLine handle apart.
struct FsOpcode {
    const char* name;
    int32_t kind;
    GLenum operation;
    int32_t sourceCount;
};

// clang-format off
const FsOpcode kFsOpcodeTable[] = {
    {"texld",    kFsTextureSample,     0,                 1},
    {"texcrd",   kFsTextureCoordinate, 0,                 1},
    {"texcoord", kFsTextureCoordinate, 0,                 1},
    {"def",      kFsConstant,          0,                 0},
    {"mov",      1,                    GL_MOV_ZEX,        1},
    {"add",      2,                    GL_ADD_ZEX,        2},
    {"mul",      2,                    GL_MUL_ZEX,        2},
    {"sub",      2,                    GL_SUB_ZEX,        2},
    {"dp3",      2,                    GL_DOT3_ZEX,       2},
    {"dp4",      2,                    GL_DOT4_ZEX,       2},
    {"mad",      3,                    GL_MAD_ZEX,        3},
    {"lrp",      3,                    GL_LERP_ZEX,       3},
    {"cnd",      3,                    GL_CND_ZEX,        3},
    {"cmp",      3,                    GL_CND0_ZEX,       3},
    {"dp2a",     3,                    GL_DOT2_ADD_ZEX,   3},
    {"phase",    kFsComment,           0,                 0},
};
// clang-format on

struct FsName {
    const char* name;
    GLenum value;
};

// Destination modifiers, read one after another from the opcode word, so "mul_x2_sat" ORs both
// bits into the record.
const FsName kFsModifierTable[] = {
    {"_x2", GL_2X_BIT_ZEX},        {"_x4", GL_4X_BIT_ZEX},      {"_x8", GL_8X_BIT_ZEX},
    {"_d2", GL_HALF_BIT_ZEX},      {"_d4", GL_QUARTER_BIT_ZEX}, {"_d8", GL_EIGHTH_BIT_ZEX},
    {"_sat", GL_SATURATE_BIT_ZEX},
};

// clang-format off
const FsName kFsRegisterTable[] = {
    {"r0", GL_REG_0_ZEX + 0}, {"r1", GL_REG_0_ZEX + 1}, {"r2", GL_REG_0_ZEX + 2},
    {"r3", GL_REG_0_ZEX + 3}, {"r4", GL_REG_0_ZEX + 4}, {"r5", GL_REG_0_ZEX + 5},
    {"r6", GL_REG_0_ZEX + 6}, {"r7", GL_REG_0_ZEX + 7},
    {"t0", GL_TEXTURE0_ARB + 0}, {"t1", GL_TEXTURE0_ARB + 1}, {"t2", GL_TEXTURE0_ARB + 2},
    {"t3", GL_TEXTURE0_ARB + 3}, {"t4", GL_TEXTURE0_ARB + 4}, {"t5", GL_TEXTURE0_ARB + 5},
    {"t6", GL_TEXTURE0_ARB + 6}, {"t7", GL_TEXTURE0_ARB + 7},
    {"c0", GL_CON_0_ZEX + 0}, {"c1", GL_CON_0_ZEX + 1}, {"c2", GL_CON_0_ZEX + 2},
    {"c3", GL_CON_0_ZEX + 3}, {"c4", GL_CON_0_ZEX + 4}, {"c5", GL_CON_0_ZEX + 5},
    {"c6", GL_CON_0_ZEX + 6}, {"c7", GL_CON_0_ZEX + 7},
    {"v0", GL_PRIMARY_COLOR_ARB},
    {"v1", GL_SECONDARY_INTERPOLATOR_ZEX},
    {"0",  GL_ZERO},
    {"1",  GL_ONE},
};
// clang-format on

const FsName kFsDestinationMasks[] = {
    {".r", GL_RED_BIT_ZEX}, {".g", GL_GREEN_BIT_ZEX}, {".b", GL_BLUE_BIT_ZEX},
    {".a", GL_ALPHA},       {".rgb", GL_RGB},         {".rgba", GL_RGBA},
};

// Suffixes of a texld or texcrd destination, matched against the whole rest of the register word;
// with no suffix the record keeps .str.
const FsName kFsTextureSwizzles[] = {
    {".str", GL_SWIZZLE_STR_ZEX},
    {".stq", GL_SWIZZLE_STQ_ZEX},
    {".str_dr", GL_SWIZZLE_STR_DR_ZEX},
    {".stq_dq", GL_SWIZZLE_STQ_DQ_ZEX},
};

// Source replicates; a source without one keeps GL_NONE.
const FsName kFsReplicates[] = {
    {".r", GL_RED},
    {".g", GL_GREEN},
    {".b", GL_BLUE},
    {".a", GL_ALPHA},
};

// One lower-cased line and the reading position in it.
struct FsLine {
    // text is the line already lower-cased with tabs turned to blanks; position is the index of
    // the next unread character.
    std::string text;
    size_t position = 0;
};

// True when the word holds prefix starting at at; a remainder shorter than the prefix compares
// unequal.
bool startsWith(const std::string& word, size_t at, const char* prefix) {
    return word.compare(at, strlen(prefix), prefix) == 0;
}

// The first row whose name the word begins with at the position, or null.
template <typename Row, size_t count>
const Row* findPrefix(const Row (&table)[count], const std::string& word, size_t at) {
    // Row order decides the match and the rest of the word is left unread: "r1.rgb" finds "r1" and
    // leaves ".rgb", so each caller checks what follows the matched name.
    for (const Row& row : table)
        if (startsWith(word, at, row.name))
            return &row;
    return nullptr;
}

// The row whose name is exactly the rest of the word, or null.
const FsName* findRest(const FsName* table, size_t count, const std::string& word, size_t at) {
    // Unlike findPrefix, nothing may follow the name: ".r" does not match ".rgb", which has its
    // own row.
    for (size_t i = 0; i < count; ++i)
        if (word.compare(at, std::string::npos, table[i].name) == 0)
            return &table[i];
    return nullptr;
}

// Passes the array's size, so callers can hand over the table itself.
template <size_t count>
const FsName* findRest(const FsName (&table)[count], const std::string& word, size_t at) {
    return findRest(table, count, word, at);
}

// Texture records take a coordinate swizzle on the destination and a bare register as their one
// source.
bool isTextureKind(int32_t kind) {
    return kind == kFsTextureSample || kind == kFsTextureCoordinate;
}

// Only the blank is skipped; tabs were already replaced when the line was read.
void FsSkipBlanks(FsLine& line) {
    while (line.position < line.text.size() && line.text[line.position] == ' ') ++line.position;
}

// A word runs to the next blank or comma, and the blanks after it are skipped, leaving the
// position on the comma if there is one; an empty word, as at the end of the line or before a
// second comma, gives -1.
int FsNextWord(FsLine& line, std::string& word) {
    FsSkipBlanks(line);
    size_t start = line.position;
    while (line.position < line.text.size() && line.text[line.position] != ' ' &&
           line.text[line.position] != ',')
        ++line.position;
    word.assign(line.text, start, line.position - start);
    FsSkipBlanks(line);
    return word.empty() ? -1 : 0;
}

// Requires a comma as the next non-blank character, then steps past it and the blanks after it.
int FsExpectComma(FsLine& line) {
    FsSkipBlanks(line);
    if (line.position >= line.text.size() || line.text[line.position] != ',')
        return -1;
    ++line.position;
    FsSkipBlanks(line);
    return 0;
}

// A word starting with ';' makes the whole line a comment; otherwise a leading '+' marks an
// alpha-only instruction, and the name may carry any run of known modifier suffixes, after which
// the word must end.
int FsParseOpcode(FragmentOpRecord& record, FsLine& line) {
    std::string word;
    if (FsNextWord(line, word) != 0)
        return -1;
    if (word[0] == ';') {
        record.kind = kFsComment;
        return 0;
    }
    size_t at = 0;
    record.mask = GL_RGBA;
    // The alpha mask set here is replaced if the destination carries a write-mask suffix.
    if (word[0] == '+') {
        at = 1;
        record.mask = GL_ALPHA;
    }
    const FsOpcode* opcode = findPrefix(kFsOpcodeTable, word, at);
    if (opcode == nullptr)
        return -1;
    record.kind = opcode->kind;
    record.operation = static_cast<int32_t>(opcode->operation);
    record.sourceCount = opcode->sourceCount;
    record.destinationModifiers = 0;
    // Example: "+mul_x4" gives at 1, then 4 after "mul", then 7 after "_x4", which equals the
    // word's length, so the word is accepted.
    at += strlen(opcode->name);
    while (at < word.size() && word[at] == '_') {
        const FsName* modifier = findPrefix(kFsModifierTable, word, at);
        if (modifier == nullptr)
            return -1;
        record.destinationModifiers |= static_cast<int32_t>(modifier->value);
        at += strlen(modifier->name);
    }
    return at == word.size() ? 0 : -1;
}

// A texture instruction takes a coordinate swizzle, any other a write mask; a register with no
// suffix keeps the mask already set (.str for textures, RGBA or ALPHA from the opcode otherwise).
int FsParseDest(FragmentOpRecord& record, FsLine& line) {
    std::string word;
    if (FsNextWord(line, word) != 0)
        return -1;
    const FsName* reg = findPrefix(kFsRegisterTable, word, 0);
    if (reg == nullptr)
        return -1;
    record.destination = static_cast<int32_t>(reg->value);
    size_t at = strlen(reg->name);
    if (isTextureKind(record.kind)) {
        record.mask = GL_SWIZZLE_STR_ZEX;
        if (at == word.size())
            return 0;
        const FsName* swizzle = findRest(kFsTextureSwizzles, word, at);
        if (swizzle == nullptr)
            return -1;
        record.mask = static_cast<int32_t>(swizzle->value);
        return 0;
    }
    if (at == word.size())
        return 0;
    const FsName* mask = findRest(kFsDestinationMasks, word, at);
    if (mask == nullptr)
        return -1;
    record.mask = static_cast<int32_t>(mask->value);
    return 0;
}

// Reads negation, complement and register, then, for arithmetic only, a scale or bias suffix and a
// replicate: "-1-r0_bx2.a" sets negate, complement, bias and 2x and replicates alpha.
int FsParseSource(FragmentOpRecord& record, int index, FsLine& line) {
    std::string word;
    if (FsNextWord(line, word) != 0)
        return -1;
    FragmentOpSource& source = record.sources[index];
    source.modifiers = 0;
    source.replicate = GL_NONE;
    size_t at = 0;
    if (startsWith(word, at, "-")) {
        source.modifiers |= GL_NEGATE_BIT_ZEX;
        at += 1;
    }
    // Tested before the register lookup, so "1-r0" is not read as the register "1"; a plain "-1"
    // still reaches the "1" row and gives GL_ONE negated.
    if (startsWith(word, at, "1-")) {
        source.modifiers |= GL_COMP_BIT_ZEX;
        at += 2;
    }
    const FsName* reg = findPrefix(kFsRegisterTable, word, at);
    if (reg == nullptr)
        return -1;
    source.reg = static_cast<int32_t>(reg->value);
    at += strlen(reg->name);
    // A texture source is a bare register, and any suffix refuses the line.
    if (isTextureKind(record.kind))
        return at == word.size() ? 0 : -1;
    if (startsWith(word, at, "_bx2")) {
        source.modifiers |= GL_BIAS_BIT_ZEX | GL_2X_BIT_ZEX;
        at += 4;
    } else if (startsWith(word, at, "_x2")) {
        source.modifiers |= GL_2X_BIT_ZEX;
        at += 3;
    } else if (word.compare(at, std::string::npos, "_b") == 0) {
        source.modifiers |= GL_BIAS_BIT_ZEX;
        at += 2;
    }
    if (at == word.size())
        return 0;
    const FsName* replicate = findRest(kFsReplicates, word, at);
    if (replicate == nullptr)
        return -1;
    source.replicate = static_cast<int32_t>(replicate->value);
    return 0;
}

// The length of the decimal number at the start of the word (sign, digits, fraction,
// exponent), 0 when it does not begin with one.
size_t decimalNumberLength(const std::string& word) {
    // Examples: "-1.5e3x" gives 6; "1e" gives 1, because the exponent is kept only when a digit
    // follows it; "." or "-" gives 0, having no digit.
    size_t at = 0;
    if (at < word.size() && (word[at] == '+' || word[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < word.size() && word[at] >= '0' && word[at] <= '9') ++at, ++digits;
    if (at < word.size() && word[at] == '.') {
        ++at;
        while (at < word.size() && word[at] >= '0' && word[at] <= '9') ++at, ++digits;
    }
    if (digits == 0)
        return 0;
    if (at < word.size() && word[at] == 'e') {
        size_t exponent = at + 1;
        if (exponent < word.size() && (word[exponent] == '+' || word[exponent] == '-'))
            ++exponent;
        if (exponent < word.size() && word[exponent] >= '0' && word[exponent] <= '9') {
            while (exponent < word.size() && word[exponent] >= '0' && word[exponent] <= '9')
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

// Only the numeric prefix of the word is converted, so "0.5f" reads as 0.5.
int FsParseConstant(FragmentOpRecord& record, int index, FsLine& line) {
    std::string word;
    if (FsNextWord(line, word) != 0)
        return -1;
    size_t length = decimalNumberLength(word);
    if (length == 0)
        return -1;
    double value = strtod(word.substr(0, length).c_str(), nullptr);
    // Clamps to 0 to 1, and a NaN fails the comparison and becomes 0: "-0.25" gives 0 and "2"
    // gives 1.
    if (!(value >= 0.0))
        value = 0.0;
    else if (value > 1.0)
        value = 1.0;
    record.values[index] = static_cast<float>(value);
    return 0;
}

// The opcode, then the destination and a comma, then the operands, each after the first preceded
// by a comma.
int FsParseLine(FragmentOpRecord& record, FsLine& line) {
    if (FsParseOpcode(record, line) != 0)
        return -1;
    if (record.kind == kFsComment)
        return 0;
    if (FsParseDest(record, line) != 0 || FsExpectComma(line) != 0)
        return -1;
    // def takes four values after its destination: "def c0, 0.5, 0, 1, 1".
    if (record.kind == kFsConstant) {
        for (int i = 0; i < 4; ++i)
            if ((i > 0 && FsExpectComma(line) != 0) || FsParseConstant(record, i, line) != 0)
                return -1;
        return 0;
    }
    // A texture instruction reads one source whatever its table row says.
    int sources = isTextureKind(record.kind) ? 1 : record.sourceCount;
    for (int i = 0; i < sources; ++i)
        if ((i > 0 && FsExpectComma(line) != 0) || FsParseSource(record, i, line) != 0)
            return -1;
    return 0;
}

// RGBA gives a colour call with no mask plus an alpha call, RGB only the colour call, ALPHA only
// the alpha call, and a single red, green or blue bit a colour call with that bit.
void emitArithmetic(const FragmentOpRecord& r) {
    const GLenum op = static_cast<GLenum>(r.operation);
    const GLuint dst = static_cast<GLuint>(r.destination);
    const GLuint mod = static_cast<GLuint>(r.destinationModifiers);
    const FragmentOpSource* s = r.sources;
    // The call is chosen by kind, which for arithmetic rows equals the number of sources.
    auto color = [&](GLuint dstMask) {
        if (r.kind == 1)
            gl.glColorFragmentOp1ZEX(op, dst, dstMask, mod, s[0].reg, s[0].replicate,
                                     s[0].modifiers);
        else if (r.kind == 2)
            gl.glColorFragmentOp2ZEX(op, dst, dstMask, mod, s[0].reg, s[0].replicate,
                                     s[0].modifiers, s[1].reg, s[1].replicate, s[1].modifiers);
        else
            gl.glColorFragmentOp3ZEX(op, dst, dstMask, mod, s[0].reg, s[0].replicate,
                                     s[0].modifiers, s[1].reg, s[1].replicate, s[1].modifiers,
                                     s[2].reg, s[2].replicate, s[2].modifiers);
    };
    auto alpha = [&]() {
        if (r.kind == 1)
            gl.glAlphaFragmentOp1ZEX(op, dst, mod, s[0].reg, s[0].replicate, s[0].modifiers);
        else if (r.kind == 2)
            gl.glAlphaFragmentOp2ZEX(op, dst, mod, s[0].reg, s[0].replicate, s[0].modifiers,
                                     s[1].reg, s[1].replicate, s[1].modifiers);
        else
            gl.glAlphaFragmentOp3ZEX(op, dst, mod, s[0].reg, s[0].replicate, s[0].modifiers,
                                     s[1].reg, s[1].replicate, s[1].modifiers, s[2].reg,
                                     s[2].replicate, s[2].modifiers);
    };
    const GLenum mask = static_cast<GLenum>(r.mask);
    if (mask == GL_RGBA || mask == GL_RGB)
        color(GL_NONE);
    if (mask == GL_RGBA || mask == GL_ALPHA)
        alpha();
    if (mask == GL_RED_BIT_ZEX || mask == GL_GREEN_BIT_ZEX || mask == GL_BLUE_BIT_ZEX)
        color(mask);
}

// Walks the records up to the end marker, which FragmentShaderTextAssembler writes after the last
// record.
void FsEmit(const FragmentOpRecord* records) {
    for (const FragmentOpRecord* r = records; r->kind != kFsEndOfList; ++r) {
        const GLuint dst = static_cast<GLuint>(r->destination);
        switch (r->kind) {
            case kFsConstant:
                gl.glSetFragmentShaderConstantZEX(dst, r->values);
                break;
            case kFsTextureSample:
                gl.glSampleMapZEX(dst, r->sources[0].reg, r->mask);
                break;
            case kFsTextureCoordinate:
                gl.glPassTexCoordZEX(dst, r->sources[0].reg, r->mask);
                break;
            default:
                emitArithmetic(*r);
                break;
        }
    }
}

}  // namespace

// The whole text is parsed before any GL call, so an unparsable line or more lines than the record
// array holds gives -1 with nothing sent to GL; 0 means every record was emitted in text order.
int FragmentShaderTextAssembler(const char* text) {
    if (text == nullptr)
        text = "";
    FragmentOpRecord records[kFsMaxRecords];
    memset(records, 0, sizeof records);
    int count = 0;
    size_t position = 0;
    while (text[position] != 0) {
        FsLine line;
        // Upper-case ASCII letters are lowered and tabs become blanks, so the lower-case table
        // names match text in either case.
        while (text[position] != 0 && text[position] != '\r' && text[position] != '\n') {
            unsigned char c = static_cast<unsigned char>(text[position++]);
            line.text += c == '\t' ? ' ' : static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        while (text[position] == '\r') ++position;
        while (text[position] == '\n') ++position;
        // A line of blanks is as empty as an empty one.
        if (line.text.find_first_not_of(' ') == std::string::npos)
            continue;
        // Each line starts from a zeroed record, so fields the line does not set, such as the
        // values of an arithmetic instruction, read 0.
        FragmentOpRecord record;
        memset(&record, 0, sizeof record);
        if (FsParseLine(record, line) != 0)
            return -1;
        if (record.kind == kFsComment)
            continue;
        // The last entry is kept for the end of the list.
        if (count == kFsMaxRecords - 1)
            return -1;
        // A full-colour record followed by an alpha-only one is narrowed to RGB, so the first
        // writes only colour and the second the alpha: "mul r0, t0, v0" then "+mov r0, c0" gives
        // an RGB colour call and an alpha call. A line whose destination ends in ".a" also has the
        // ALPHA mask and narrows the record before it.
        if (count > 0 && record.mask == static_cast<int32_t>(GL_ALPHA) &&
            records[count - 1].mask == static_cast<int32_t>(GL_RGBA))
            records[count - 1].mask = GL_RGB;
        records[count++] = record;
    }
    // count is below kFsMaxRecords here, because the check above refuses a record that would fill
    // the last entry.
    records[count].kind = kFsEndOfList;
    FsEmit(records);
    return 0;
}
