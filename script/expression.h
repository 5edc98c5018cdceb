// Evaluation of expression trees and the accessors through which every command reads its
// parameters. Trees are evaluated again at each read (nothing is cached); evaluation writes each
// operator node's result into the node itself and never fails: a type mismatch gives a defined
// result and a division by zero gives zero.
#pragma once

#include "script/records.h"

// Evaluates the tree below node in place. A null node is ignored.
void Evaluate(CParam* node);

// Parameter index (from 0) of the statement, evaluated and read as int, double or text; a
// missing parameter reads 0, 0.0 or the empty text. The text belongs to the tree and stays valid
// until the parameter is evaluated or read again.
int GetParamInt(CStatement* statement, int index);
double GetParamFloat(CStatement* statement, int index);
const char* GetParamText(CStatement* statement, int index);
// The parameter's root node, not evaluated; null when there is no such parameter.
CParam* GetParam(CStatement* statement, int index);
// The parameter's root node evaluated, as Evaluate(GetParam(...)) leaves it, or null. The first
// read of a statement compiles its parameter trees into typed steps (script/param_code.cpp),
// kept on the statement; trees are not changed after the statement's parameters are appended.
CParam* EvaluateParam(CStatement* statement, int index);

// The conversions of the language, shared by the accessors and the variable setters. Text to
// number follows atoi and atof, with values beyond the int range held at its ends; a double to
// int truncates toward zero, holds values beyond the range at its ends and gives 0 for NaN.
int textToInt(const char* text);
double textToFloat(const char* text);
int floatToInt(double value);
