// Random fragment programs in the accepted dialect, each run through the ARB reference and
// through its translation: every translation must compute what the program means, and every
// refusal must say why. The seed is fixed; ARB_DIFFERENTIAL_PROGRAMS and ARB_DIFFERENTIAL_SEED
// make the run longer or different (the fuzz run does).
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shadercomp/ps20_rules.h"
#include "tests/shadercomp/fragment_interpreters.h"
#include "tests/shadercomp/ps20_rules.h"

namespace {

unsigned fromEnvironment(const char* name, unsigned fallback) {
    const char* value = getenv(name);
    return value != nullptr && *value != '\0' ? unsigned(strtoul(value, nullptr, 10)) : fallback;
}

bool close(float reference, float actual) {
    return std::fabs(reference - actual) <= 2e-3f + 2e-3f * std::fabs(reference);
}

// "" when the translation computes what the program does for these inputs.
// compared and skipped count the result components held to the reference and those the
// reference leaves undefined.
std::string compare(const FragmentOutputs& reference, const FragmentOutputs& actual,
                    unsigned* compared, unsigned* skipped) {
    if (!reference.killUndefined && reference.killed != actual.killed)
        return reference.killed ? "the program kills, the translation does not"
                                : "the translation kills, the program does not";
    if (reference.killed && !reference.killUndefined)
        return "";
    for (int n = 0; n < 4; ++n) {
        bool written = false;  // outputs the program never writes are not counted
        for (float component : reference.color[n]) written |= !std::isnan(component);
        for (int k = 0; k < 4 && written; ++k) {
            float expected = reference.color[n][k];
            // An infinity is a defined result (the power, logarithm, reciprocal or reciprocal
            // square root of 0): the translation must give it too.
            if (std::isinf(expected)) {
                ++*compared;
                if (actual.color[n][k] != expected)
                    return "result.color[" + std::to_string(n) + "]." + "xyzw"[k] + " is " +
                           std::to_string(actual.color[n][k]) + ", not " + std::to_string(expected);
                continue;
            }
            if (!std::isfinite(expected) || std::fabs(expected) > 1e6f) {
                ++*skipped;
                continue;
            }
            ++*compared;
            if (!close(expected, actual.color[n][k]))
                return "result.color[" + std::to_string(n) + "]." + "xyzw"[k] + " is " +
                       std::to_string(actual.color[n][k]) + ", not " + std::to_string(expected);
        }
    }
    return "";
}

TEST(ArbDifferential, TranslationsComputeWhatTheProgramsMean) {
    const unsigned programs = fromEnvironment("ARB_DIFFERENTIAL_PROGRAMS", 3000);
    std::mt19937 random(fromEnvironment("ARB_DIFFERENTIAL_SEED", 20261216));
    unsigned translated = 0, mismatches = 0, broken = 0, compared = 0, skipped = 0, kills = 0;
    std::map<std::string, unsigned> refusals;
    std::map<std::string, unsigned> opcodesCompared;
    for (unsigned n = 0; n < programs; ++n) {
        FragmentInputs inputs;
        randomInputs(random, &inputs);
        std::string text = randomProgram(random, inputs);
        ArbProgramParser parser(text.data(), unsigned(text.size()));
        ASSERT_EQ(parser.parse(), 0) << parser.message << "\n" << text;
        ArbShaderTranslator translator(&parser);
        const uint32_t* tokens = translator.translate();
        if (tokens == nullptr) {
            std::string reason = translator.message();
            ASSERT_NE(reason, "") << "refused without a reason:\n" << text;
            if (reason.find("broke a ps_2_0 rule") != std::string::npos && ++broken <= 5)
                ADD_FAILURE() << reason << "\n" << text;
            // Grouped by the rule: numbers and the token place left out.
            std::string rule, text = reason.substr(0, reason.find(" (token"));
            for (size_t i = 0; i < text.size(); ++i) {
                bool number = isdigit(static_cast<unsigned char>(text[i])) &&
                              (i == 0 || text[i - 1] == ' ' || rule.back() == 'N');
                if (!number)
                    rule += text[i];
                else if (rule.empty() || rule.back() != 'N')
                    rule += 'N';
            }
            refusals[rule]++;
            continue;
        }
        ++translated;
        std::vector<uint32_t> tokenList(tokens, tokens + translator.tokenCount());
        ASSERT_EQ(checkPs20Rules(tokens, translator.tokenCount()), "") << text;
        for (unsigned i = 0; i < parser.instructions.count; ++i)
            opcodesCompared[std::to_string(parser.instructions.data[i].opcode)]++;
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                FragmentInputs other;
                randomInputs(random, &other);
                memcpy(other.textureTarget, inputs.textureTarget, sizeof other.textureTarget);
                inputs = other;
            }
            FragmentOutputs reference, actual;
            ASSERT_EQ(interpretArb(parser, inputs, &reference), 0) << text;
            float constants[32][4];
            applicationConstants(translator, parser, inputs, constants);
            ASSERT_EQ(interpretPs20(tokens, translator.tokenCount(), constants, inputs, &actual), 0)
                << text << hexTokens(tokenList);
            kills += reference.killed && !reference.killUndefined;
            std::string difference = compare(reference, actual, &compared, &skipped);
            if (!difference.empty() && ++mismatches <= 5)
                ADD_FAILURE() << difference << "\n" << text << hexTokens(tokenList);
        }
    }
    std::string summary;
    for (const auto& refusal : refusals)
        summary += "  " + std::to_string(refusal.second) + " refused: " + refusal.first + "\n";
    printf(
        "%u programs, %u translated, %u mismatches, %u broken rules; %u result components "
        "compared, %u undefined, %u fragments killed\n%s",
        programs, translated, mismatches, broken, compared, skipped, kills, summary.c_str());
    // A reference that leaves most results undefined would compare nothing.
    EXPECT_GT(compared, skipped);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(broken, 0u);
    // A generator whose programs are mostly refused would test nothing.
    EXPECT_GT(translated, programs * 3 / 4);
    // Every opcode the dialect translates was compared.
    const unsigned wanted[] = {kArbOpLIT, kArbOpSGE, kArbOpSLT, kArbOpSWZ, kArbOpDPH, kArbOpXPD,
                               kArbOpSCS, kArbOpPOW, kArbOpTEX, kArbOpTXB, kArbOpTXP, kArbOpKIL};
    for (unsigned opcode : wanted)
        EXPECT_GT(opcodesCompared[std::to_string(opcode)], 10u) << opcode;
}

