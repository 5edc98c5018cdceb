/*
 * Reads a table of known differences between the OpenGL and Direct3D 9 renderers and compares the
 * TGA dumps of one script's two runs under that table. readDifferences turns each content line
 * into a DifferenceRow, or into an error that names the line. keepDumps moves the dumps of a run
 * that the corpus folder lacks into a kept folder. compareKeptDumps takes every dump under either
 * renderer's folder, collects the rows that cover it, and compares the two pictures with the masks
 * and tolerance those rows give. Its notes name rows that no longer change an outcome or that
 * cover no dump.
 */
#include "tests/e2e/corpus_agreement.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "foundation/picture.h"
#include "tests/e2e/corpus_expectations.h"

namespace fs = std::filesystem;

namespace corpus {

namespace {

// A line that starts with this word gets open set, and the word is cut off before the rest is
// read; sizeof minus 1 is its length without the terminating zero.
const char kOpenPrefix[] = "open:";

// Only a whole decimal word from 0 to 100000 passes: "250" gives 250, but "2.5" stops at the dot
// and "-1" is below range. An empty word leaves end on its terminator, so it needs its own check.
bool readCount(const std::string& word, int* value) {
    char* end = nullptr;
    const long number = strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || number < 0 || number > 100000)
        return false;
    *value = int(number);
    return true;
}

// The words of a row before its reason, and the reason: the rest of the line as it stands.
std::vector<std::string> leadingWords(const std::string& line, size_t count, std::string* rest) {
    std::vector<std::string> words;
    size_t at = 0;
    // Words are split on blanks and tabs. find_first_of gives npos after the last word, and min
    // clamps that to the line's end. For "a b  rest of it" with a count of 2, this returns a and
    // b, with the rest "rest of it". A short line returns fewer words, and callers check the
    // count.
    while (words.size() < count) {
        const size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        at = std::min(line.size(), line.find_first_of(" \t", start));
        words.push_back(line.substr(start, at - start));
    }
    // Only the leading blanks of the rest are skipped; its inner spacing stays as written.
    const size_t reasonStart = line.find_first_not_of(" \t", at);
    *rest = reasonStart == std::string::npos ? "" : line.substr(reasonStart);
    return words;
}

// How many words a kind of row takes between its kind and its reason.
int argumentCount(DifferenceRow::Kind kind) {
    // These counts must match the usage texts: four region numbers for mask, a region and a core
    // for text, one number for tolerance.
    switch (kind) {
        case DifferenceRow::Skip:
            return 0;
        case DifferenceRow::Mask:
            return 4;
        case DifferenceRow::Tolerance:
            return 1;
        case DifferenceRow::Text:
            return 8;
    }
    return 0;
}

// Row words map to kinds by exact, case-sensitive match; readRow checks every entry.
const struct {
    const char* word;
    DifferenceRow::Kind kind;
} kKinds[] = {
    {"skip", DifferenceRow::Skip},
    {"mask", DifferenceRow::Mask},
    {"tolerance", DifferenceRow::Tolerance},
    {"text", DifferenceRow::Text},
};

const char* usage(DifferenceRow::Kind kind) {
    switch (kind) {
        case DifferenceRow::Mask:
            return "wanted: mask X Y WIDTH HEIGHT REASON";
        case DifferenceRow::Tolerance:
            return "wanted: tolerance N REASON";
        case DifferenceRow::Text:
            return "wanted: text X Y WIDTH HEIGHT CORE-X CORE-Y CORE-WIDTH CORE-HEIGHT REASON";
        case DifferenceRow::Skip:
            break;
    }
    return "";
}

// Reads `[open:] SCRIPT DUMP KIND [ARGUMENTS] REASON` into the row; "" or why not.
std::string readRow(std::string line, DifferenceRow& row) {
    if (line.compare(0, sizeof kOpenPrefix - 1, kOpenPrefix) == 0) {
        row.open = true;
        line = line.substr(sizeof kOpenPrefix - 1);
    }
    std::string reason;
    // For "a.vnt f.tga mask 0 0 8 8 fonts differ", the three words are a.vnt, f.tga and mask. The
    // reason "0 0 8 8 fonts differ" is then split again into arguments and the real reason.
    std::vector<std::string> words = leadingWords(line, 3, &reason);
    if (words.size() < 3)
        return "wanted: [open:] SCRIPT DUMP KIND [ARGUMENTS] REASON";
    row.script = words[0];
    row.dump = words[1];
    bool known = false;
    for (const auto& kind : kKinds)
        if (words[2] == kind.word) {
            row.kind = kind.kind;
            known = true;
        }
    if (!known)
        return "unknown kind \"" + words[2] + "\" (skip, mask or tolerance)";
    const std::string afterKind = reason;
    std::vector<std::string> arguments =
        leadingWords(afterKind, size_t(argumentCount(row.kind)), &reason);
    // Numbers are read up to the first word that is not a count. So a non-number among the
    // arguments leaves too few and gives the usage text. A skip row takes no arguments, so its
    // whole rest is its reason.
    std::vector<int> numbers;
    for (const std::string& word : arguments) {
        int number = 0;
        if (!readCount(word, &number))
            break;
        numbers.push_back(number);
    }
    if (int(numbers.size()) != argumentCount(row.kind))
        return usage(row.kind);
    if (row.kind == DifferenceRow::Mask || row.kind == DifferenceRow::Text)
        row.region = {numbers[0], numbers[1], numbers[2], numbers[3]};
    if (row.kind == DifferenceRow::Text) {
        row.core = {numbers[4], numbers[5], numbers[6], numbers[7]};
        const agreement::Region& r = row.region;
        const agreement::Region& c = row.core;
        // The core must lie within the region. Region 10,10,20,20 with core 12,12,8,8 passes,
        // since 12+8 = 20 is at most 10+20 = 30.
        if (c.x < r.x || c.y < r.y || c.x + c.width > r.x + r.width ||
            c.y + c.height > r.y + r.height)
            return "the core of text lies inside its region";
    }
    if (row.kind == DifferenceRow::Tolerance)
        row.tolerance = numbers[0];
    row.reason = reason;
    // An empty reason is refused, so every accepted row has a reason to print in notes and
    // failures.
    if (row.reason.empty())
        return "every row says why, after its kind";
    return "";
}

// The extension is lowered first, so ".TGA" counts as well.
bool isTga(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(tolower(c)); });
    return extension == ".tga";
}

