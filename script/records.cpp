// The parse-tree records and script variables: constructors, destructors, setters and the
// reads of a parameter node's value.
#include "script/records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/expression.h"
#include "script/owned_text.h"
#include "script/parse_arena.h"
#include "script/param_code.h"

CVariable::CVariable(int variableType, const char* variableName, int elementCount)
    : type(variableType), name(copyText(variableName)), count(0) {
    // Both union members are cleared so that a scalar of any type starts as 0, 0.0 or a null text;
    // an array overwrites them with its block below.
    value.f = 0.0;
    value.s = nullptr;
    // A count below 1 leaves a scalar with count 0; for example CVariable(kVarInt, "a", 3) instead
    // gets three zero ints and count 3.
    if (elementCount < 1)
        return;
    // calloc gives zero ints, zero doubles and null strings alike on the platforms we build.
    size_t elementSize = type == kVarFloat  ? sizeof(double)
                         : type == kVarText ? sizeof(char*)
                                            : sizeof(int);
    void* block = calloc(size_t(elementCount), elementSize);
    // Without memory, count stays 0, so the variable is the cleared scalar set up above.
    if (block == nullptr)
        return;
    // ints, floats and texts share the union, so storing the block through ints serves every
    // element type.
    value.ints = static_cast<int*>(block);
    // count is set only once the block exists, because isArray() decides everything from count >
    // 0.
    count = elementCount;
}

CVariable::~CVariable() {
    // Text elements are reached through the array block, so they are freed before the block itself
    // is.
    if (type == kVarText) {
        if (isArray()) {
            for (int i = 0; i < count; ++i) free(value.texts[i]);
        } else {
            free(value.s);
        }
    }
    if (isArray())
        free(value.ints);
    free(name);
}

namespace {

bool acceptsIndex(const CVariable& variable, int index) {
    // For an array of count 3, indices 0 to 2 pass; a scalar passes only index 0.
    return variable.isArray() ? index >= 0 && index < variable.count : index == 0;
}

}  // namespace

void CVariable::SetInt(int v, int index) {
    if (type != kVarInt || !acceptsIndex(*this, index))
        return;
    if (isArray())
        value.ints[index] = v;
    else
        value.i = v;
}

void CVariable::SetFloat(double v, int index) {
    if (type != kVarFloat || !acceptsIndex(*this, index))
        return;
    if (isArray())
        value.floats[index] = v;
    else
        value.f = v;
}

void CVariable::SetText(const char* text, int index) {
    if (type != kVarText || !acceptsIndex(*this, index))
        return;
    // Copy before freeing: text may be this very element's string (s = s;).
    char* copy = copyText(text != nullptr ? text : "");
    // If the copy cannot be made, the old text stays in place.
    if (copy == nullptr)
        return;
    // slot refers to whichever pointer holds the text, scalar or element, so a single
    // free-and-store serves both.
    char*& slot = isArray() ? value.texts[index] : value.s;
    free(slot);
    slot = copy;
}

int CVariable::GetInt(int index) const {
    if (type != kVarInt)
        return 0;
    if (!isArray())
        return value.i;
    return index >= 0 && index < count ? value.ints[index] : 0;
}

double CVariable::GetFloat(int index) const {
    if (type != kVarFloat)
        return 0.0;
    if (!isArray())
        return value.f;
    return index >= 0 && index < count ? value.floats[index] : 0.0;
}

const char* CVariable::GetText(int index) const {
    if (type != kVarText)
        return "";
    const char* text = nullptr;
    if (!isArray())
        text = value.s;
    else if (index >= 0 && index < count)
        text = value.texts[index];
    // A text element that was never set is still null from calloc and reads as "" here.
    return text != nullptr ? text : "";
}

namespace {

// Whether a record being constructed lies in the arena of the parse in progress.
bool inParseArena(const void* record) {
    // A record counts as arena-held only while a parse is active and the arena reports an owner
    // for the record's address.
    return ParseArena::Active() != nullptr && ParseArena::Owner(record) != nullptr;
}

}  // namespace

CParam::CParam(OperatorCode code)
    : kind(kParamOperator),
      op(code),
      sharedLeaf(0),
      arenaBlock(inParseArena(this)),
      textBuffer(nullptr),
      next(nullptr),
      left(nullptr),
      right(nullptr) {
    value.f = 0.0;
}

CParam::CParam(int v) : CParam(kOpNone) {
    // Each leaf constructor first delegates to the operator constructor with kOpNone, so op 0
    // marks the node as a leaf and every pointer starts null.
    kind = kParamInt;
    value.i = v;
}

CParam::CParam(double v) : CParam(kOpNone) {
    kind = kParamFloat;
    value.f = v;
}

CParam::CParam(const char* text) : CParam(kOpNone) {
    kind = kParamText;
    // A null copy is tolerated: ConvertToInt, AsFloat and AsText read a null value.s as 0, 0.0 or
    // "".
    value.s = copyText(text);
}

