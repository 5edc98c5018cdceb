/*
 * Turns an expectation file into a CaseExpectations for one renderer and checks a finished run
 * against it. readExpectations takes the numbered content lines from contentLines, drops or
 * unprefixes renderer-tagged lines, and hands each to readLine. readLine fills the exit code,
 * timeout, arguments and helper or appends a Check, and turns unreadable lines into errors.
 * checkRun starts from those errors, compares the exit code and, when output checks are on, walks
 * the checks in file order against the log lines and the TGA files in the run's folder. Next
 * checks depend on where the preceding log, logprefix or next matched. knownDifference separately
 * looks up a script's entry in the known-differences list.
 */
#include "tests/e2e/corpus_expectations.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace corpus {

namespace {

// Fixed part of a TGA header; the image ID field, whose length is the header's first byte, follows
// it before the pixel data.
constexpr size_t kTgaHeaderSize = 18;

// Takes off leading and trailing blanks, tabs and line ends; empty or all-blank text gives "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// ASCII case-insensitive equality; strings of different length differ at once, and each byte goes
// through unsigned char so bytes above 127 are valid input for tolower.
bool sameWordIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
            return false;
    return true;
}

// The renderer a known-differences entry names, in any of the usual spellings.
bool namesRenderer(const std::string& word, Renderer renderer) {
    // Any renderer other than OpenGL is treated as Direct3D 9, so each renderer accepts exactly
    // two spellings.
    if (renderer == Renderer::OpenGL)
        return sameWordIgnoringCase(word, "GL") || sameWordIgnoringCase(word, "OpenGL");
    return sameWordIgnoringCase(word, "DX9") || sameWordIgnoringCase(word, "D3D9");
}

// Parses the whole word as a decimal int: trailing characters such as "12s" fail through end, and
// values beyond one million either way are refused so the cast to int cannot overflow; value is
// left untouched on failure.
bool readInt(const std::string& word, int* value) {
    if (word.empty())
        return false;
    char* end = nullptr;
    const long number = strtol(word.c_str(), &end, 10);
    if (*end != '\0' || number < -1000000 || number > 1000000)
        return false;
    *value = int(number);
    return true;
}

