// Pieces of the runner's script language that every writer of generated scripts needs: names
// that may stand in a variable or a file name, and text written as a string literal.
#pragma once

#include <string>

// The longest identifier the runner's parser reads, and the longest file name.
const int MAX_SCRIPT_IDENTIFIER = 255;

// Why the name cannot be part of the generated scripts' variables and file names, "" when it
// can. The writers put every such name after a prefix of their own ("s_", "s_common_", a pass
// number) and before a suffix or an extension, so a name may start with a digit ("2tone"); what
// breaks a variable is any character but letters, digits and "_", and those include everything
// that breaks a file name (blanks, quotes, path separators, ':', '*', '?', '<', '>', '|'). The
// name and the reserve characters the writers add to it must fit `MAX_SCRIPT_IDENTIFIER`.
// The reason names the first character that breaks it, as "it holds the character '\"'" (a
// byte that does not print as "it holds the character 0x01").
std::string ScriptNameFault(const std::string& name, size_t reserve = 0);

// The text as a string literal of the script language: in double quotes, with a backslash
// before every double quote and backslash inside.
std::string ScriptString(const std::string& text);

// The text with a backslash before every double quote and backslash, without the quotes, for a
// value that a template places inside a literal of its own.
std::string ScriptEscape(const std::string& text);

// The name in lower case, as Windows compares file names and extensions.
std::string LowerCase(const std::string& name);
