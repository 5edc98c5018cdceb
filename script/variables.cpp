// The parser's variable table: the predefined variables, declaration, lookup by name and the
// by-name setters that the command line and the renderers use.
#include "foundation/string_helpers.h"
#include "script/expression.h"
#include "script/parser.h"

CParser::CParser()
    : firstStatement(nullptr),
      variableCount(0),
      line(1),
      includeDepth(0),
      bracketDepth(0),
      expressionNodes(0) {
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
    for (const char* name : kPredefinedInts) addvar(kVarInt, name, 0);
    addvar(kVarText, "vntRENDERER", 0);
}

int CParser::addvar(int type, const char* name, int count) {
    CVariable* created = new CVariable(type, name, count < 2 ? 0 : count);
    if (variables.Append(created) != 0) {
        delete created;
        return 1;
    }
    ++variableCount;
    return 0;
}

int CParser::findvar(const char* name) const {
    for (unsigned i = 0; i < variables.count; ++i) {
        if (equalsIgnoringCase(variables.data[i]->name, name))
            return int(i);
    }
    return -1;
}

CVariable* CParser::variable(const char* name) const {
    int index = findvar(name);
    return index < 0 ? nullptr : variables.data[index];
}

int setvar(CParser* parser, const char* name, const char* text, int index) {
    CVariable* variable = parser != nullptr ? parser->variable(name) : nullptr;
    if (variable == nullptr)
        return 1;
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
    return 0;
}

int setvar_int(CParser* parser, const char* name, int value, int index) {
    CVariable* variable = parser != nullptr ? parser->variable(name) : nullptr;
    if (variable == nullptr)
        return 1;
    variable->SetInt(value, index);
    return 0;
}
