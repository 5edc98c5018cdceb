// The grammar of the ARB program parser: the statement loop, declarations, instructions,
// operands with their bindings, indices, relative addresses and selectors.
//
// Each step returns 0 or 1; the first step that fails sets the message and the whole parse
// ends, so no step ever resumes after an error.
#include <climits>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "shadercomp/arb_program_parser.h"

namespace {

// Compares two texts; a null first argument counts as no match, so a word the reader failed to
// read never equals any keyword, while the second argument must not be null.
bool same(const char* a, const char* b) {
    return a != nullptr && strcmp(a, b) == 0;
}

// A name the parser's pool holds; null when the reader read nothing.
class OwnedText {
public:
    explicit OwnedText(const char* text) : text_(text) {}
    const char* get() const { return text_; }
    void reset(const char* text) { text_ = text; }
    bool empty() const { return text_ == nullptr; }

private:
    // Only the pointer is stored; nothing releases the text when an OwnedText goes away.
    const char* text_;
};

// Position of c in a four-letter component set, or -1.
int componentOf(const char* set, int c) {
    // Looks only at set[0] to set[3], so a value that is no character, such as an end-of-text mark
    // from the reader, simply yields -1.
    for (int i = 0; i < 4; ++i) {
        if (set[i] == c)
            return i;
    }
    return -1;
}

}  // namespace

// Copies the source, then reserves the instruction, symbol and resolution lists and builds an
// empty name index before any parsing starts.
ArbProgramParser::ArbProgramParser(const char* source, unsigned sourceLength)
    : kind(kArbKindNone),
      kindMask(0),
      text(nullptr),
      length(0),
      position(0),
      line(0),
      errorLine(0),
      errorPosition(0),
      pendingEndReads(0),
      pool_(nullptr),
      poolLeft_(0) {
    // An empty message means no step has reported an error yet.
    message[0] = '\0';
    // Exact growth would copy every record on each append.
    symbols.policy = kGrowDouble;
    instructions.policy = kGrowDouble;
    resolvedSymbols.policy = kGrowDouble;
    word_.policy = kGrowDouble;
    // One byte is allocated for empty source, so a zero length does not depend on what malloc does
    // with zero.
    text = static_cast<char*>(malloc(sourceLength > 0 ? sourceLength : 1));
    if (text != nullptr && source != nullptr) {
        memcpy(text, source, sourceLength);
        length = sourceLength;
    }
    // Every instruction and declaration ends with ';' and a list names one symbol per ',':
    // the lists are reserved once for what the text can hold, so they never move.
    unsigned statements = 0, separators = 0;
    // Counts the characters that can end a declaration or separate names, an upper bound on the
    // symbols and instructions the text can declare.
    for (unsigned i = 0; i < length; ++i) {
        statements += text[i] == ';';
        separators += text[i] == ',' || text[i] == ':';
    }
    // Example: "TEMP a, b;" gives one ';' and one ',', so instructionRoom is 1 and symbolRoom is
    // 2, each capped by its maximum.
    unsigned instructionRoom = statements < kMaxInstructions ? statements : kMaxInstructions;
    unsigned symbolRoom =
        statements + separators < kMaxSymbols ? statements + separators : kMaxSymbols;
    // Grow adds elements to count; setting count back to 0 keeps the room reserved while the list
    // starts empty.
    if (instructionRoom > 0 && instructions.Grow(instructionRoom) == 0)
        instructions.count = 0;
    if (symbolRoom > 0 && symbols.Grow(symbolRoom) == 0)
        symbols.count = 0;
    if (symbolRoom > 0 && resolvedSymbols.Grow(symbolRoom) == 0)
        resolvedSymbols.count = 0;
    // The index size stays a power of two so a hash can be masked into it, and exceeds twice the
    // symbols plus one; for symbolRoom 10 it needs 22 and gets 32.
    unsigned places = 16;
    while (places < 2 * symbolRoom + 2) places *= 2;
    // Every place starts at -1, which marks it empty; if Grow fails, count stays 0 and addSymbol
    // then refuses every symbol.
    if (nameIndex.Grow(places) == 0) {
        for (unsigned i = 0; i < nameIndex.count; ++i) nameIndex.data[i] = -1;
    }
}

// The pool blocks form a chain through next and are freed one by one, so every name handed out by
// intern is invalid after this.
ArbProgramParser::~ArbProgramParser() {
    free(text);
    while (pool_ != nullptr) {
        PoolBlock* next = pool_->next;
        free(pool_);
        pool_ = next;
    }
}