CParam::CParam(CVariable* variable) : CParam(kOpNone) {
    kind = kParamVariable;
    value.var = variable;
}

namespace {

// A node's text buffer is one heap block: its size in bytes, then the text.
constexpr int kTextBufferSize = 32;

struct TextBufferHeader {
    // The caller only ever holds the pointer just past this header, so every helper steps back by
    // sizeof(TextBufferHeader) to reach it.
    size_t size;
};

size_t textBufferCapacity(const char* buffer) {
    // Valid only for buffers made by newTextBuffer, whose size sits right in front of the text.
    return reinterpret_cast<const TextBufferHeader*>(buffer - sizeof(TextBufferHeader))->size;
}

void freeTextBuffer(char* buffer) {
    if (buffer != nullptr)
        free(buffer - sizeof(TextBufferHeader));
}

char* newTextBuffer(size_t size) {
    char* block = static_cast<char*>(malloc(sizeof(TextBufferHeader) + size));
    if (block == nullptr)
        return nullptr;
    // For size 32 this mallocs sizeof(size_t) + 32 bytes, stores 32 in front and returns the
    // address just past the header.
    reinterpret_cast<TextBufferHeader*>(block)->size = size;
    return block + sizeof(TextBufferHeader);
}

}  // namespace

CParam::~CParam() {
    if (kind == kParamText)
        free(value.s);
    freeTextBuffer(textBuffer);
    destroyRecord(left);
    destroyRecord(right);
}

void CParam::SetOwnedText(char* text) {
    // The previous value is freed only when it was text; any other kind held a number or a
    // variable pointer that the node does not own.
    if (kind == kParamText)
        free(value.s);
    kind = kParamText;
    value.s = text;
}

namespace {

// Formats a number into the node's text buffer, growing it when the text does not fit.
template <typename... Args>
const char* formatInto(CParam* node, const char* format, Args... args) {
    // A first snprintf into nothing measures the formatted length without writing anything.
    int needed = snprintf(nullptr, 0, format, args...);
    if (needed < 0)
        return "";
    // At least 32 bytes are reserved; 1e30 in "%f" needs 38 characters, so the buffer gets 39
    // bytes.
    size_t size = needed + 1 > kTextBufferSize ? size_t(needed) + 1 : size_t(kTextBufferSize);
    // The buffer is replaced only when it is missing or too small, so it never shrinks; the new
    // block is made before the old one is freed, so a failed allocation keeps the old buffer.
    if (node->textBuffer == nullptr || textBufferCapacity(node->textBuffer) < size) {
        char* buffer = newTextBuffer(size);
        if (buffer == nullptr)
            return "";
        freeTextBuffer(node->textBuffer);
        node->textBuffer = buffer;
    }
    snprintf(node->textBuffer, textBufferCapacity(node->textBuffer), format, args...);
    // The same storage is reused by the next format into this node, which overwrites this text.
    return node->textBuffer;
}

}  // namespace

int CParam::ConvertToInt() {
    switch (kind) {
        case kParamInt:
            return value.i;
        case kParamFloat:
            return floatToInt(value.f);
        case kParamText:
            return value.s != nullptr ? textToInt(value.s) : 0;
        case kParamVariable:
            // A variable is read at element 0: an array gives its first element, and a scalar
            // ignores the index.
            switch (value.var->type) {
                case kVarInt:
                    return value.var->GetInt(0);
                case kVarFloat:
                    return floatToInt(value.var->GetFloat(0));
                case kVarText:
                    return textToInt(value.var->GetText(0));
            }
            // A variable type outside the three known ones reads as 0.
            return 0;
        default:
            return 0;
    }
}

double CParam::AsFloat() {
    switch (kind) {
        case kParamInt:
            // The int is converted to double implicitly.
            return value.i;
        case kParamFloat:
            return value.f;
        case kParamText:
            return value.s != nullptr ? textToFloat(value.s) : 0.0;
        case kParamVariable:
            switch (value.var->type) {
                case kVarInt:
                    return value.var->GetInt(0);
                case kVarFloat:
                    return value.var->GetFloat(0);
                case kVarText:
                    return textToFloat(value.var->GetText(0));
            }
            return 0.0;
        default:
            return 0.0;
    }
}

const char* CParam::AsText() {
    switch (kind) {
        case kParamInt:
            // Numbers are formatted into the node's own buffer: 42 reads as "42" and 1.5 as
            // "1.500000", since "%f" always prints six decimals.
            return formatInto(this, "%d", value.i);
        case kParamFloat:
            return formatInto(this, "%f", value.f);
        case kParamText:
            // Text kinds hand out their existing storage without copying; a variable's text stays
            // valid only until that variable is set again.
            return value.s != nullptr ? value.s : "";
        case kParamVariable:
            switch (value.var->type) {
                case kVarInt:
                    return formatInto(this, "%d", value.var->GetInt(0));
                case kVarFloat:
                    return formatInto(this, "%f", value.var->GetFloat(0));
                case kVarText:
                    return value.var->GetText(0);
            }
            return "";
        default:
            return "";
    }
}

