/*
 * Turns a statement parameter into a variable and element, then stores a value there by the
 * variable's type. The number helpers build the int, float and text forms up front, so one store
 * serves every type.
 */
#include "runner/assign.h"

#include <cstdio>

#include "script/expression.h"
#include "script/records.h"

bool resolveTarget(CParam* target, ParamTarget& out) {
    if (!target)
        return false;
    if (target->op == kOpNone && target->kind == kParamVariable) {
        out.variable = target->value.var;
        out.index = 0;
        return true;
    }
    // The index expression is evaluated before the element is chosen, so an index such as i+1 uses
    // the variables as they stand now; a missing right child selects element 0.
    if (target->op == kOpIndex && target->left && target->left->kind == kParamVariable) {
        Evaluate(target->right);
        out.variable = target->left->value.var;
        out.index = target->right ? target->right->AsInt() : 0;
        return true;
    }
    return false;
}

namespace {

// An evaluated value stored by the variable's type.
void storeValue(const ParamTarget& place, CParam* value) {
    // A variable type outside these three stores nothing.
    switch (place.variable->type) {
        case kVarFloat:
            place.variable->SetFloat(value->AsFloat(), place.index);
            break;
        case kVarInt:
            place.variable->SetInt(value->AsInt(), place.index);
            break;
        case kVarText:
            place.variable->SetText(value->AsText(), place.index);
            break;
    }
}

}  // namespace

void assignStatementParam(CStatement* statement, int targetIndex, int valueIndex) {
    ParamTarget place;
    // The value parameter must exist before the target is walked. The target's index is evaluated
    // before the value, so a value expression that changes the index variable does not move the
    // place.
    if (!GetParam(statement, valueIndex) || !resolveTarget(GetParam(statement, targetIndex), place))
        return;
    storeValue(place, EvaluateParam(statement, valueIndex));
}

namespace {

// One figure in each variable type's form; text is read only for a string variable.
void store(CParam* target, int asInt, double asFloat, const char* asText) {
    ParamTarget place;
    if (!resolveTarget(target, place))
        return;
    switch (place.variable->type) {
        case kVarFloat:
            place.variable->SetFloat(asFloat, place.index);
            break;
        case kVarInt:
            place.variable->SetInt(asInt, place.index);
            break;
        case kVarText:
            place.variable->SetText(asText, place.index);
            break;
    }
}

}  // namespace

void assignFloat(CParam* target, float value) {
    assignNumber(target, floatToInt(value), value);
}

void assignNumber(CParam* target, int intValue, float floatValue) {
    char text[64];
    // "%f" keeps six decimals: 0.5 becomes "0.500000".
    snprintf(text, sizeof(text), "%f", static_cast<double>(floatValue));
    store(target, intValue, floatValue, text);
}

void assignInt(CParam* target, int value) {
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    store(target, value, value, text);
}