// Reads one expectation line (its renderer prefix already taken off) into the case.
void readLine(const std::string& line, int lineNumber, CaseExpectations& into) {
    // The directive is the first word; a line without blanks is the directive alone, with rest
    // empty.
    const size_t wordEnd = line.find_first_of(" \t");
    const std::string directive = line.substr(0, wordEnd);
    // Text directives take the rest of the line as it stands, after the blanks behind the word.
    std::string rest;
    if (wordEnd != std::string::npos) {
        const size_t textStart = line.find_first_not_of(" \t", wordEnd);
        if (textStart != std::string::npos)
            rest = line.substr(textStart);
    }
    // Numeric directives may carry a trailing comment.
    std::vector<std::string> words = splitWords(rest.substr(0, rest.find('#')));
    // Each error names the file line number and the line as it stands after its renderer prefix
    // was taken off; reading goes on, so one file can report several errors.
    auto fail = [&](const std::string& why) {
        into.errors.push_back("line " + std::to_string(lineNumber) + " (" + line + "): " + why);
    };
    Check check;
    check.line = lineNumber;
    if (directive == "exit") {
        // exit and timeout write straight into the case, so a later line of the same directive
        // overrides an earlier one; timeout also refuses anything below one second.
        if (words.size() != 1 || !readInt(words[0], &into.exitCode))
            fail("wanted: exit <code>");
        return;
    }
    if (directive == "timeout") {
        if (words.size() != 1 || !readInt(words[0], &into.timeoutSeconds) ||
            into.timeoutSeconds < 1)
            fail("wanted: timeout <seconds>");
        return;
    }
    // args splits the whole rest, # included, and appends, so several args lines accumulate in
    // order; helper replaces its value instead.
    if (directive == "args") {
        std::vector<std::string> arguments = splitWords(rest);
        into.arguments.insert(into.arguments.end(), arguments.begin(), arguments.end());
        return;
    }
    if (directive == "helper") {
        into.helper = splitWords(rest);
        if (into.helper.empty())
            fail("wanted: helper <program> [arguments]");
        return;
    }
    // The four text directives share one path: the check text is rest verbatim with its inner
    // blanks, and an empty rest is an error that adds no check.
    const struct {
        const char* word;
        Check::Kind kind;
    } textDirectives[] = {{"log", Check::Log},
                          {"nolog", Check::NoLog},
                          {"logprefix", Check::LogPrefix},
                          {"next", Check::Next}};
    for (const auto& candidate : textDirectives)
        if (directive == candidate.word) {
            check.kind = candidate.kind;
            check.text = rest;
            if (rest.empty())
                fail(std::string("wanted: ") + candidate.word + " <text>");
            else
                into.checks.push_back(check);
            return;
        }
    if (directive == "logcrc") {
        // logcrc <file.tga> <text>: the text keeps its blanks, the file is one word.
        const size_t fileEnd = rest.find_first_of(" \t");
        // With no blank after the file name fileEnd is npos and the line fails; the same happens
        // when only blanks follow the file, as in "logcrc a.tga ".
        const size_t textStart =
            fileEnd == std::string::npos ? fileEnd : rest.find_first_not_of(" \t", fileEnd);
        if (textStart == std::string::npos)
            return fail("wanted: logcrc <file.tga> <text>");
        check.kind = Check::LogCrc;
        check.file = rest.substr(0, fileEnd);
        check.text = rest.substr(textStart);
        into.checks.push_back(check);
        return;
    }
    if (directive == "probe") {
        check.kind = Check::Probe;
        // words[0] is the file and words[1] to words[5] the position and colour; a seventh word
        // overrides the default tolerance of 2. Failing returns before the check is pushed.
        if (words.size() < 6 || words.size() > 7 || !readInt(words[1], &check.x) ||
            !readInt(words[2], &check.y) || !readInt(words[3], &check.r) ||
            !readInt(words[4], &check.g) || !readInt(words[5], &check.b) ||
            (words.size() == 7 && !readInt(words[6], &check.tolerance)))
            return fail("wanted: probe <file.tga> <x> <y> <r> <g> <b> [tolerance]");
        check.file = words[0];
        into.checks.push_back(check);
        return;
    }
    if (directive == "nofile") {
        check.kind = Check::NoFile;
        if (words.size() != 1)
            return fail("wanted: nofile <file>");
        check.file = words[0];
        into.checks.push_back(check);
        return;
    }
    if (directive == "size") {
        // size reuses x and y as the expected width and height.
        check.kind = Check::Size;
        if (words.size() != 3 || !readInt(words[1], &check.x) || !readInt(words[2], &check.y))
            return fail("wanted: size <file.tga> <width> <height>");
        check.file = words[0];
        into.checks.push_back(check);
        return;
    }
    // Anything unmatched, a misspelt directive included, becomes an error instead of being
    // ignored.
    fail("unknown directive \"" + directive + "\"");
}

