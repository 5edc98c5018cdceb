// The generator: its scripts parse with the project's parser without a message, a seed gives
// the same scripts every time, every plan is meaningful to the model, its fragment programs all
// translate, and each switch takes its commands out (and, when on, puts them in somewhere).
#include <gtest/gtest.h>

#include <regex>

#include "tests/differential/features.h"
#include "tests/differential/plan_generator.h"
#include "tests/differential/program_generator.h"
#include "tests/differential/render_model.h"
#include "tests/script/script_test_support.h"

namespace differential {
namespace {

// A fixed seed, so every test sees the same plans on each run and a failure repeats exactly.
constexpr uint64_t kSeed = 20260101;

// Checks 40 script numbers under the default switches: each must parse with a zero result and an
// empty log, replay as valid, and replay one frame per planned frame.
TEST(DifferentialGenerator, ScriptsParseWithoutAMessageAndReplayAsMeaningful) {
    const Features features;
    for (int script = 0; script < 40; ++script) {
        const Plan plan = generatePlan(kSeed, script, features);
        const std::string text = scriptText(plan);
        const ParseOutcome parsed = parseScript(text);
        // ASSERT rather than EXPECT: a script that does not parse ends this test at once, printing
        // the parser's log and the whole script.
        ASSERT_EQ(parsed.result, 0) << parsed.log << "\n" << text;
        EXPECT_EQ(parsed.log, "") << text;
        // The model judges the plan with the same rules the generator was given, and names the
        // problem when it refuses one.
        const Replay replayed = replay(plan, features.rules);
        EXPECT_TRUE(replayed.valid) << replayed.problem << "\n" << text;
        EXPECT_EQ(replayed.frames.size(), plan.frames.size());
        // A frame does something: every one draws at least once.
        for (const Frame& frame : plan.frames) {
            bool draws = false;
            // The |= keeps a single drawing action enough for the frame to pass, wherever it
            // stands among the others.
            for (const Action& action : frame.actions) draws |= drawsObject(action);
            EXPECT_TRUE(draws) << "frame " << frame.index << " of script " << script;
        }
    }
}

// Only three comparisons: script 3 against itself, against script 4, and against the next seed.
TEST(DifferentialGenerator, ASeedGivesTheSameScriptsAndEachScriptNumberAnotherOne) {
    const Features features;
    EXPECT_EQ(scriptText(generatePlan(kSeed, 3, features)),
              scriptText(generatePlan(kSeed, 3, features)));
    EXPECT_NE(scriptText(generatePlan(kSeed, 3, features)),
              scriptText(generatePlan(kSeed, 4, features)));
    EXPECT_NE(scriptText(generatePlan(kSeed, 3, features)),
              scriptText(generatePlan(kSeed + 1, 3, features)));
}

// Random(7) fixes the 200 generated programs, so a refused or incomplete one repeats.
TEST(DifferentialGenerator, ProgramsTranslateAndListWhatTheyRead) {
    Random random(7);
    ProgramChoices choices;
    int samplersAbove7 = 0;
    for (int i = 0; i < 200; ++i) {
        const ProgramDef program = generateProgram(random, "p", choices);
        // An empty refusal means the translator accepts the program.
        EXPECT_EQ(translatorRefusal(program.text), "") << program.text;
        for (const Sampler& sampler : program.samplers) {
            EXPECT_NE(program.text.find("texture[" + std::to_string(sampler.unit) + "]"),
                      std::string::npos)
                << program.text;
            // Counts samplers on unit 8 or above; the final check needs at least one in all 200
            // programs, so units above 7 are really generated.
            samplersAbove7 += sampler.unit >= 8;
        }
        for (int local : program.locals)
            EXPECT_NE(program.text.find("program.local[" + std::to_string(local) + "]"),
                      std::string::npos);
        for (int set : program.texcoordSets)
            EXPECT_NE(program.text.find("fragment.texcoord[" + std::to_string(set) + "]"),
                      std::string::npos);
        // The trailing comma matches result.color followed by another operand, as in an
        // instruction that writes it.
        EXPECT_NE(program.text.find("result.color,"), std::string::npos) << program.text;
    }
    EXPECT_GT(samplersAbove7, 0);
}

// Each switch: what its scripts hold when it is on, and never when it is off.
TEST(DifferentialGenerator, EachSwitchTakesItsCommandsOutAndPutsThemInWhenOn) {
    // A switch name paired with a regular expression searched over the whole script text.
    struct Case {
        const char* name;
        const char* pattern;
    } cases[] = {
        {"text", "PRINTXY"},
        {"render-targets", "CREATERENDERTARGET|DRAWBUFFER"},
        {"render-target-textures", "TEXBINDTORENDERTARGET"},
        {"programs", "PIXELPROGRAM"},
        {"lighting", "LIGHTING\\(1\\)|BINDLIGHT"},
        {"unknown-program", "BINDPIXELPROGRAM\\(\"nosuch\"\\)"},
        {"unknown-draw-buffer", "DRAWBUFFER\\(\"nosuch\""},
        {"level-loops", "TEXUPLOAD\\(TEXTURE_2D, dl_level\\)"},
        {"upload-orders", "COLORMIPMAPS|dl_level >= 0"},
        {"specular-colours", "[ \n]SPECULAR3F"},
        {"projective-texcoords", "TEXCOORD4F\\([0-9], [^;]*, (0\\.5|1\\.5|2)\\);"},
        {"cube-volume", "TEXTURE_CUBE_XPOS|TEXTURE_3D"},
        {"high-units", "texture\\[(8|9|1[0-5])\\]"},
        {"material-draws", "MATERIAL\\(\"m[0-9]\"\\) \\{[^}]*RENDEROBJECT"},
        {"format-changes", "TEXUPLOAD\\(TEXTURE_2D, 0\\);\n    FORMAT"},
        {"spot-lights", "LIGHTTYPE\\(SPOT\\)"},
        {"attenuation", "ATTCONSTANT"},
        {"zero-attenuation", "ATTCONSTANT\\(0\\)"},
        {"mirrored-projections", "FRUSTUMFOV\\(-"},
        {"degenerate-lookat", "MATRIXLOOKAT\\(MODELVIEW(, -?[0-9.]+){8}, -[0-9]"},
        {"light-directions", "SETLIGHTDIR|SETLIGHTSPOTDIR"},
        {"border-address", "CLAMP_TO_BORDER"},
        {"zero-axes", "ROTATE\\(-?[0-9]+, 0, 0, 0\\)"},
        {"specular-lighting", "LIGHTSPECULAR3F|MATERIALSPECULAR\\((0\\.335|0\\.6835|1), "},
        {"vertex-alpha", "COLOR4F\\([^;]*, (0\\.335|0\\.6835)\\);"},
    };
    for (const Case& c : cases) {
        // A fresh Features for each pass, so only this one switch differs from the defaults.
        for (bool on : {true, false}) {
            Features features;
            // setFeatures returns false for an unknown name, which stops the test here; nullptr
            // because the unknown name is not wanted.
            ASSERT_TRUE(setFeatures(features, c.name, on, nullptr)) << c.name;
            // On, the first script that has it will do (a rare command may take a few dozen);
            // off, none of a dozen may have it.
            int found = 0;
            // On, up to 48 scripts are tried and the loop stops at the first match; off, all 12
            // are searched. regex_search gives a bool that adds 0 or 1: on with a match in script
            // 5, six scripts are generated.
            for (int script = 0; script < (on ? 48 : 12) && !(on && found > 0); ++script)
                found += std::regex_search(scriptText(generatePlan(kSeed, script, features)),
                                           std::regex(c.pattern));
            if (on)
                EXPECT_GT(found, 0) << c.name << " on: no script has " << c.pattern;
            else
                EXPECT_EQ(found, 0) << c.name << " off: a script has " << c.pattern;
        }
    }
}

// With a rule's switch off the generator keeps to it too, so its plans stay meaningful.
TEST(DifferentialGenerator, PlansKeepToTheRulesTheirSwitchesSet) {
    // Each name turns off a model rule. With it off, the generator must also avoid what that rule
    // would have allowed, or the replay fails.
    for (const char* name : {"hostile-text", "clear-under-masks", "raw-after-frustum",
                             "rebound-lights", "scaled-lighting"}) {
        Features features;
        ASSERT_TRUE(setFeatures(features, name, false, nullptr));
        for (int script = 0; script < 15; ++script) {
            const Plan plan = generatePlan(kSeed, script, features);
            // Replays with the same rules the generator was given, across 15 scripts for each
            // switch.
            const Replay replayed = replay(plan, features.rules);
            EXPECT_TRUE(replayed.valid) << name << ": " << replayed.problem;
        }
    }
}

TEST(DifferentialGenerator, SwitchNamesAreReadAndAnUnknownOneIsNamed) {
    Features features;
    std::string unknown;
    // Takes a comma-separated list; both names are known, so the call succeeds and turns each one
    // off.
    EXPECT_TRUE(setFeatures(features, "text,hostile-text", false, &unknown));
    EXPECT_FALSE(features.text);
    EXPECT_FALSE(features.rules.hostileText);
    // switchesOff writes the off switches as one comma-separated list; here it is only the two
    // just set.
    EXPECT_EQ(switchesOff(features), "text,hostile-text");
    // One unknown name makes the whole call return false, and that name is written to unknown.
    EXPECT_FALSE(setFeatures(features, "text,colour-mask", false, &unknown));
    EXPECT_EQ(unknown, "colour-mask");
}

}  // namespace
}  // namespace differential
