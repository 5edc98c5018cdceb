// Small text helpers the runner needs in several places and the standard library lacks.
#pragma once

#include <cstddef>
#include <istream>

// Compares two texts without regard to ASCII case (the script language's and the command line's
// rule for names).
bool equalsIgnoringCase(const char* a, const char* b);

// The text past a UTF-8 byte-order mark at its start (editors on Windows write one), or the text
// itself when it has none.
const char* skipByteOrderMark(const char* text);
// Reads past a UTF-8 byte-order mark at the stream's position; leaves the stream where it was
// when none is there.
void skipByteOrderMark(std::istream& in);

// Makes each NUL among the first length bytes a blank, so that the text reads past it. Gives the
// offset of the first NUL, or length when there was none.
size_t blankNulBytes(char* text, size_t length);
