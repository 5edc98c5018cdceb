// The parser's variable table: the predefined variables, declaration, lookup by name and the
// by-name setters that the command line and the renderers use.
#include "foundation/string_helpers.h"
#include "script/name_index.h"
#include "script/expression.h"
#include "script/parser.h"

CParser::CParser()
    : firstStatement(nullptr),
      variableCount(0),
      line(1),
      includeDepth(0),
      includedFiles(0),
      includedBytes(0),
      bracketDepth(0),
      expressionNodes(0),
      sharedLeaves(nullptr),
      sharedLeafSlots(0),
      sharedLeafCount(0) {
    // The name starts out empty.
    fileName[0] = '\0';
    static const char* const kPredefinedInts[] = {
        "vntBACKEND",
        "vntPSVERSION",
        "vntVSVERSION",
        "vntARB_FRAGMENT_PROGRAM",
        "vntARB_VERTEX_PROGRAM",
        "vntZEX_FRAGMENT_SHADER",
        "vntEXT_VERTEX_SHADER",
        "vntNV_FRAGMENT_PROGRAM",
        "vntNV_VERTEX_PROGRAM",
    };
    // Each predefined variable is an int scalar; whether addvar succeeded is not checked.
    for (const char* name : kPredefinedInts) addvar(kVarInt, name, 0);
    addvar(kVarText, "vntRENDERER", 0);
}

int CParser::addvar(int type, const char* name, int count) {
    // Any count below 2 makes a scalar, so addvar(kVarFloat, "x", 1) yields a scalar, not a
    // one-element array.
    CVariable* created = new CVariable(type, name, count < 2 ? 0 : count);
    if (appendVariable(created) != 0) {
        delete created;
        return 1;
    }
    return 0;
}

int CParser::appendVariable(CVariable* variable) {
    if (variables.Append(variable) != 0)
        return 1;
    ++variableCount;
    // The index is kept at most half full: the first variable finds 0 slots and builds 64, and the
    // 33rd pushes 66 past 64, so the index is rebuilt with 128 slots.
    if (variables.count * 2 > variableSlots.count)
        rebuildVariableIndex();
    else
        indexVariable(int(variables.count - 1));
    return 0;
}

void CParser::rebuildVariableIndex() {
    unsigned slots = variableSlots.count == 0 ? 64 : variableSlots.count * 2;
    // The count is zeroed first, so a failed Grow leaves findvar scanning the table.
    variableSlots.count = 0;
    // Without the slots (no memory) the count stays 0 and lookups walk the table.
    if (variableSlots.Grow(slots) != 0)
        return;
    // -1 marks an empty slot, since variable indices are never negative.
    for (unsigned i = 0; i < slots; ++i) variableSlots.data[i] = -1;
    for (unsigned i = 0; i < variables.count; ++i) indexVariable(int(i));
}

void CParser::indexVariable(int index) {
    const unsigned mask = variableSlots.count - 1;
    const char* name = variables.data[index]->name;
    // Linear probing with a power-of-two mask; the loop ends because the index is never more than
    // half full.
    for (unsigned slot = NameIndex::hash(name) & mask;; slot = (slot + 1) & mask) {
        int held = variableSlots.data[slot];
        if (held < 0) {
            variableSlots.data[slot] = index;
            return;
        }
        // For names that differ only in case, the earlier variable keeps the slot, so findvar
        // returns the first one declared.
        if (equalsIgnoringCase(variables.data[held]->name, name))
            return;  // the first one wins
    }
}

int CParser::findvar(const char* name) const {
    if (variableSlots.count == 0) {
        for (unsigned i = 0; i < variables.count; ++i) {
            if (equalsIgnoringCase(variables.data[i]->name, name))
                return int(i);
        }
        return -1;
    }
    const unsigned mask = variableSlots.count - 1;
    for (unsigned slot = NameIndex::hash(name) & mask;; slot = (slot + 1) & mask) {
        int held = variableSlots.data[slot];
        // An empty slot ends the probe, so the name is not in the table.
        if (held < 0)
            return -1;
        if (equalsIgnoringCase(variables.data[held]->name, name))
            return held;
    }
}

CVariable* CParser::variable(const char* name) const {
    int index = findvar(name);
    return index < 0 ? nullptr : variables.data[index];
}

int setvar(CParser* parser, const char* name, const char* text, int index) {
    CVariable* variable = parser != nullptr ? parser->variable(name) : nullptr;
    if (variable == nullptr)
        return 1;
    // The text is converted to the variable's own type; the setter then applies its own index
    // rules.
    switch (variable->type) {
        case kVarInt:
            variable->SetInt(textToInt(text), index);
            break;
        case kVarFloat:
            variable->SetFloat(textToFloat(text), index);
            break;
        case kVarText:
            variable->SetText(text, index);
            break;
    }
    // Returns 0 even when the setter stored nothing because the index was out of range; 1 means
    // only a null parser or an unknown name.
    return 0;
}

int setvar_int(CParser* parser, const char* name, int value, int index) {
    CVariable* variable = parser != nullptr ? parser->variable(name) : nullptr;
    if (variable == nullptr)
        return 1;
    // SetInt changes nothing on a variable that is not an int, yet 0 is still returned.
    variable->SetInt(value, index);
    return 0;
}