// Names live in blocks that never move, each copied once: symbols and operands point at them.
const char* ArbProgramParser::intern(const char* name, unsigned size) {
    constexpr unsigned kBlockSize = 4096;
    // Each name needs one byte more than its size for the terminating zero.
    if (size + 1 > poolLeft_) {
        // A name longer than a block gets a block of exactly its own size; the rest of the
        // previous block is left unused.
        unsigned room = size + 1 > kBlockSize ? size + 1 : kBlockSize;
        PoolBlock* block = static_cast<PoolBlock*>(malloc(sizeof(PoolBlock) + room));
        if (block == nullptr)
            return nullptr;
        block->next = pool_;
        pool_ = block;
        // The characters start right after the PoolBlock header within the same allocation.
        poolNext_ = reinterpret_cast<char*>(block + 1);
        poolLeft_ = room;
    }
    char* copy = poolNext_;
    memcpy(copy, name, size);
    copy[size] = '\0';
    poolNext_ += size + 1;
    poolLeft_ -= size + 1;
    return copy;
}

bool ArbProgramParser::isVertexKind() const {
    return kind == kArbKindVertex || kind == kArbKindExtendedVertex;
}

bool ArbProgramParser::isFragmentKind() const {
    return kind == kArbKindFragment || kind == kArbKindExtendedFragment;
}

// The place of name in the index: where its first symbol is listed, or the empty place where
// it would be. The index never fills up, since it has twice as many places as symbols.
unsigned ArbProgramParser::nameIndexPlace(const char* name) const {
    // Hashes the bytes of the name with the FNV-1a constants.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char* c = name; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    // Masking works only because the index size is always a power of two (16, doubled as needed).
    const unsigned mask = nameIndex.count - 1;
    unsigned place = hash & mask;
    // Linear probing: steps to the next place, wrapping at the end, until it finds the name or an
    // empty place; the loop ends because addSymbol keeps at most half the places in use.
    while (nameIndex.data[place] >= 0 && !same(symbols.data[nameIndex.data[place]].name, name))
        place = (place + 1) & mask;
    return place;
}

// Twice the places, every first symbol of a name listed again.
int ArbProgramParser::growNameIndex() {
    // Copies the current places aside, extends the index to twice its size, clears it, then
    // reinserts each listed symbol by its name, since its place depends on the index size.
    unsigned places = nameIndex.count * 2;
    GrowArray<int> old;
    if (old.Grow(nameIndex.count) != 0)
        return 1;
    for (unsigned i = 0; i < nameIndex.count; ++i) old.data[i] = nameIndex.data[i];
    // Grow adds places - count elements, which brings count up to places.
    if (nameIndex.Grow(places - nameIndex.count) != 0)
        return 1;
    for (unsigned i = 0; i < nameIndex.count; ++i) nameIndex.data[i] = -1;
    for (unsigned i = 0; i < old.count; ++i) {
        if (old.data[i] >= 0)
            nameIndex.data[nameIndexPlace(symbols.data[old.data[i]].name)] = old.data[i];
    }
    return 0;
}

// Returns the symbol a name resolves to: itself for most symbols, the target for an alias, and -1
// for a null name, a missing index, an unknown name or an alias whose target is not yet known.
int ArbProgramParser::findSymbol(const char* name) const {
    if (name == nullptr || nameIndex.count == 0)
        return -1;
    int symbol = nameIndex.data[nameIndexPlace(name)];
    // The index lists the first symbol of the name; resolvedSymbols turns that into the symbol
    // actually meant.
    return symbol < 0 ? -1 : resolvedSymbols.data[symbol];
}

// Non-references carry their own value; a reference is looked up again by name, giving null if the
// name no longer resolves.
const ArbOperand* ArbProgramParser::valueOf(const ArbOperand& operand) const {
    if (operand.kind != kArbOperandReference)
        return &operand;
    int symbol = findSymbol(operand.name);
    return symbol < 0 ? nullptr : &symbols.data[symbol].value;
}

// True for a literal or a program parameter, whether given directly or through a declared name.
int ArbProgramParser::isConstantOperand(const ArbOperand& operand) const {
    const ArbOperand* value = valueOf(operand);
    return value != nullptr &&
           (value->kind == kArbOperandLiteral || value->kind == kArbOperandParameter);
}

int ArbProgramParser::isTexCoordOperand(const ArbOperand& operand) const {
    const ArbOperand* value = valueOf(operand);
    return value != nullptr && value->kind == kArbOperandInput &&
           value->binding == kArbBindingTexCoord;
}