// The reads of temporary components that nothing wrote before, in what the translator wrote
// for a fragment program: kept, or refused for such a read (a refusal of another kind is not
// the count's business).
unsigned unwrittenReadsOf(const std::string& text) {
    ArbProgramParser parser(text.data(), unsigned(text.size()));
    if (parser.parse() != 0 ||
        (parser.kind != kArbKindFragment && parser.kind != kArbKindExtendedFragment))
        return 0;
    ArbShaderTranslator translator(&parser);
    if (translator.translate() == nullptr &&
        std::string(translator.message()).find("no instruction wrote before") == std::string::npos)
        return 0;
    uint32_t unwritten[kPs20Temporaries];
    return findPs20UnwrittenReads(translator.tokens.data, translator.tokens.count, unwritten);
}

TEST(ArbDifferential, CorpusReadsNoUnwrittenTemporary) {
    unsigned programs = 0, reads = 0, reading = 0;
    auto count = [&](const std::string& text) {
        unsigned n = unwrittenReadsOf(text);
        ++programs;
        reads += n;
        reading += n != 0;
    };
    const std::filesystem::path seeds =
        std::filesystem::path(VANTOR_SOURCE_DIR) / "tests/shadercomp/fuzz/seeds";
    unsigned seedFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        count(text.str());
        ++seedFiles;
    }
    EXPECT_GT(seedFiles, 0u) << seeds;
    std::mt19937 random(fromEnvironment("ARB_DIFFERENTIAL_SEED", 20261216));
    const unsigned generated = fromEnvironment("ARB_DIFFERENTIAL_PROGRAMS", 3000);
    for (unsigned n = 0; n < generated; ++n) {
        FragmentInputs inputs;
        randomInputs(random, &inputs);
        count(randomProgram(random, inputs));
    }
    printf("%u programs, %u of them make %u reads of temporary components nothing wrote\n",
           programs, reading, reads);
    EXPECT_EQ(reads, 0u);
}

}  // namespace