// The TGA files below a folder, by their names relative to it.
std::set<std::string> tgaFilesBelow(const std::string& folder) {
    std::set<std::string> names;
    // Errors are reported through error_code rather than thrown. A missing folder gives an empty
    // set, and the walk stops at its first error.
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return names;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error) && isTga(it->path()))
            names.insert(fs::relative(it->path(), folder, error).generic_string());
    return names;
}

std::string rowText(const DifferenceRow& row) {
    return "row at line " + std::to_string(row.line) + " (" + (row.open ? "open: " : "") +
           row.reason + ")";
}

// The region of text less its core: the bands above and below the core, and those left and
// right of it.
std::vector<agreement::Region> aroundCore(const agreement::Region& r, const agreement::Region& c) {
    // These are full-width bands above and below the core, and core-high bands left and right of
    // it. For region {10,10,20,20} and core {12,12,8,8} they are {10,10,20,2}, {10,20,20,10},
    // {10,12,2,8} and {20,12,10,8}. Masking them leaves only the core compared. A core touching an
    // edge gives a band of zero size.
    return {{r.x, r.y, r.width, c.y - r.y},
            {r.x, c.y + c.height, r.width, r.y + r.height - c.y - c.height},
            {r.x, c.y, c.x - r.x, c.height},
            {c.x + c.width, c.y, r.x + r.width - c.x - c.width, c.height}};
}

// The comparison of one dump under a set of rows (those not skipped), the row at `without`
// left out (-1 for none).
agreement::Outcome compareUnder(const Picture& openGl, const Picture& direct3D,
                                const std::vector<const DifferenceRow*>& rows, int without) {
    // Masks add up over every mask and text row. The tolerance is the largest any tolerance row
    // gives, and never below the Options default.
    agreement::Options options;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (i == without)
            continue;
        if (rows[i]->kind == DifferenceRow::Mask)
            options.masks.push_back(rows[i]->region);
        if (rows[i]->kind == DifferenceRow::Text)
            for (const agreement::Region& band : aroundCore(rows[i]->region, rows[i]->core))
                options.masks.push_back(band);
        if (rows[i]->kind == DifferenceRow::Tolerance)
            options.tolerance = std::max(options.tolerance, rows[i]->tolerance);
    }
    return agreement::comparePictures(openGl, direct3D, options);
}

