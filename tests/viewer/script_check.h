// Generated scripts checked with the runner's own parser. The hand-written scripts declare the
// variables the generated ones set and read, so the check parses a prelude of those
// declarations first.
#pragma once

#include <string>

// The parse errors the runner would log for the text, "" when it parses cleanly (and the parse
// reported success). Include files read as empty texts.
std::string ScriptParseErrors(const std::string& text);
// The same, with include files read from the folder (names relative to it).
std::string ScriptParseErrorsWithIncludes(const std::string& text, const std::string& folder);

// The text with every carriage return removed, for files written in text mode.
std::string WithoutCarriageReturns(const std::string& text);
