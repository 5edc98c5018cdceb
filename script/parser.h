// Placeholder of the statement parser's interface, so that the start-up can hand the script text
// on. The script language replaces this file with the real parser.
#pragma once

class CParser {};

// Creates the parser and parses text as the top-level block; 0 on success, 1 on failure.
int vnt_parse(CParser** out, const char* text);

// Sets element index of the variable called name from text; 1 when no variable has that name.
int setvar(CParser* parser, const char* name, const char* text, int index);