// CR and LF are taken off each line, so a log written with CRLF endings compares equal to plain
// text; blank lines are kept.
std::vector<std::string> logLinesOf(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Prefix of every check failure: the check's line in the .expect file.
std::string where(const Check& check) {
    return "line " + std::to_string(check.line) + ": ";
}

// The checks of one TGA file: its size, a probe or the CRC a log line must carry.
std::string checkPicture(const Check& check, const RunResult& run,
                         const std::vector<std::string>& lines) {
    // check.file is resolved against the run's folder; NoFile passes exactly when that path is
    // absent, and every other picture check needs it to exist.
    const std::string path = (fs::path(run.folder) / check.file).string();
    if (check.kind == Check::NoFile)
        return fs::exists(path) ? where(check) + "a file " + check.file + " was written" : "";
    if (!fs::exists(path))
        return where(check) + "no file " + check.file + " was written";
    if (check.kind == Check::LogCrc) {
        const std::string bytes = e2e::readFile(path);
        if (bytes.size() < kTgaHeaderSize)
            return where(check) + check.file + " is too short for a TGA file";
        // Pixels start after the 18-byte header and the ID field whose length is byte 0, so 18 + 0
        // = 18 for a file with no ID; the CRC covers everything from there to the end of the file.
        const size_t start = kTgaHeaderSize + (unsigned char)bytes[0];
        const uint32_t crc = crc32(bytes.data() + start, bytes.size() - start);
        // The CRC is printed as a signed 32-bit number, so 4294967295 appears as -1, and some log
        // line must equal the text, one blank and that number exactly.
        const std::string wanted = check.text + " " + std::to_string(int32_t(crc));
        for (const std::string& line : lines)
            if (line == wanted)
                return "";
        return where(check) + "no log line \"" + wanted + "\" (the CRC of " + check.file + ")";
    }
    // Size and Probe both read the picture; the size string serves both of their failure messages.
    TgaPicture picture(path.c_str());
    const std::string size = std::to_string(picture.width) + " x " + std::to_string(picture.height);
    if (check.kind == Check::Size) {
        if (picture.width == check.x && picture.height == check.y)
            return "";
        return where(check) + check.file + " is " + size + ", wanted " + std::to_string(check.x) +
               " x " + std::to_string(check.y);
    }
    // A probe outside the picture, such as x = 4 in a 4-wide picture, fails with a message instead
    // of reading past the pixels.
    if (check.x < 0 || check.y < 0 || check.x >= picture.width || check.y >= picture.height)
        return where(check) + "probe (" + std::to_string(check.x) + ", " + std::to_string(check.y) +
               ") lies outside " + check.file + " (" + size + ")";
    // Four bytes per pixel in rows of picture.width: (1, 1) in a 4-wide picture starts at byte (1
    // * 4 + 1) * 4 = 20, and channels 0 to 2 are compared with r, g and b.
    const unsigned char* pixel =
        picture.pixels + (size_t(check.y) * size_t(picture.width) + size_t(check.x)) * 4;
    const int wanted[3] = {check.r, check.g, check.b};
    bool near = true;
    // Every channel must be within tolerance: 253 passes against 255 at tolerance 2, while 252
    // does not.
    for (int channel = 0; channel < 3; ++channel)
        near = near && abs(pixel[channel] - wanted[channel]) <= check.tolerance;
    if (near)
        return "";
    return where(check) + check.file + " pixel (" + std::to_string(check.x) + ", " +
           std::to_string(check.y) + ") is (" + std::to_string(pixel[0]) + ", " +
           std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + "), wanted (" +
           std::to_string(check.r) + ", " + std::to_string(check.g) + ", " +
           std::to_string(check.b) + ") within " + std::to_string(check.tolerance);
}

}  // namespace

const char* rendererTag(Renderer renderer) {
    // Anything that is not OpenGL is tagged DX9.
    return renderer == Renderer::OpenGL ? "GL" : "DX9";
}

// Blanks outside quotes end a word; a quote toggles quoting and starts a word without being kept,
// so "" yields an empty word and an unclosed quote runs to the end. Example: x "a b" 30 gives the
// three words x, a b and 30.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Numbers count every line, blank and comment lines too, so messages point at the real file line;
// leading blanks and tabs go, trailing ones stay. std::min covers an all-blank line, where
// find_first_not_of gives npos.
std::vector<NumberedLine> contentLines(const std::string& text) {
    std::vector<NumberedLine> lines;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.pop_back();
        std::string line = raw.substr(std::min(raw.size(), raw.find_first_not_of(" \t")));
        if (!line.empty() && line[0] != '#')
            lines.push_back({lineNumber, line});
    }
    return lines;
}

CaseExpectations readExpectations(const std::string& text, Renderer renderer) {
    CaseExpectations expectations;
    // Lines are read in order, so later exit, timeout or helper lines win and checks keep their
    // file order.
    for (const NumberedLine& numbered : contentLines(text)) {
        const int lineNumber = numbered.number;
        std::string line = numbered.text;
        // A renderer prefix: the line holds for that renderer only.
        for (Renderer prefixed : {Renderer::OpenGL, Renderer::Direct3D9}) {
            const std::string prefix = std::string(rendererTag(prefixed)) + ":";
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            if (prefixed != renderer)
                line.clear();
            else
                line = trimmed(line.substr(prefix.size()));
            break;
        }
        if (!line.empty())
            readLine(line, lineNumber, expectations);
    }
    return expectations;
}

std::string knownDifference(const std::string& listText, const std::string& name,
                            Renderer renderer) {
    std::istringstream in(listText);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string script, rendererWord;
        // A line matches when its first word equals name exactly and its second names the
        // renderer; comment lines and lines without a renderer word are skipped, and the first
        // match wins.
        if (!(words >> script) || script[0] == '#' || script != name || !(words >> rendererWord) ||
            !namesRenderer(rendererWord, renderer))
            continue;
        std::string reason;
        // The reason is the rest of the line after the renderer word, trimmed; an entry without
        // one is reported with a placeholder, so a found entry never gives "".
        std::getline(words, reason);
        reason = trimmed(reason);
        return reason.empty() ? "(no reason given)" : reason;
    }
    return "";
}

