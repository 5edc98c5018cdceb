// The reducer on fake oracles: delta debugging finds the units a failure needs, and a generated
// plan whose "fault" is a pair of actions in one frame is cut down to those actions and what
// the model needs around them, within its budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/differential/features.h"
#include "tests/differential/plan_generator.h"
#include "tests/differential/plan_reducer.h"

namespace differential {
namespace {

TEST(DifferentialReducer, DeltaDebuggingFindsTheUnitsAFailureNeeds) {
    struct Case {
        const char* what;
        size_t count;
        std::set<size_t> needed;  // the failure holds when all of these are kept
    } cases[] = {
        {"two units far apart", 40, {3, 37}},
        {"one unit", 17, {0}},
        {"the last unit", 9, {8}},
        {"three neighbours", 25, {11, 12, 13}},
        {"nothing at all", 12, {}},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const std::vector<size_t> kept =
            minimiseUnits(c.count, [&](const std::vector<size_t>& subset) {
                ++calls;
                EXPECT_LT(subset.size(), c.count) << c.what << ": tried the full set";
                for (size_t unit : c.needed)
                    if (std::find(subset.begin(), subset.end(), unit) == subset.end())
                        return false;
                return true;
            });
        EXPECT_EQ(std::set<size_t>(kept.begin(), kept.end()), c.needed) << c.what;
        EXPECT_LT(calls, 12 * int(c.count)) << c.what;
    }
}

// A stand-in for a renderer fault: the frame draws after a BLEND that enables blending.
bool blendedDraw(const Plan& plan, int frameIndex) {
    for (const Frame& frame : plan.frames) {
        if (frame.index != frameIndex)
            continue;
        bool blending = false;
        for (const Action& action : frame.actions) {
            if (action.op == Op::Blend)
                blending = !(action.numbers[0] == 1 && action.numbers[1] == 0);
            if (blending && drawsObject(action))
                return true;
        }
    }
    return false;
}

TEST(DifferentialReducer, AGeneratedPlanIsCutToTheActionsItsFailureNeeds) {
    const Features features;
    int reduced = 0;
    for (int script = 0; script < 30 && reduced < 4; ++script) {
        const Plan plan = generatePlan(99, script, features);
        const int target = plan.frames.back().index;
        if (!blendedDraw(plan, target))
            continue;
        ++reduced;
        int calls = 0;
        const Reduction reduction = reducePlan(
            plan, target, features.rules,
            [&](const Plan& candidate) {
                ++calls;
                return blendedDraw(candidate, target);
            },
            2000);
        EXPECT_TRUE(reduction.complete);
        EXPECT_EQ(reduction.runs, calls);
        const Replay replayed = replay(reduction.plan, features.rules);
        EXPECT_TRUE(replayed.valid) << replayed.problem;
        EXPECT_TRUE(blendedDraw(reduction.plan, target));
        // Its blend, its draw and what the model needs for them (a clear, the states a fresh
        // window does not hold alike: culling, depth, matrices, and what a program needs), in at
        // most four frames (an earlier frame may keep a state that the target frame cannot take
        // over); a third of the actions at most.
        EXPECT_LE(reduction.plan.frames.size(), 4u) << scriptText(reduction.plan);
        EXPECT_LE(actionCount(reduction.plan), 25u) << scriptText(reduction.plan);
        EXPECT_LE(3 * actionCount(reduction.plan), actionCount(plan));
        EXPECT_LE(reduction.plan.objects.size(), 2u) << scriptText(reduction.plan);
    }
    EXPECT_GT(reduced, 0) << "no generated plan blends before a draw";
}

// A stand-in for a fault of vertex specular colours: the last frame draws an object that has
// them. The reduced object keeps them and loses the normals, coordinates and groups it need not.
TEST(DifferentialReducer, AnObjectKeepsOnlyTheAttributesAndGroupsTheFailureNeeds) {
    // A program mode and bind before the window hold for every frame: the reduction keeps them
    // (without them the mode of the draw is not known) and with them the coordinates the program
    // reads, which are not what this test looks at.
    Features features;
    features.bindsBeforeWindow = false;
    auto specularDrawn = [](const Plan& plan, int frameIndex) {
        for (const Frame& frame : plan.frames)
            if (frame.index == frameIndex)
                for (const Action& action : frame.actions)
                    if (drawsObject(action))
                        if (const ObjectDef* object = plan.object(action.name))
                            for (const std::string& line : object->body)
                                if (line.rfind("SPECULAR3F(", 0) == 0)
                                    return true;
        return false;
    };
    int reduced = 0;
    for (int script = 0; script < 40 && reduced < 3; ++script) {
        const Plan plan = generatePlan(11, script, features);
        const int target = plan.frames.back().index;
        if (!specularDrawn(plan, target))
            continue;
        ++reduced;
        const Reduction reduction = reducePlan(
            plan, target, features.rules,
            [&](const Plan& candidate) { return specularDrawn(candidate, target); }, 3000);
        ASSERT_TRUE(specularDrawn(reduction.plan, target));
        EXPECT_TRUE(replay(reduction.plan, features.rules).valid);
        for (const ObjectDef& object : reduction.plan.objects) {
            int groups = 0;
            for (const std::string& line : object.body) {
                EXPECT_NE(line.rfind("TEXCOORD", 0), 0u) << scriptText(reduction.plan);
                EXPECT_NE(line.rfind("NORMAL3F", 0), 0u) << scriptText(reduction.plan);
                groups += line.rfind("BEGIN(", 0) == 0;
            }
            EXPECT_EQ(groups, 1) << scriptText(reduction.plan);
        }
    }
    EXPECT_GT(reduced, 0) << "no generated plan draws specular colours";
}

TEST(DifferentialReducer, TheBudgetOfOracleRunsIsKept) {
    const Features features;
    const Plan plan = generatePlan(5, 0, features);
    const int target = plan.frames.back().index;
    const Reduction reduction = reducePlan(
        plan, target, features.rules,
        [](const Plan& candidate) { return actionCount(candidate) > 0; }, 7);
    EXPECT_LE(reduction.runs, 7);
    EXPECT_FALSE(reduction.complete);
    EXPECT_TRUE(replay(reduction.plan, features.rules).valid);
}

}  // namespace
}  // namespace differential