// resolvesTo: the symbol an ALIAS stands for (-1 while unknown); any other symbol stands for
// itself, which the caller says with -2.
int ArbProgramParser::addSymbol(const char* name, const ArbOperand& value, int resolvesTo) {
    // Checked before appending, so at most kMaxSymbols symbols are ever listed.
    if (symbols.count >= kMaxSymbols) {
        error("Too many symbols");
        return 1;
    }
    ArbSymbol symbol;
    symbol.name = name;
    symbol.value = value;
    int index = static_cast<int>(symbols.count);
    if (symbols.Append(symbol) != 0) {
        error("Out of memory");
        return 1;
    }
    // The resolution is appended at the same position as the symbol, and the index doubles as soon
    // as more than half its places would be in use.
    if (nameIndex.count == 0 ||
        resolvedSymbols.Append(resolvesTo == -2 ? index : resolvesTo) != 0 ||
        (2 * symbols.count > nameIndex.count && growNameIndex() != 0)) {
        // Undoes the append so symbols and resolvedSymbols keep one entry per symbol.
        symbols.count--;  // keep the two lists the same length
        resolvedSymbols.count = symbols.count;
        error("Out of memory");
        return 1;
    }
    // Only the first symbol of a name is found (labels may repeat a name).
    unsigned place = nameIndexPlace(name);
    if (nameIndex.data[place] < 0)
        nameIndex.data[place] = index;
    return 0;
}

// Reads one statement per pass until END returns 0; any failing step returns 1 at once, and text
// that runs out before END fails at the keyword read.
int ArbProgramParser::parse() {
    for (;;) {
        skipBlanks();
        int labelFlag = 0;
        OwnedText word(readKeywordName(&labelFlag));
        if (word.empty()) {
            error("Expected keyword.");
            return 1;
        }
        // A label names the position of the next instruction, so its index is the number of
        // instructions read so far.
        if (labelFlag) {
            ArbOperand label;
            label.kind = kArbOperandLabel;
            label.setName(word.get());
            label.index = instructions.count;
            if (addSymbol(word.get(), label, -2) != 0)
                return 1;
            continue;
        }
        // Before a header the mask is 0, so only the headers handled just below are accepted as
        // the first statement.
        int keyword = lookupKeyword(word.get(), kindMask);
        if (kind == kArbKindNone) {
            switch (keyword) {
                case kArbKeywordFragmentHeader:
                    kind = kArbKindFragment;
                    kindMask = kArbMaskFragment;
                    break;
                case kArbKeywordVertexHeader:
                    kind = kArbKindVertex;
                    kindMask = kArbMaskVertex;
                    break;
                case kArbKeywordExtendedFragmentHeader:
                    kind = kArbKindExtendedFragment;
                    kindMask = kArbMaskExtendedFragment;
                    break;
                case kArbKeywordExtendedVertexHeader:
                    kind = kArbKindExtendedVertex;
                    kindMask = kArbMaskExtendedVertex;
                    break;
                default:
                    error("Expected program type marker");
                    return 1;
            }
            continue;
        }
        // Unknown and out-of-mask keywords both arrive here as a negative value.
        if (keyword < 0) {
            error("unknown keyword");
            return 1;
        }
        int failed = 0;
        switch (keyword) {
            case kArbKeywordFragmentHeader:
            case kArbKeywordVertexHeader:
            case kArbKeywordExtendedFragmentHeader:
            case kArbKeywordExtendedVertexHeader:
                error("Program type already defined.");
                return 1;
            case kArbKeywordEnd:
                return 0;
            case kArbKeywordOption:
                break;  // the option's name is read as the next statement
            case kArbKeywordAlias:
                failed = parseAlias();
                break;
            case kArbKeywordAttrib:
                failed = parseBindingDeclaration(kUseAttribDeclaration);
                break;
            case kArbKeywordOutput:
                failed = parseBindingDeclaration(kUseResultDeclaration);
                break;
            case kArbKeywordTemp:
                failed = parseNameList(kArbOperandTemp);
                break;
            case kArbKeywordAddress:
                failed = parseNameList(kArbOperandAddress);
                break;
            case kArbKeywordParam:
                failed = parseParam();
                break;
            default:
                failed = parseInstruction(keyword);
                break;
        }
        if (failed)
            return 1;
    }
}

// The name of a declaration, which must not exist yet. The caller owns *name.
int ArbProgramParser::readDeclaredName(const char** name) {
    // On success *name points into the parser's pool; on failure it is null.
    skipBlanks();
    *name = readIdentifierName();
    if (*name == nullptr) {
        error("Expected identifier");
        return 1;
    }
    // Any name that already resolves is refused, whether it is a label, a declaration or an alias.
    if (findSymbol(*name) >= 0) {
        error("Already declared");
        *name = nullptr;
        return 1;
    }
    return 0;
}

