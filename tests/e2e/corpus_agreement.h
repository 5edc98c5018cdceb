// Whether the two renderers drew the same pictures of one corpus script: the table of the
// differences we expect between them (tests/e2e/corpus/picture_differences.txt; the corpus
// README describes it), the dumps each run keeps in the build tree, and the comparison of the
// two runs' dumps against the table. No Wine here: the runner (corpus_e2e_test.cpp) hands over
// the folders, so all of it is tested natively.
#pragma once

#include <string>
#include <vector>

#include "tests/support/picture_agreement.h"

namespace corpus {

// One row of the table: what is not compared, or compared more loosely, in the pictures of one
// script (one dump, or "*" for every dump of the script), and why.
struct DifferenceRow {
    enum Kind {
        Skip,       // the dump is not compared at all
        Mask,       // the region is not compared
        Tolerance,  // the dump is compared with a wider tolerance per channel
        Text,       // the region holds text: not compared but for its core
    };
    int line = 0;       // in the table, for messages
    bool open = false;  // "open:": a fault not fixed yet, to be removed when its fix lands
    std::string script;
    std::string dump;  // a file name as the script wrote it, or "*"
    Kind kind = Skip;
    agreement::Region region;  // of a mask or text, x and y from the top left
    // Of text: where prints one pixel apart fill a solid block in both fonts, compared.
    agreement::Region core;
    int tolerance = 0;
    std::string reason;

    bool covers(const std::string& scriptName, const std::string& dumpName) const {
        return script == scriptName && (dump == "*" || dump == dumpName);
    }
};

struct DifferenceTable {
    std::vector<DifferenceRow> rows;
    std::vector<std::string> errors;  // lines that could not be read: each fails every case
};

DifferenceTable readDifferences(const std::string& text);

// Moves every TGA file that a run left in its folder, and that is no file of the corpus itself,
// into the kept folder (emptied first), under the same relative name. Returns how many.
int keepDumps(const std::string& runFolder, const std::string& corpusFolder,
              const std::string& keptFolder);

struct AgreementReport {
    int compared = 0;                   // pictures compared
    std::vector<std::string> failures;  // each fails the case
    std::vector<std::string> notes;     // pictures left out and why; rows that are needed no more
};

// Compares every dump kept in either folder (the runs of one script on OpenGL and on Direct3D 9)
// with its namesake in the other, as the table's rows for the script allow. A dump only one run
// wrote is a failure unless a skip row covers it.
AgreementReport compareKeptDumps(const DifferenceTable& table, const std::string& script,
                                 const std::string& openGlFolder,
                                 const std::string& direct3DFolder);

}  // namespace corpus
