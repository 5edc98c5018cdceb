// Generated scripts checked with the runner's own parser. The hand-written scripts declare the
// variables the generated ones set and read, so the check parses a prelude of those
// declarations first; include files read as empty texts.
#pragma once

#include <string>

// The parse errors the runner would log for the text, "" when it parses cleanly (and the parse
// reported success).
std::string ScriptParseErrors(const std::string& text);

// The text with every carriage return removed, for files written in text mode.
std::string WithoutCarriageReturns(const std::string& text);