// Declares "ALIAS name = target;" where target must already resolve.
int ArbProgramParser::parseAlias() {
    const char* rawName;
    if (readDeclaredName(&rawName) != 0)
        return 1;
    OwnedText name(rawName);
    ArbOperand alias;
    alias.kind = kArbOperandAlias;
    // Added before the target is read with resolution -1, so "ALIAS a = a;" cannot find its own
    // name and fails with the destination error.
    if (addSymbol(name.get(), alias, -1) != 0)
        return 1;
    unsigned index = symbols.count - 1;
    skipBlanks();
    if (expectChar('=') != 0) {
        error("Expected =");
        return 1;
    }
    skipBlanks();
    OwnedText target(readIdentifierName());
    int resolved = findSymbol(target.get());
    if (resolved < 0) {
        error("Cannot find destination for alias");
        return 1;
    }
    symbols.data[index].value.setName(target.get());
    // From now on findSymbol on the alias yields whatever the target resolves to, so a chain of
    // aliases ends at the first real symbol.
    resolvedSymbols.data[index] = resolved;
    skipBlanks();
    return expectSemicolon();
}

// Declares "ATTRIB name = binding;" or "OUTPUT name = binding;", use telling which binding words
// are allowed.
int ArbProgramParser::parseBindingDeclaration(unsigned use) {
    const char* rawName;
    if (readDeclaredName(&rawName) != 0)
        return 1;
    OwnedText name(rawName);
    skipBlanks();
    if (expectChar('=') != 0) {
        error("Expected =");
        return 1;
    }
    // The symbol is listed first, empty, and its value is then filled in place; the lists were
    // reserved in the constructor so the record's address holds.
    if (addSymbol(name.get(), ArbOperand(), -2) != 0)
        return 1;
    skipBlanks();
    if (parseBindingWord(&symbols.data[symbols.count - 1].value, use) != 0)
        return 1;
    skipBlanks();
    return expectSemicolon();
}

// Declares "TEMP a, b, c;" or the same for ADDRESS, each name a symbol of the given kind that
// names itself.
int ArbProgramParser::parseNameList(unsigned operandKind) {
    for (;;) {
        const char* rawName;
        if (readDeclaredName(&rawName) != 0)
            return 1;
        OwnedText name(rawName);
        ArbOperand value;
        value.kind = operandKind;
        value.setName(name.get());
        if (addSymbol(name.get(), value, -2) != 0)
            return 1;
        skipBlanks();
        // The separator is read directly: ';' ends the list, ',' asks for another name.
        int c = getChar();
        if (c == ';')
            return 0;
        if (c != ',') {
            ungetChar();
            error("Expected , or ;");
            return 1;
        }
    }
}

// Declares "PARAM name = value;", "name[] = {...}" or "name[n] = {...}"; the bracket must follow
// the name directly, as no blanks are skipped before it.
int ArbProgramParser::parseParam() {
    const char* rawName;
    if (readDeclaredName(&rawName) != 0)
        return 1;
    OwnedText name(rawName);
    if (addSymbol(name.get(), ArbOperand(), -2) != 0)
        return 1;
    ArbSymbol* symbol = &symbols.data[symbols.count - 1];
    if (expectChar('[') == 0) {
        skipBlanks();
        if (expectChar(']') == 0) {
            // Empty brackets leave the size open, marked -1.
            symbol->arraySize = -1;
        } else {
            unsigned size;
            if (readInteger(&size) != 0)
                return 1;
            // The read value is unsigned, so this check keeps the cast to int from turning large
            // sizes negative.
            if (size > INT_MAX) {
                error("Integer too large");
                return 1;
            }
            symbol->arraySize = static_cast<int>(size);
            skipBlanks();
            if (expectChar(']') != 0) {
                error("Expected ]");
                return 1;
            }
        }
    }
    skipBlanks();
    if (expectChar('=') != 0) {
        error("Expected =");
        return 1;
    }
    skipBlanks();
    // The brace, when present, is consumed here, and parseParamValue reads the closing one.
    bool hasBrace = expectChar('{') == 0;
    if (parseParamValue(symbol, hasBrace) != 0)
        return 1;
    skipBlanks();
    return expectSemicolon();
}

