// The disagreements the differential test knows to be open: faults filed and being fixed. A
// reduced script is matched against each entry of known_open.txt; one that matches none is a
// new disagreement and fails the run. An entry reads
//
//     NAME | KIND | PATTERN ; PATTERN ... | what it is
//
// KIND is picture (pixels differ), text (a text shows on one renderer only), dump (one renderer
// wrote no dump), exit (a run ended badly) or any; each PATTERN is a regular expression that
// must be found in the reduced script's text. The bars and semicolons that part the fields have
// a blank on each side (a pattern may hold either without). Blank lines and lines starting with
// # are skipped.
#pragma once

#include <string>
#include <vector>

namespace differential {

struct KnownOpen {
    std::string name;
    std::string kind;
    std::vector<std::string> patterns;
    std::string reason;
};

// The entries of a list; lines that do not read as one are reported in `problems`.
std::vector<KnownOpen> readKnownOpen(const std::string& text, std::vector<std::string>* problems);

// The first entry that matches a disagreement of the kind found in the script, or null.
const KnownOpen* classify(const std::vector<KnownOpen>& known, const std::string& kind,
                          const std::string& script);

}  // namespace differential
