// The list of known open disagreements: how it reads, and which entry a reduced script matches.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/differential/known_open.h"

namespace differential {
namespace {

// Two good entries, then four lines that each break a different rule: an unknown kind, an empty
// pattern field, a pattern that does not compile, and a line with no bars. The first reason holds
// a bar, and the second entry's patterns hold a bar and a semicolon with no blank beside them.
const char kList[] =
    "# comment\n"
    "\n"
    "culled_text | text | CULLING\\(CW\\) ; PRINTXY | the text vanishes | on one renderer\n"
    "any_blend | any | BLEND\\(SRC_ALPHA|BLEND\\(ONE;\\n | blending\n"
    "bad kind | colour | X | no\n"
    "missing patterns | picture |  | no\n"
    "broken | picture | ( | an unclosed group\n"
    "short line\n";

TEST(DifferentialKnownOpen, EntriesAreReadAndBadLinesNamed) {
    std::vector<std::string> problems;
    const std::vector<KnownOpen> known = readKnownOpen(kList, &problems);
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].name, "culled_text");
    EXPECT_EQ(known[0].kind, "text");
    EXPECT_EQ(known[0].patterns.size(), 2u);
    EXPECT_EQ(known[0].reason, "the text vanishes | on one renderer");
    EXPECT_EQ(problems.size(), 4u);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "line 5: bad kind | colour | X | no");
}

TEST(DifferentialKnownOpen, AScriptMatchesTheEntryOfItsKindWhoseEveryPatternItHolds) {
    const std::vector<KnownOpen> known = readKnownOpen(kList, nullptr);
    struct Case {
        const char* kind;
        const char* script;
        const char* entry;  // "" for none
    } cases[] = {
        {"text", "CULLING(CW);\nPRINTXY(1, 2, \"a\");", "culled_text"},
        {"picture", "CULLING(CW);\nPRINTXY(1, 2, \"a\");", ""},  // of another kind
        {"text", "PRINTXY(1, 2, \"a\");", ""},                   // one pattern missing
        {"dump", "BLEND(SRC_ALPHA, ONE);", "any_blend"},
        {"picture", "BLEND(ONE;\n", "any_blend"},  // a bar and a semicolon inside a pattern
    };
    for (const Case& c : cases) {
        // A null result compares as "", so one expectation covers matches and misses alike.
        const KnownOpen* entry = classify(known, c.kind, c.script);
        EXPECT_EQ(entry ? entry->name : "", c.entry) << c.script;
    }
}

#ifdef VANTOR_SOURCE_DIR
// The list the differential runs use reads whole.
TEST(DifferentialKnownOpen, TheProjectsListHasNoBadLine) {
    // Built only when VANTOR_SOURCE_DIR is defined; the checked-in list must parse with no problem
    // and hold at least one entry.
    std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tests/differential/known_open.txt");
    ASSERT_TRUE(in.good());
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    const std::vector<KnownOpen> known = readKnownOpen(text.str(), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FALSE(known.empty());
}
#endif

}  // namespace
}  // namespace differential