// Fills the parameter's value either from numbers or from a program binding.
int ArbProgramParser::parseParamValue(ArbSymbol* symbol, bool hasBrace) {
    ArbOperand* value = &symbol->value;
    if (!hasBrace) {
        // Without a brace only a plain parameter, with arraySize 0, may take a value.
        if (symbol->arraySize != 0) {
            error("Expected array");
            return 1;
        }
        // A nonzero result sends the text to the binding reader; zero reads a single number.
        if (isNumberStart() != 0)
            return parseBindingWord(value, kUseParameterDeclaration);
        double number;
        if (readFloat(&number) != 0)
            return 1;
        value->kind = kArbOperandLiteral;
        // A single number fills every component: "PARAM h = 0.5;" gives (0.5, 0.5, 0.5, 0.5).
        for (float& component : value->value) component = static_cast<float>(number);
        return 0;
    }
    skipBlanks();
    if (isNumberStart() == 0) {
        // Missing components keep these defaults: "{1, 2}" gives (1, 2, 0, 1).
        float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (float& component : components) {
            skipBlanks();
            double number;
            if (readFloat(&number) != 0)
                return 1;
            component = static_cast<float>(number);
            skipBlanks();
            // A value without a following comma ends the list; after the fourth value the loop
            // ends anyway.
            if (expectChar(',') != 0)
                break;
        }
        value->kind = kArbOperandLiteral;
        memcpy(value->value, components, sizeof components);
    } else if (parseBindingWord(value, kUseParameterDeclaration) != 0) {
        return 1;
    }
    skipBlanks();
    if (expectChar('}') != 0) {
        error("Expected }");
        return 1;
    }
    return 0;
}

// What each operand of an instruction may be, by opcode and position.
unsigned ArbProgramParser::operandUse(unsigned opcode, unsigned position) {
    // Destinations are written with an optional mask; sources are read with an optional swizzle
    // and sign.
    constexpr unsigned kDestination = kUseWrite | kUseWriteMask;
    constexpr unsigned kSource = kUseRead | kUseSwizzle | kUseNegate;
    constexpr unsigned kScalarSource = kUseRead | kUseNegate | kUseOneComponent;
    switch (opcode) {
        case kArbOpJMP:
        case kArbOpJZ:
        case kArbOpJNZ:
        case kArbOpJGT:
        case kArbOpJGE:
        case kArbOpJLT:
        case kArbOpJLE:
            // Jumps take a label, then one selected component to test.
            return position == 0 ? unsigned(kUseLabel) : unsigned(kUseRead | kUseOneComponent);
        case kArbOpTEX:
        case kArbOpTXB:
        case kArbOpTXP: {
            // Indexed by position, so it holds for the four operands these opcodes have.
            static const unsigned uses[4] = {kDestination, kSource, kUseTextureUnit,
                                             kUseTextureTarget};
            return uses[position];
        }
        case kArbOpKIL:
            // KIL's operand may be read but takes neither a swizzle nor a sign.
            return kUseRead;
        case kArbOpSIN:
        case kArbOpCOS:
        case kArbOpSCS:
        case kArbOpLG2:
        case kArbOpEX2:
        case kArbOpLOG:
        case kArbOpEXP:
        case kArbOpPOW:
        case kArbOpRSQ:
        case kArbOpRCP:
            // These opcodes read scalars: each source must select exactly one component.
            return position == 0 ? kDestination : kScalarSource;
        default:
            return position == 0 ? kDestination : kSource;
    }
}

int ArbProgramParser::parseInstruction(int keyword) {
    // Indexed by the keyword, which parse has already checked is not negative.
    const ArbKeyword& row = ArbKeywordTable[keyword];
    if (instructions.count >= kMaxInstructions) {
        error("Too many instructions");
        return 1;
    }
    ArbInstruction instruction;
    instruction.opcode = row.opcode;
    instruction.saturate = row.saturate;
    instruction.operandCount = row.operandCount;
    instruction.line = line + 1;  // the counter starts at 0
    // The record is appended before its operands are read so they are filled in place; on a later
    // failure the whole parse ends, so a half-filled record is never used.
    if (instructions.Append(instruction) != 0) {
        error("Out of memory");
        return 1;
    }
    ArbInstruction* added = &instructions.data[instructions.count - 1];
    for (unsigned i = 0; i < row.operandCount; ++i) {
        skipBlanks();
        if (parseOperand(&added->operands[i], operandUse(row.opcode, i)) != 0)
            return 1;
        skipBlanks();
        // Operands are separated by commas; the last one must be followed by ';'.
        if (i + 1 < row.operandCount) {
            if (expectComma() != 0)
                return 1;
        } else {
            return expectSemicolon();
        }
    }
    return 0;
}