std::vector<std::string> checkRun(const CaseExpectations& expectations, const RunResult& run,
                                  bool checkOutput) {
    // Unreadable expectation lines fail the run before anything is compared.
    std::vector<std::string> failures = expectations.errors;
    if (run.exitCode != expectations.exitCode) {
        std::string what = "exit code " + std::to_string(run.exitCode);
        // Exit codes 124 and 137 get a reading in the message that names the timeout used: 124 as
        // not ending in time, 137 as killed.
        if (run.exitCode == 124)
            what +=
                " (it did not end within " + std::to_string(expectations.timeoutSeconds) + " s)";
        else if (run.exitCode == 137)
            what += " (killed: by the timeout after " +
                    std::to_string(expectations.timeoutSeconds) + " s, or from outside)";
        failures.push_back(what + ", wanted " + std::to_string(expectations.exitCode));
    }
    // Without output checks only parse errors and the exit code count.
    if (!checkOutput)
        return failures;
    const std::vector<std::string> lines = logLinesOf(run.log);
    // A missing log is reported once, and only when some check reads log lines (log, logprefix,
    // next or logcrc); nolog passes on an empty log.
    const bool needsLog = [&] {
        for (const Check& check : expectations.checks)
            if (check.kind != Check::NoLog && check.kind != Check::Probe &&
                check.kind != Check::Size && check.kind != Check::NoFile)
                return true;
        return false;
    }();
    if (needsLog && !run.hasLog)
        failures.push_back("no vantor.log was written beside the script");
    // The line the last log, logprefix or next matched; lines.size() for none.
    size_t matched = lines.size();
    // Set once a chain start or link fails, so the next lines that follow stay silent instead of
    // each adding a failure.
    bool chainBroken = false;
    for (const Check& check : expectations.checks) {
        std::string failure;
        switch (check.kind) {
            case Check::Log:
            case Check::LogPrefix: {
                // Each log or logprefix searches from the top and takes the first matching line,
                // so these checks need not follow log order; only next is positional.
                matched = lines.size();
                chainBroken = false;
                for (size_t i = 0; i < lines.size() && matched == lines.size(); ++i)
                    if (check.kind == Check::Log
                            ? lines[i] == check.text
                            : lines[i].compare(0, check.text.size(), check.text) == 0)
                        matched = i;
                if (matched == lines.size()) {
                    chainBroken = true;
                    failure = where(check) + "no log line " +
                              (check.kind == Check::Log ? "equals" : "starts with") + " \"" +
                              check.text + "\"";
                }
                break;
            }
            case Check::Next:
                // next must equal the line right after the last match and, on success, becomes the
                // new match, so a chain of next lines walks consecutive log lines.
                if (matched + 1 < lines.size() && lines[matched + 1] == check.text) {
                    ++matched;
                } else {
                    // A chain of next lines whose start is missing fails once, at its start.
                    if (matched < lines.size())
                        failure = where(check) + "wanted \"" + check.text +
                                  "\" as the next line after \"" + lines[matched] + "\", got " +
                                  (matched + 1 < lines.size() ? "\"" + lines[matched + 1] + "\""
                                                              : "the end of the log");
                    else if (!chainBroken)
                        failure = where(check) + "wanted \"" + check.text +
                                  "\" as the next line, but no log or logprefix line came before";
                    // After any failure the chain is broken: later next lines add nothing until a
                    // log or logprefix starts a new chain.
                    chainBroken = true;
                    matched = lines.size();
                }
                break;
            case Check::NoLog:
                // nolog matches the text as a substring and reports only the first line containing
                // it.
                for (const std::string& line : lines)
                    if (line.find(check.text) != std::string::npos) {
                        failure = where(check) + "the log line \"" + line + "\" contains \"" +
                                  check.text + "\"";
                        break;
                    }
                break;
            case Check::LogCrc:
            case Check::Probe:
            case Check::Size:
            case Check::NoFile:
                // lines is passed along for the logcrc lookup.
                failure = checkPicture(check, run, lines);
                break;
        }
        if (!failure.empty())
            failures.push_back(failure);
    }
    return failures;
}

}  // namespace corpus