// One dump both runs wrote, compared under the rows that cover it.
void compareDump(const std::string& dump, const std::vector<const DifferenceRow*>& rows,
                 const std::string& openGlFolder, const std::string& direct3DFolder,
                 AgreementReport& report) {
    const std::string openGlPath = (fs::path(openGlFolder) / dump).string();
    const std::string direct3DPath = (fs::path(direct3DFolder) / dump).string();
    const TgaPicture openGl(openGlPath.c_str());
    const TgaPicture direct3D(direct3DPath.c_str());
    std::vector<const DifferenceRow*> compared;
    // When several skip rows cover a dump, the last one found is the one reported.
    const DifferenceRow* skip = nullptr;
    for (const DifferenceRow* row : rows) {
        if (row->kind == DifferenceRow::Skip)
            skip = row;
        else
            compared.push_back(row);
    }
    // The comparison runs even for a skipped dump, so the note can say when the pictures agree
    // anyway.
    const agreement::Outcome outcome = compareUnder(openGl, direct3D, compared, -1);
    if (skip) {
        report.notes.push_back(
            dump + " is not compared: " + skip->reason +
            (outcome.agree() ? "; yet the pictures agree now: remove the " + rowText(*skip) : ""));
        return;
    }
    // The compared count leaves out skipped dumps.
    ++report.compared;
    if (!outcome.agree()) {
        std::string covering;
        for (const DifferenceRow* row : compared) covering += "; under the " + rowText(*row);
        report.failures.push_back(dump + ": " + outcome.describe() + covering + " (kept as " +
                                  openGlPath + " and " + direct3DPath + ")");
        return;
    }
    // Each row is tried by comparing once more without it; if the pictures still agree, that row
    // is not needed. This costs one extra comparison per row.
    for (int i = 0; i < int(compared.size()); ++i)
        if (compareUnder(openGl, direct3D, compared, i).agree())
            report.notes.push_back(dump + " agrees without the " + rowText(*compared[i]) +
                                   ": remove it");
}

}  // namespace

// A row keeps its table line number, which rowText prints and compareKeptDumps uses to track which
// rows were used. A line that cannot be read becomes an error instead of a row.
DifferenceTable readDifferences(const std::string& text) {
    DifferenceTable table;
    for (const NumberedLine& line : contentLines(text)) {
        DifferenceRow row;
        row.line = line.number;
        const std::string why = readRow(line.text, row);
        if (why.empty())
            table.rows.push_back(row);
        else
            table.errors.push_back("line " + std::to_string(line.number) + " (" + line.text +
                                   "): " + why);
    }
    return table;
}

int keepDumps(const std::string& runFolder, const std::string& corpusFolder,
              const std::string& keptFolder) {
    std::error_code error;
    // The kept folder is emptied and made again on each call; errors here are not checked.
    fs::remove_all(keptFolder, error);
    fs::create_directories(keptFolder, error);
    int kept = 0;
    for (const std::string& name : tgaFilesBelow(runFolder)) {
        // Dumps that the corpus folder already has at the same relative name are left in the run
        // folder.
        if (fs::exists(fs::path(corpusFolder) / name, error))
            continue;
        const fs::path to = fs::path(keptFolder) / name;
        fs::create_directories(to.parent_path(), error);
        // A failed move falls back to a copy, which leaves the original in the run folder.
        fs::rename(fs::path(runFolder) / name, to, error);
        if (error) {
            // Another file system: copied instead.
            error.clear();
            fs::copy_file(fs::path(runFolder) / name, to, fs::copy_options::overwrite_existing,
                          error);
        }
        // Only files that were moved or copied without error are counted.
        kept += error ? 0 : 1;
    }
    return kept;
}

AgreementReport compareKeptDumps(const DifferenceTable& table, const std::string& script,
                                 const std::string& openGlFolder,
                                 const std::string& direct3DFolder) {
    AgreementReport report;
    // Errors in the table open the failures, so a faulty table fails every script's report.
    report.failures = table.errors;
    const std::set<std::string> openGl = tgaFilesBelow(openGlFolder);
    const std::set<std::string> direct3D = tgaFilesBelow(direct3DFolder);
    std::set<std::string> every = openGl;
    every.insert(direct3D.begin(), direct3D.end());
    std::set<int> used;
    for (const std::string& dump : every) {
        std::vector<const DifferenceRow*> rows;
        bool skipped = false;
        for (const DifferenceRow& row : table.rows)
            if (row.covers(script, dump)) {
                rows.push_back(&row);
                used.insert(row.line);
                skipped = skipped || row.kind == DifferenceRow::Skip;
            }
        // A dump found under both folders is compared. A dump found under only one is a failure
        // unless a skip row covers it.
        const bool onBoth = openGl.count(dump) && direct3D.count(dump);
        if (onBoth) {
            compareDump(dump, rows, openGlFolder, direct3DFolder, report);
            continue;
        }
        const std::string written =
            dump + " was written on " +
            rendererTag(openGl.count(dump) ? Renderer::OpenGL : Renderer::Direct3D9) + " only";
        if (skipped)
            report.notes.push_back(written + ", and is not compared");
        else
            report.failures.push_back(written);
    }
    // A row for this script that matched no dump gets a note; the script is matched by exact name.
    for (const DifferenceRow& row : table.rows)
        if (row.script == script && !used.count(row.line))
            report.notes.push_back("the " + rowText(row) + " covers no dump of " + script + " (" +
                                   row.dump + "): remove it or mend its name");
    return report;
}

}  // namespace corpus