int ArbProgramParser::parseOperand(ArbOperand* operand, unsigned use) {
    // A leading '-' is taken only where the use allows a sign and marks the operand negated with
    // -1.
    if ((use & kUseNegate) && expectChar('-') == 0)
        operand->negate = -1;
    OwnedText word(readWordName());
    if (word.empty()) {
        error("Expecting identifier.");
        return 1;
    }
    // findSymbol already follows aliases, so symbol is the target's index and the kind check below
    // sees the aliased declaration.
    int symbol = findSymbol(word.get());
    if (symbol >= 0) {
        operand->kind = kArbOperandReference;
        operand->setName(symbols.data[symbol].name);
        operand->symbol = symbol;
        // Only vertex programs may index a parameter array by an address register, and only when
        // it is read.
        if (isVertexKind() && (use & kUseRead) &&
            symbols.data[symbol].value.kind == kArbOperandParameter && expectChar('[') == 0) {
            skipBlanks();
            if (parseRelativeAddress(operand) != 0)
                return 1;
            skipBlanks();
            if (expectChar(']') != 0) {
                error("Expected ]");
                return 1;
            }
        }
    } else if (parseBinding(word.get(), operand, use) != 0) {
        return 1;
    }
    // A declared name and a direct binding both accept the same selectors.
    return parseSelector(operand, use);
}

// A binding declared with ATTRIB, OUTPUT or PARAM: its first word is still to be read.
int ArbProgramParser::parseBindingWord(ArbOperand* operand, unsigned use) {
    OwnedText word(readIdentifierName());
    if (word.empty()) {
        error("Expected identifier");
        return 1;
    }
    return parseBinding(word.get(), operand, use);
}

int ArbProgramParser::parseBinding(const char* word, ArbOperand* operand, unsigned use) {
    // A binding word is allowed either in an instruction operand or in the matching declaration;
    // OUTPUT, for example, does not accept "vertex." or "program.".
    constexpr unsigned kInput = kUseRead | kUseAttribDeclaration;
    constexpr unsigned kOutput = kUseWrite | kUseResultDeclaration;
    constexpr unsigned kParameter = kUseRead | kUseParameterDeclaration;
    struct TargetName {
        const char* word;
        unsigned target;
    };
    static const TargetName targets[] = {
        {"1D", kArbTarget1D},     {"2D", kArbTarget2D},     {"3D", kArbTarget3D},
        {"CUBE", kArbTargetCube}, {"RECT", kArbTargetRect},
    };

    if (same(word, "fragment") && isFragmentKind() && (use & kInput))
        return parseInputBinding(operand);
    if (same(word, "vertex") && isVertexKind() && (use & kInput))
        return parseInputBinding(operand);
    if (same(word, "result") && (use & kOutput))
        return parseResultBinding(operand);
    // State bindings are recognised but always refused.
    if (same(word, "state") && (use & kParameter)) {
        error("state constants not supported!");
        return 1;
    }
    if (same(word, "program") && (use & kParameter))
        return parseProgramBinding(operand);
    // "texture" may carry an index, as in texture[1]; no range is allowed.
    if (same(word, "texture") && (use & kUseTextureUnit)) {
        operand->kind = kArbOperandTextureUnit;
        return parseIndex(operand, false);
    }
    // A texture target is a bare word such as 2D or CUBE with no further syntax.
    if (use & kUseTextureTarget) {
        for (const TargetName& target : targets) {
            if (same(word, target.word)) {
                operand->kind = kArbOperandTextureTarget;
                operand->textureTarget = target.target;
                return 0;
            }
        }
    }
    // Reached by any word that is not valid for this use and program kind.
    error("Unexpected identifier.");
    return 1;
}

// The words that may follow "fragment.", "vertex." or "result." (besides "color").
struct ArbBindingName {
    const char* word;
    unsigned binding;
    bool indexed;
};

namespace {

// Each row names a word, the binding it gives and whether an index may follow it.
const ArbBindingName kFragmentInputs[] = {
    {"texcoord", kArbBindingTexCoord, true},
    {"fogcoord", kArbBindingFogCoord, false},
    {"position", kArbBindingPosition, false},
};

const ArbBindingName kVertexInputs[] = {
    {"position", kArbBindingPosition, false}, {"weight", kArbBindingWeight, true},
    {"normal", kArbBindingNormal, false},     {"fogcoord", kArbBindingFogCoord, false},
    {"texcoord", kArbBindingTexCoord, true},  {"matrixindex", kArbBindingMatrixIndex, true},
    {"attrib", kArbBindingAttrib, true},
};

const ArbBindingName kFragmentResults[] = {
    {"depth", kArbBindingDepth, false},
};

const ArbBindingName kVertexResults[] = {
    {"position", kArbBindingPosition, false},
    {"fogcoord", kArbBindingFogCoord, false},
    {"pointsize", kArbBindingPointSize, false},
    {"texcoord", kArbBindingTexCoord, true},
};

}  // namespace

