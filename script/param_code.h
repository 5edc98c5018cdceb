// A statement's parameter trees compiled into flat lists of typed steps, so that a loop does not
// walk each tree and test each node's kind and operand types at every pass. The type of every
// node of a tree is fixed once the tree is built (literals and variable types never change), so
// the steps are chosen for those types when a statement's parameters are first read; each step
// computes one operator node and writes its result into the node, as the tree walker (Evaluate)
// does. Trees with a text anywhere, or of a shape the steps do not cover, go to the tree walker.
#pragma once

#include "script/records.h"

// Frees what EvaluateParam kept on a statement; null is ignored.
void freeParamCode(ParamCode* code);

// The assignment of parameter valueIndex to the int or float variable (element 0 of an array)
// that parameter targetIndex names, when the value is a number that the steps compute: stores
// what CVariable::SetInt or SetFloat of the value read as int or double would, and gives true.
// False, with nothing evaluated or stored, for any other target or value.
bool assignNumberParam(CStatement* statement, int targetIndex, int valueIndex);

// Whether parameter index of the statement runs as typed steps (false when the tree walker
// evaluates it, or when the parameter is a leaf that needs no evaluation). Compiles the
// statement's parameters when they are not yet. For tests.
bool paramRunsAsSteps(CStatement* statement, int index);
