// Small text helpers the runner needs in several places and the standard library lacks.
#pragma once

// Compares two texts without regard to ASCII case (the script language's and the command line's
// rule for names).
bool equalsIgnoringCase(const char* a, const char* b);