// "fragment." or "vertex." and what follows; the first word is already read.
int ArbProgramParser::parseInputBinding(ArbOperand* operand) {
    // Chooses the vertex or fragment table by the program kind set by the header.
    bool vertex = isVertexKind();
    return parseNamedBinding(operand, kArbOperandInput, vertex ? kVertexInputs : kFragmentInputs,
                             vertex ? std::size(kVertexInputs) : std::size(kFragmentInputs),
                             "Unexpected keyword.");
}

int ArbProgramParser::parseResultBinding(ArbOperand* operand) {
    bool vertex = isVertexKind();
    return parseNamedBinding(operand, kArbOperandResult, vertex ? kVertexResults : kFragmentResults,
                             vertex ? std::size(kVertexResults) : std::size(kFragmentResults),
                             "Unexpected keyword");
}

int ArbProgramParser::parseNamedBinding(ArbOperand* operand, unsigned operandKind,
                                        const ArbBindingName* names, size_t count,
                                        const char* unknownMessage) {
    // The kind is set before the word is checked, so a failed read still leaves the operand marked
    // as input or result.
    operand->kind = operandKind;
    if (expectDot() != 0)
        return 1;
    OwnedText word(readIdentifierName());
    // "color" is handled apart from the tables because its suffix depends on the kind.
    if (same(word.get(), "color")) {
        operand->binding = kArbBindingColor;
        return parseColorSuffix(operand);
    }
    for (size_t i = 0; i < count; ++i) {
        if (same(word.get(), names[i].word)) {
            operand->binding = names[i].binding;
            // An indexed binding may take [n], as in texcoord[2]; the others end here.
            return names[i].indexed ? parseIndex(operand, false) : 0;
        }
    }
    // The message is passed as an argument so it is never read as a format.
    error("%s", unknownMessage);
    return 1;
}

// What may follow a colour: fragment results take an index (result.color[1]); vertex results
// take [.front|.back][.primary|.secondary]; inputs take [.primary|.secondary].
int ArbProgramParser::parseColorSuffix(ArbOperand* operand) {
    // A fragment result takes an optional [n] rather than the dotted words.
    bool result = operand->kind == kArbOperandResult;
    if (result && !isVertexKind())
        return parseIndex(operand, false);
    if (expectChar('.') != 0)
        return 0;
    OwnedText word(readIdentifierName());
    // "front" keeps the colour binding and "back" switches it; "result.color.back.secondary" ends
    // with the back colour binding and index 1.
    if (result && (same(word.get(), "front") || same(word.get(), "back"))) {
        if (same(word.get(), "back"))
            operand->binding = kArbBindingBackColor;
        if (expectChar('.') != 0)
            return 0;
        word.reset(readIdentifierName());
    }
    if (same(word.get(), "primary") || same(word.get(), "secondary")) {
        // Primary is index 0 and secondary index 1.
        operand->index = same(word.get(), "secondary") ? 1 : 0;
        return 0;
    }
    error("Unexpected keyword");
    return 1;
}

// Reads "program.local[...]" or "program.env[...]", the kind of parameter chosen by the second
// word.
int ArbProgramParser::parseProgramBinding(ArbOperand* operand) {
    operand->kind = kArbOperandParameter;
    if (expectDot() != 0)
        return 1;
    OwnedText word(readIdentifierName());
    if (same(word.get(), "local")) {
        operand->parameterKind = kArbParameterLocal;
    } else if (same(word.get(), "env")) {
        operand->parameterKind = kArbParameterEnv;
    } else {
        error("Unexpected keyword");
        return 1;
    }
    // Program parameters may name a range: "program.env[2..5]" gives index 2 and indexEnd 5.
    return parseIndex(operand, true);
}

// An optional [n], or [a..b] where a range may stand.
int ArbProgramParser::parseIndex(ArbOperand* operand, bool rangeAllowed) {
    // Without a bracket the operand keeps whatever index it already had.
    if (expectChar('[') != 0)
        return 0;
    skipBlanks();
    if (readInteger(&operand->index) != 0)
        return 1;
    skipBlanks();
    // The first '.' is taken by expectChar and the second by expectDot, so a range needs two dots
    // in a row.
    if (rangeAllowed && expectChar('.') == 0) {
        if (expectDot() != 0)
            return 1;
        skipBlanks();
        if (readInteger(&operand->indexEnd) != 0)
            return 1;
        skipBlanks();
    }
    if (expectChar(']') != 0) {
        error("Expected ]");
        return 1;
    }
    return 0;
}

