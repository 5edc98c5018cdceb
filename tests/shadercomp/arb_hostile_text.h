// One run of the ARB program compilers over arbitrary bytes, shared by the bounded fuzz loop of
// the test suite and the libFuzzer target: the parse must end with 0 or 1, leave a
// zero-terminated message that is set exactly when it fails, and keep its lists within their
// bounds; a fragment program that parses is translated, and a translation that succeeds must
// be a well-formed token stream.
#pragma once

#include <cstddef>
#include <string>

// An empty text when every rule held, else what broke.
std::string checkHostileText(const char* bytes, size_t size);
