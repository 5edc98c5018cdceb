// The commands whose arguments are colours, light and material values or matrices refuse an
// argument that is not a number: the two renderers would each make something else of it (a
// channel read as 0 or 1, a matrix that blanks everything drawn after it), so the command is
// skipped with a line and what it would have set stays as it was.
#pragma once

class CStatement;

// True, with a line naming the command and the argument, when the statement is one of those
// commands and an argument of it is not a number. `lightName` names the LIGHT block the statement
// stands in, or is null for a command the interpreter runs.
bool NotANumberRefused(CStatement* statement, const char* lightName = nullptr);