// A.x + n or A.x - n inside the brackets of a parameter array.
int ArbProgramParser::parseRelativeAddress(ArbOperand* operand) {
    // Reads the register part of "A.x + n"; the name must already resolve.
    OwnedText name(readIdentifierName());
    if (name.empty()) {
        error("Expected identifier");
        return 1;
    }
    int symbol = findSymbol(name.get());
    if (symbol < 0) {
        error("Unknown identifier");
        return 1;
    }
    // The interned name of the resolved symbol is stored, so an alias records its target's name.
    operand->setRelativeRegister(symbols.data[symbol].name);
    if (expectDot() != 0)
        return 1;
    // The dot and the x must follow the name with no blanks between them.
    if (expectChar('x') != 0) {
        error("Expected x");
        return 1;
    }
    skipBlanks();
    int sign = getChar();
    if (sign != '+' && sign != '-') {
        ungetChar();
        error("Expected + or -");
        return 1;
    }
    skipBlanks();
    unsigned offset;
    if (readInteger(&offset) != 0)
        return 1;
    // Checked so the negation below stays within int: "a.x - 3" gives -3.
    if (offset > INT_MAX) {
        error("Integer too large");
        return 1;
    }
    operand->relativeOffset = sign == '-' ? -static_cast<int>(offset) : static_cast<int>(offset);
    return 0;
}

int ArbProgramParser::parseSelector(ArbOperand* operand, unsigned use) {
    // A single component must be selected; for a swizzle or a mask the dot is optional, and other
    // uses take no selector at all.
    if (use & kUseOneComponent) {
        if (expectDot() != 0)
            return 1;
    } else if (use & (kUseSwizzle | kUseWriteMask)) {
        if (expectChar('.') != 0)
            return 0;
    } else {
        return 0;
    }

    // The first letter picks the set, which every following letter must then come from, so "xgba"
    // fails.
    int first = getChar();
    const char* set;
    if (componentOf("rgba", first) >= 0) {
        if (isVertexKind()) {
            error("rgba swizzle, mask or select not allowed in vertex program");
            return 1;
        }
        set = "rgba";
    } else if (componentOf("xyzw", first) >= 0) {
        set = "xyzw";
    } else {
        ungetChar();
        error("expected swizzle, mask or select");
        return 1;
    }
    // The letter is put back so the code below reads every component the same way.
    ungetChar();  // read again below as the first component

    // Reads one more letter of the set into the codes at slot; fails when there is none.
    auto readComponent = [&](int slot) -> int {
        int component = componentOf(set, getChar());
        if (component < 0) {
            ungetChar();
            error("expected %c,%c,%c or %c", set[0], set[1], set[2], set[3]);
            return -1;
        }
        operand->componentCodes[slot] = kArbCodeX + unsigned(component);
        return component;
    };

    // One-component uses stop after one letter; a swizzle of one letter selects that component,
    // and a second letter makes it a full four-letter swizzle.
    if (use & (kUseOneComponent | kUseSwizzle)) {
        int component = readComponent(0);
        if (component < 0)
            return 1;
        operand->selectorKind = kArbSelectorComponent;
        // For example ".z" sets bit 2, a mask of 4.
        operand->componentMask = 1u << component;
        if (use & kUseOneComponent)
            return 0;
        // Looks at the next character without consuming it to decide between one letter and four.
        int next = getChar();
        ungetChar();
        if (componentOf(set, next) < 0)
            return 0;
        operand->selectorKind = kArbSelectorSwizzle;
        for (int slot = 1; slot < 4; ++slot) {
            if (readComponent(slot) < 0)
                return 1;
        }
        return 0;
    }

    // Write mask: letters in set order, each at most once.
    unsigned mask = 0;
    int nextAllowed = 0;
    for (;;) {
        int component = componentOf(set, getChar());
        // A letter must come after the previous one in set order: ".xz" gives mask 5, while ".zx"
        // stops after z, leaving x unread.
        if (component < nextAllowed) {  // also when it is no letter of the set
            ungetChar();
            break;
        }
        mask |= 1u << component;
        nextAllowed = component + 1;
    }
    // A dot with no valid letter after it fails here.
    if (mask == 0) {
        error("expected mask here");
        return 1;
    }
    operand->selectorKind = kArbSelectorWriteMask;
    operand->componentMask = mask;
    return 0;
}
