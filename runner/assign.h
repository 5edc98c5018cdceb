// Storing a computed value into a statement parameter that names where it goes: a variable
// (element 0) or an element of one (an index node whose left child is the variable). Any other
// parameter stores nothing. The variable's setters ignore indices outside it.
#pragma once

class CParam;
class CStatement;
class CVariable;

struct ParamTarget {
    CVariable* variable = nullptr;
    int index = 0;
};

// Finds the variable and element that target names (evaluating an index); false when target
// names none.
bool resolveTarget(CParam* target, ParamTarget& out);

// Evaluates the statement's parameter valueIndex and stores it into the place that its parameter
// targetIndex names, by the variable's type: float as double, int as int, string as text. (The
// interpreter first tries assignNumberParam, script/param_code.h, which does the same for a
// number into an int or float variable without walking the target.)
void assignStatementParam(CStatement* statement, int targetIndex, int valueIndex);
// float variable: the value; int variable: truncated toward zero; string variable: "%f".
void assignFloat(CParam* target, float value);
// float variable: the value; int variable: the value; string variable: "%d".
void assignInt(CParam* target, int value);
// A figure known both ways: int variable: intValue; float variable: floatValue; string
// variable: floatValue with "%f".
void assignNumber(CParam* target, int intValue, float floatValue);
