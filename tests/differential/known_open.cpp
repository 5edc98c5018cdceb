/*
 * Reads the list of known open disagreements into KnownOpen entries and matches a reduced script
 * against them. readKnownOpen trims each line and skips blank and # lines. It splits the fields on
 * a bar with a blank on each side and the patterns on a semicolon with a blank on each side, and
 * rejects any line whose name, kind, patterns or regular expressions do not hold. classify walks
 * the entries in list order and returns the first whose kind fits and whose every pattern is found
 * in the script.
 */
#include "tests/differential/known_open.h"

#include <regex>

namespace differential {
namespace {

// Strips blanks, tabs and carriage returns from both ends, so a file with CRLF line ends reads
// like one with LF; a line of only those gives "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The parts between the separators (a bar or a semicolon with a blank on each side, so that a
// pattern may hold both).
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // With no further separator, substr(start, npos) takes the rest of the text, so the last
        // part is always pushed, even when empty; a text without the separator yields exactly one
        // part.
        const size_t end = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + separator.size();
    }
}

bool validKind(const std::string& kind) {
    return kind == "picture" || kind == "text" || kind == "dump" || kind == "exit" || kind == "any";
}

}  // namespace

std::vector<KnownOpen> readKnownOpen(const std::string& text, std::vector<std::string>* problems) {
    std::vector<KnownOpen> entries;
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        // The reason is the rest of the line after the third bar.
        std::vector<std::string> parts = split(" " + line + " ", " | ");
        // The line was padded with a blank on each side so that an empty first or last field still
        // meets its separator. Any bar past the third belongs to the reason, so the extra parts
        // are joined back onto parts[3] with the separator they lost.
        if (parts.size() > 4) {
            for (size_t i = 4; i < parts.size(); ++i) parts[3] += " | " + parts[i];
            parts.resize(4);
        }
        KnownOpen entry;
        // An entry needs exactly four fields, a non-empty name and one of the five kinds; a line
        // with no bar gives one part and fails here.
        bool good = parts.size() == 4 && !parts[0].empty() && validKind(parts[1]);
        if (good) {
            entry.name = parts[0];
            entry.kind = parts[1];
            entry.reason = parts[3];
            // Patterns split the same way on " ; " with padding; empty ones are dropped, so "X ;
            // ; Y" gives two.
            for (const std::string& pattern : split(" " + parts[2] + " ", " ; ")) {
                if (pattern.empty())
                    continue;
                // Each pattern is compiled only to check it; a regex_error marks the whole line as
                // a problem.
                try {
                    std::regex check(pattern);
                } catch (const std::regex_error&) {
                    good = false;
                }
                entry.patterns.push_back(pattern);
            }
            // A pattern field that is empty or holds only separators leaves no patterns, and such
            // a line is rejected; in classify it would match every script of its kind.
            good = good && !entry.patterns.empty();
        }
        if (good)
            entries.push_back(entry);
        else if (problems)
            problems->push_back("line " + std::to_string(number) + ": " + line);
    }
    return entries;
}

const KnownOpen* classify(const std::vector<KnownOpen>& known, const std::string& kind,
                          const std::string& script) {
    for (const KnownOpen& entry : known) {
        // An entry of kind any matches a disagreement of every kind.
        if (entry.kind != "any" && entry.kind != kind)
            continue;
        bool all = true;
        // Each pattern is searched for anywhere in the script rather than matched against the
        // whole of it, and all must be found. The first such entry in list order wins, so an
        // earlier, broader entry hides a later, narrower one.
        for (const std::string& pattern : entry.patterns)
            all = all && std::regex_search(script, std::regex(pattern));
        if (all)
            return &entry;
    }
    return nullptr;
}

}  // namespace differential
