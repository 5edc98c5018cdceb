// The table of the texts users and their tools match on (matched_texts.txt beside this file),
// held against the tree: each text still stands in the source file that writes it, worded as
// the table gives it, and the test named beside it still names it. A later rewording of a
// message, a caption or a title fails here until the table says so too.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRoot = VANTOR_SOURCE_DIR;

std::string readFile(const std::string& relative) {
    std::ifstream file(kRoot + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

// One row: the text as the C string spells it (escapes and all), how the source holds it, where
// it goes, the file that writes it and the test that makes the program write it ("-": none).
struct Row {
    int line = 0;
    std::string text;
    std::string how;
    std::string to;
    std::string file;
    std::string test;
};

// Reads `"text" how to file test`; false when the line has another shape.
bool readRow(const std::string& line, int number, Row& row) {
    row.line = number;
    if (line.empty() || line[0] != '"')
        return false;
    size_t end = 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size())
        return false;
    row.text = line.substr(1, end - 1);
    std::istringstream rest(line.substr(end + 1));
    std::string extra;
    return bool(rest >> row.how >> row.to >> row.file >> row.test) && !(rest >> extra);
}

std::vector<Row> readTable(std::vector<std::string>& errors) {
    std::istringstream table(readFile("tests/texts/matched_texts.txt"));
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(table, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        Row row;
        if (readRow(line, number, row))
            rows.push_back(row);
        else
            errors.push_back("line " + std::to_string(number) + " is no row: " + line);
    }
    return rows;
}

// The text without the line end it finishes with (a message's detail may stand before it).
std::string withoutLineEnd(std::string text) {
    for (const char* end : {"\\r\\n", "\\n"}) {
        const std::string ending = end;
        if (text.size() > ending.size() &&
            text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            return text.substr(0, text.size() - ending.size());
    }
    return text;
}

// The literal pieces between the text's printf directives (%s, %d, %08X, ...).
std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            pieces.back() += text[i];
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() &&
               std::string("-+ #0123456789.l").find(text[j]) != std::string::npos)
            ++j;
        i = j;  // the conversion letter
        pieces.emplace_back();
    }
    std::vector<std::string> kept;
    for (const std::string& piece : pieces)
        if (!piece.empty())
            kept.push_back(piece);
    return kept;
}

// What a C string's escapes stand for, as an expectation file holds the text.
std::string unescaped(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return plain;
}

// Where the source must hold the text, or "" when it does.
std::string sourceProblem(const Row& row, const std::string& source) {
    if (row.how == "literal")
        return source.find('"' + row.text + '"') != std::string::npos
                   ? ""
                   : "no string literal \"" + row.text + "\"";
    if (row.how == "begins")
        return source.find('"' + withoutLineEnd(row.text)) != std::string::npos
                   ? ""
                   : "no string literal begins with \"" + withoutLineEnd(row.text) + "\"";
    if (row.how == "pieces") {
        size_t from = 0;
        for (const std::string& piece : piecesOf(row.text)) {
            const size_t at = source.find(piece, from);
            if (at == std::string::npos)
                return "the piece \"" + piece + "\" is missing or out of order";
            from = at + piece.size();
        }
        return "";
    }
    return "how is " + row.how + ", not literal, begins or pieces";
}

// The longest piece of the text without its line end: a test that checks the text names it.
std::string namingPiece(const Row& row) {
    std::string longest;
    for (const std::string& piece : piecesOf(withoutLineEnd(row.text)))
        if (withoutLineEnd(piece).size() > longest.size())
            longest = withoutLineEnd(piece);
    return longest;
}

TEST(MatchedTexts, EveryTextStandsInTheFileThatWritesItAndInItsTest) {
    std::vector<std::string> errors;
    const std::vector<Row> rows = readTable(errors);
    for (const std::string& error : errors) ADD_FAILURE() << error;
    ASSERT_GT(rows.size(), 100u) << "the table was not read";

    const std::set<std::string> destinations = {"log",   "debugger", "stderr", "stdout", "box",
                                                "title", "caption",  "dialog", "window"};
    std::set<std::string> seen;
    for (const Row& row : rows) {
        const std::string where = "line " + std::to_string(row.line) + " \"" + row.text + "\"";
        EXPECT_TRUE(seen.insert(row.text + " " + row.file).second) << where << ": a second row";
        EXPECT_EQ(destinations.count(row.to), 1u) << where << ": goes to " << row.to;
        const std::string source = readFile(row.file);
        if (source.empty()) {
            ADD_FAILURE() << where << ": " << row.file << " cannot be read";
            continue;
        }
        const std::string problem = sourceProblem(row, source);
        EXPECT_EQ(problem, "") << where << " in " << row.file;
        if (row.test == "-")
            continue;
        const std::string test = readFile(row.test);
        if (test.empty()) {
            ADD_FAILURE() << where << ": " << row.test << " cannot be read";
            continue;
        }
        const std::string piece = namingPiece(row);
        EXPECT_TRUE(test.find(piece) != std::string::npos ||
                    test.find(unescaped(piece)) != std::string::npos)
            << where << ": " << row.test << " does not name \"" << piece << "\"";
    }
}

// The reading of the table itself, on rows made here.
TEST(MatchedTexts, RowsAreReadAndHeldAsTheirKindSays) {
    Row row;
    ASSERT_TRUE(readRow(R"("say \"%s\"\n" begins log a.cpp -)", 1, row));
    EXPECT_EQ(row.text, R"(say \"%s\"\n)");
    EXPECT_EQ(row.how, "begins");
    EXPECT_EQ(row.test, "-");
    EXPECT_FALSE(readRow(R"("open literal log a.cpp)", 2, row));
    EXPECT_FALSE(readRow(R"("x" literal log a.cpp - more)", 3, row));

    const std::string source = R"(print("say \"%s\": %d\n", a); out << "File " << path << " is")";
    const struct {
        const char* text;
        const char* how;
        bool holds;
    } cases[] = {
        {R"(say \"%s\"\n)", "begins", true},  // detail before the line end
        {R"(say \"%s\": %d\n)", "literal", true},
        {R"(say \"%s\"\n)", "literal", false},  // the whole literal differs
        {R"(say \"%d\"\n)", "begins", false},   // another directive
        {"File %s is", "pieces", true},
        {"%s is File", "pieces", false},  // the pieces out of order
        {"File %s was", "pieces", false},
    };
    for (const auto& c : cases) {
        Row probe;
        probe.text = c.text;
        probe.how = c.how;
        EXPECT_EQ(sourceProblem(probe, source).empty(), c.holds) << c.text << " " << c.how;
    }
    EXPECT_EQ(piecesOf("DGL: %s, address %08X\\n"),
              (std::vector<std::string>{"DGL: ", ", address ", "\\n"}));
    EXPECT_EQ(unescaped(R"(a\"b\n)"), "a\"b\n");
}

}  // namespace