CParam* newIndexNode(CParam* variable, CParam* index) {
    // The index node takes both subtrees as its children, so destroying it destroys them too,
    // except shared leaves.
    CParam* node = new CParam(kOpIndex);
    node->left = variable;
    node->right = index;
    return node;
}

CStatement::CStatement(int commandId)
    : id(commandId),
      paramCount(0),
      line(0),
      arenaBlock(inParseArena(this)),
      firstParam(nullptr),
      next(nullptr),
      body(nullptr),
      paramTable(nullptr),
      paramCode(nullptr) {}

namespace {

// A statement's parameter table is one heap block: its number of slots, then the slots.
struct ParamTableHeader {
    size_t slots;
};
// The slots start right after the header, so the header size must keep CParam pointers aligned.
static_assert(sizeof(ParamTableHeader) % alignof(CParam*) == 0, "slots stay aligned");

ParamTableHeader* tableHeader(CParam** table) {
    // A table pointer points just past its header, so the header is one header-size back.
    return reinterpret_cast<ParamTableHeader*>(table) - 1;
}

size_t tableSlots(CParam** table) {
    return table != nullptr ? tableHeader(table)->slots : 0;
}

void freeParamTable(CParam** table) {
    if (table != nullptr)
        free(tableHeader(table));
}

// The table grown to slots, its entries kept; null (and the old table freed) without memory.
CParam** growParamTable(CParam** table, size_t slots) {
    void* old = table != nullptr ? tableHeader(table) : nullptr;
    void* grown = realloc(old, sizeof(ParamTableHeader) + sizeof(CParam*) * slots);
    if (grown == nullptr) {
        // On failure the old table is freed as well, so the caller's paramTable becomes null and
        // the next append rebuilds it from the list.
        free(old);
        return nullptr;
    }
    ParamTableHeader* header = static_cast<ParamTableHeader*>(grown);
    header->slots = slots;
    return reinterpret_cast<CParam**>(header + 1);
}

}  // namespace

void CStatement::AppendParam(CParam* node) {
    // The new node becomes the tail of the list.
    node->next = nullptr;
    if (paramTable != nullptr && paramCount >= 1) {
        // With a table, the last parameter is found in one step instead of by walking the list.
        paramTable[paramCount - 1]->next = node;
    } else {
        CParam** slot = &firstParam;
        while (*slot != nullptr) slot = &(*slot)->next;
        *slot = node;
    }
    ++paramCount;
    // The first two parameters are only linked; no table is made for them.
    if (paramCount < 3)
        return;
    const size_t slots = tableSlots(paramTable);
    if (size_t(paramCount) > slots) {
        // A table lost to a failed grow is null too, so it takes this path and is refilled from
        // the list. Trace: the third append grows from 0 to 4 slots and copies entries 0 to 2,
        // node included, from the list; the fifth append grows to 8 slots, keeps the entries and
        // stores node in slot 4.
        bool fresh = paramTable == nullptr;
        paramTable = growParamTable(paramTable, slots == 0 ? 4 : slots * 2);
        if (paramTable == nullptr)  // reads walk the list instead
            return;
        if (fresh) {
            int i = 0;
            for (CParam* p = firstParam; p != nullptr && i < paramCount; p = p->next)
                paramTable[i++] = p;
            return;
        }
    }
    paramTable[paramCount - 1] = node;
}

CStatement::~CStatement() {
    freeParamCode(paramCode);
    // The table only indexes the parameters; the nodes themselves are destroyed through the list
    // below.
    freeParamTable(paramTable);
    CParam* param = firstParam;
    while (param != nullptr) {
        // The successor is read first, because destroying the node may release its memory.
        CParam* following = param->next;
        destroyRecord(param);
        param = following;
    }
}

void destroyRecord(CParam* node) {
    if (node == nullptr || node->sharedLeaf)
        return;
    // Running the destructor in place still frees the node's text, text buffer and children; only
    // the node's own block stays with the arena.
    if (node->arenaBlock)
        node->~CParam();
    else
        delete node;
}

void destroyRecord(CStatement* statement) {
    if (statement == nullptr)
        return;
    if (statement->arenaBlock)
        statement->~CStatement();
    else
        delete statement;
}

void* CParam::operator new(size_t size) {
    // Every CParam made with new is allocated through ParseArena::NewRecord, whether or not a
    // parse is active.
    return ParseArena::NewRecord(size);
}

void CParam::operator delete(void* block, size_t size) noexcept {
    // The sized form passes the record's size back to ParseArena::DeleteRecord.
    ParseArena::DeleteRecord(block, size);
}

void* CStatement::operator new(size_t size) {
    return ParseArena::NewRecord(size);
}

void CStatement::operator delete(void* block, size_t size) noexcept {
    ParseArena::DeleteRecord(block, size);
}
