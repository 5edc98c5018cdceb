// Helpers of the resource-base tests: statements built directly from values (for parameter
// lists the parser would refuse), and script text parsed and sent statement by statement to a
// target the way a definition block reaches the resource that is being built.
#pragma once

#include <vector>
#include <memory>
#include <string>

#include "script/records.h"
#include "targets/command_target.h"

// One parameter of a hand-made statement.
struct ParamValue {
    ParamValue(int v) : kind(kParamInt), i(v) {}
    ParamValue(double v) : kind(kParamFloat), f(v) {}
    ParamValue(const char* v) : kind(kParamText), s(v) {}
    int kind;
    int i = 0;
    double f = 0.0;
    const char* s = nullptr;
};

// A statement of the command with these parameters, in order.
std::unique_ptr<CStatement> makeStatement(int commandId, const std::vector<ParamValue>& params);

// Parses the script and calls, for each top-level statement in order, the target's operation
// of that command (the resource commands only). Fails the test when the script does not parse
// or holds a command without an operation here.
void runScript(CCommandTarget& target, const std::string& script);
