// Pieces of the runner's script language that every writer of generated scripts needs: names
// that may stand in a variable or a file name, and text written as a string literal.
#pragma once

#include <string>

// The longest identifier the runner's parser reads.
const int MAX_SCRIPT_IDENTIFIER = 255;

// Letters, digits and "_", not starting with a digit, at most `MAX_SCRIPT_IDENTIFIER` - reserve
// characters (what the writers append to it, such as "_R"). Such a name can be part of a
// variable of the generated scripts and of a file name in the script folder; a name with a
// blank, a quote or a path separator can be neither.
bool isScriptName(const std::string& name, size_t reserve = 0);

// The text as a string literal of the script language: in double quotes, with a backslash
// before every double quote and backslash inside.
std::string ScriptString(const std::string& text);

// The text with a backslash before every double quote and backslash, without the quotes, for a
// value that a template places inside a literal of its own.
std::string ScriptEscape(const std::string& text);
