// Hostile program text: truncations of good programs at every byte, and a bounded, repeatable
// loop of random mutations. Each run must end with a result and a message and never read or
// write outside its buffers (the sanitizer build checks the latter).
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shadercomp/arb_hostile_text.h"

namespace {

const char* const kSeeds[] = {
    "!!ARBfp1.0\n"
    "# a comment\n"
    "PARAM lit = {0.5, 1, -2.5e-1, 1};\n"
    "PARAM range[2] = {program.local[0..1]};\n"
    "ATTRIB tc = fragment.texcoord[1];\n"
    "OUTPUT out = result.color;\n"
    "TEMP r0, r1;\n"
    "ALIAS a = r0;\n"
    "TEX r0, tc, texture[2], CUBE;\n"
    "MAD_SAT r1.xyw, -a.wzyx, lit.x, program.env[3];\n"
    "SIN r1.x, r0.y; SCS r1.xy, r0.z;\n"
    "CMP out, r1, fragment.color.secondary, r0;\n"
    "KIL r1;\n"
    "END\n",
    "!!ARBvp1.0\n"
    "ADDRESS A;\n"
    "PARAM m[4] = {program.env[0..3]};\n"
    "ATTRIB p = vertex.position;\n"
    "TEMP t;\n"
    "ARL A.x, p.x;\n"
    "DP4 t.x, m[A.x + 1], p;\n"
    "MOV result.color.back.secondary, vertex.color;\n"
    "MOV result.texcoord[3], vertex.attrib[5].xxyy;\n"
    "END\n",
    "!!ARBfp1.X\r\n"
    "TEMP r0;\r\n"
    "top: MOV r0, fragment.color;\r\n"
    "JNZ top, r0.x;\r\n"
    "JMP top;\r\n"
    "END",
};

// Words that keep a mutant close enough to the grammar to reach its deeper paths.
const char* const kGrammarWords[] = {
    "!!ARBfp1.0", "!!ARBvp1.0", "!!ARBfp1.X", "END",     "TEMP ",    "PARAM ", "ALIAS ",
    "ATTRIB ",    "OUTPUT ",    "ADDRESS ",   "OPTION ", "MOV ",     "TEX ",   "SIN ",
    "JMP ",       "KIL ",       "_SAT",       "r0",      "{",        "}",      "[",
    "]",          "..",         ".",          ",",       ";",        ":",      "=",
    "-",          "+",          "#",          "//",      "\r\n",     "\n",     " ",
    "\xFF",       "fragment.",  "vertex.",    "result.", "program.", "state.", "texture",
    "color",      "texcoord",   "local",      "env",     ".xyzw",    ".x",     ".rgba",
    "1e",         "4294967296", "0.5",        "A.x + ",  "\0",
};

std::string mutate(const std::string& original, std::mt19937& random) {
    std::string text = original;
    int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
            case 0:  // flip a byte
                if (!text.empty())
                    text[at % text.size()] = char(random() % 256);
                break;
            case 1: {  // insert a word of the grammar
                const char* word =
                    kGrammarWords[random() % (sizeof kGrammarWords / sizeof kGrammarWords[0])];
                text.insert(at, word[0] ? std::string(word) : std::string(1, '\0'));
                break;
            }
            case 2:  // delete a run
                if (!text.empty())
                    text.erase(at % text.size(), 1 + random() % 8);
                break;
            case 3:  // cut the end off
                text.resize(at);
                break;
            default:  // repeat a run
                if (!text.empty()) {
                    size_t from = at % text.size();
                    text.insert(at, text.substr(from, 1 + random() % 16));
                }
                break;
        }
    }
    return text;
}

TEST(ArbHostileText, EveryTruncationOfAGoodProgramEndsWithAMessage) {
    for (const char* seed : kSeeds) {
        std::string text = seed;
        for (size_t length = 0; length <= text.size(); ++length) {
            std::string broken = checkHostileText(text.data(), length);
            ASSERT_EQ(broken, "") << "program cut at " << length << ": " << text.substr(0, length);
        }
    }
}

TEST(ArbHostileText, RandomMutationsEndWithAResult) {
    std::mt19937 random(20261215);
    const int kRounds = 20000;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = mutate(kSeeds[round % 3], random);
        std::string broken = checkHostileText(text.data(), text.size());
        ASSERT_EQ(broken, "") << "round " << round << ", program:\n" << text;
    }
}

TEST(ArbHostileText, LongRunsOfOneThingStayCheap) {
    // Each of these would cost quadratic time or unbounded memory without the parser's limits.
    const std::string texts[] = {
        std::string("!!ARBfp1.0 TEMP ") + std::string(1 << 20, 'a') + ";",
        std::string("!!ARBfp1.0 PARAM c = 1.") + std::string(1 << 20, '7') + "; END",
        std::string("!!ARBfp1.0 PARAM c = 1e") + std::string(1 << 16, '9') + "; END",
        std::string(1 << 20, '#'),
        std::string(1 << 20, '\n'),
        std::string(1 << 20, ':'),
    };
    for (const std::string& text : texts)
        EXPECT_EQ(checkHostileText(text.data(), text.size()), "") << text.substr(0, 40);
    std::string aliases = "!!ARBfp1.0 TEMP t0;";
    for (int i = 1; i < 1200; ++i)
        aliases += " ALIAS t" + std::to_string(i) + " = t" + std::to_string(i - 1) + ";";
    EXPECT_EQ(checkHostileText(aliases.data(), aliases.size()), "");
}

}  // namespace
