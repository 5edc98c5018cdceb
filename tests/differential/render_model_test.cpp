// The model's rules, one case a row: a short sequence of actions and whether the last draw is
// one both renderers are meant to draw alike.
#include <gtest/gtest.h>

#include "tests/differential/render_model.h"

namespace differential {
namespace {

// Shorthand for makeAction that defaults to no numbers and no name, so each row reads as an op
// followed by its arguments.
Action act(Op op, std::vector<double> numbers = {}, std::string name = {}) {
    return makeAction(op, std::move(numbers), std::move(name));
}

// A square at z = 0 with normals and 2D coordinates, a flat and a uniform texture, a program
// that samples unit 9 with coordinates of set 0 and reads local 2, a render target with its
// texture, a directional light.
Plan fixture() {
    Plan plan;
    ObjectDef square;
    square.name = "o";
    square.normals = true;
    square.texcoordSize[0] = 2;
    square.positions = {-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0};
    plan.objects.push_back(square);
    // A copy of the square without normals or coordinates of set 0, for the rows that need a draw
    // lacking them; such rows name "bare" instead of "o".
    ObjectDef bare = square;
    bare.name = "bare";
    bare.normals = false;
    bare.texcoordSize[0] = 0;
    plan.objects.push_back(bare);
    TextureDef flat;
    flat.name = "t";
    plan.textures.push_back(flat);
    TextureDef uniform;
    uniform.name = "u";
    uniform.uniform = true;
    plan.textures.push_back(uniform);
    TextureDef target;
    target.name = "rtt";
    target.kind = TextureKind::RenderTarget;
    target.renderTarget = "rt";
    plan.textures.push_back(target);
    // The texture "rtt" names this 128 by 128 target through renderTarget, which is what the rows
    // binding "rtt" while drawing into "rt" rely on.
    plan.targets.push_back({"rt", 128, 128});
    ProgramDef program;
    program.name = "p";
    program.texcoordSets = {0};
    // The rows that bind "t" to unit 9 give the program its texture; the row that binds nothing
    // there expects the draw not to be meaningful.
    program.samplers = {{9, TextureKind::Flat}};
    // Local 2 matches the first number of the PixelConstant rows, which set that local.
    program.locals = {2};
    plan.programs.push_back(program);
    LightDef light;
    light.name = "l";
    light.type = kLightDirectional;
    plan.lights.push_back(light);
    return plan;
}

// What every draw needs on a fresh window: a clear, culling, a depth mode and a projection
// that both renderers clip alike (the identity clips z = 0 on Direct3D 9).
std::vector<Action> ready() {
    // Each of the four is left out by one of the first rows, and each such row is expected not to
    // be meaningful.
    return {act(Op::Clear, {1, 1, 0}), act(Op::Culling, {0}), act(Op::ZMode, {24, 1}),
            act(Op::Ortho, {-1, 1, -1, 1, -2, 2})};
}

// first is taken by value, so the caller's vector is copied, extended and returned; nested calls
// build a sequence left to right.
std::vector<Action> with(std::vector<Action> first, const std::vector<Action>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Draws "o", the square with normals and set 0 coordinates, which most rows draw.
const Action kDraw = act(Op::RenderObject, {}, "o");

// DRAWBUFFER takes every texture off its unit on OpenGL: the units emptied again.
std::vector<Action> emptyUnits() {
    // One UnbindTexture for each fixed unit from 0 up to kFixedUnits minus one.
    std::vector<Action> actions;
    for (int unit = 0; unit < kFixedUnits; ++unit)
        actions.push_back(act(Op::UnbindTexture, {double(unit)}));
    return actions;
}

// One row: its description, its actions, and what replay's valid flag is expected to be.
struct Case {
    const char* what;
    std::vector<Action> actions;
    bool meaningful;
};

// Each row is replayed as the only frame of a fresh fixture under the default Rules; a failure
// prints the row's description and replay's problem text.
TEST(DifferentialModel, ADrawIsMeaningfulOnlyWithWhatItDependsOnKnown) {
    const Case cases[] = {
        {"a draw on a fresh window", with(ready(), {kDraw}), true},
        {"without a clear first",
         {act(Op::Culling, {0}), act(Op::ZMode, {24, 1}), act(Op::Ortho, {-1, 1, -1, 1, -2, 2}),
          kDraw},
         false},
        {"the starting culling differs",
         {act(Op::Clear, {1, 1, 0}), act(Op::ZMode, {24, 1}), act(Op::Ortho, {-1, 1, -1, 1, -2, 2}),
          kDraw},
         false},
        {"the starting depth mode differs",
         {act(Op::Clear, {1, 1, 0}), act(Op::Culling, {15}), act(Op::Ortho, {-1, 1, -1, 1, -2, 2}),
          kDraw},
         false},
        {"the starting identity projection with the square at z = 0",
         {act(Op::Clear, {1, 1, 0}), act(Op::Culling, {15}), act(Op::ZMode, {24, 1}), kDraw},
         false},
        {"after a text: its projection and states are left on OpenGL",
         with(ready(), {act(Op::Print, {10, 10, 1, 1, 1}, "abc"), kDraw}), false},
        {"after a text, with everything it left set again",
         with(ready(),
              {act(Op::Print, {10, 10, 1, 1, 1}, "abc"), act(Op::Ortho, {-1, 1, -1, 1, -2, 2}),
               act(Op::Identity), act(Op::Lighting, {0}), act(Op::Blend, {1, 0}),
               act(Op::PixelMode, {2}), act(Op::UnbindTexture, {0}), kDraw}),
         false},  // units 1 to 7 are still not known
        {"lighting without normals",
         with(ready(), {act(Op::Lighting, {1}), act(Op::RenderObject, {}, "bare")}), false},
        {"lighting with normals", with(ready(), {act(Op::Lighting, {1}), kDraw}), true},
        {"a light bound under a translation",
         with(ready(), {act(Op::Translate, {0, 0, 1}), act(Op::BindLight, {0}, "l")}), true},
        {"a light bound after PRINTXY, whose modelview the renderers leave apart",
         with(ready(), {act(Op::Translate, {0, 0, 1}), act(Op::Print, {10, 10, 1, 1, 1}, "abc"),
                        act(Op::BindLight, {0}, "l")}),
         false},
        {"a light bound under the identity", with(ready(), {act(Op::BindLight, {0}, "l"), kDraw}),
         true},
        {"SETLIGHTPOS of a directional light",
         with(ready(), {act(Op::BindLight, {0}, "l"), act(Op::SetLightPos, {0, 1, 1, 1})}), false},
        {"a texture without coordinates",
         with(ready(), {act(Op::BindTexture, {0}, "t"), act(Op::RenderObject, {}, "bare")}), false},
        {"a uniform texture without coordinates",
         with(ready(), {act(Op::BindTexture, {0}, "u"), act(Op::RenderObject, {}, "bare")}), true},
        {"a fixed-function texture on unit 3",
         with(ready(), {act(Op::BindTexture, {3}, "t"), kDraw}), false},
        {"a program with its unit, local and coordinates",
         with(ready(),
              {act(Op::PixelMode, {5}), act(Op::BindPixelProgram, {}, "p"),
               act(Op::BindTexture, {9}, "t"), act(Op::PixelConstant, {2, 1, 0, 0, 1}), kDraw}),
         true},
        {"a program whose local was set for no program",
         with(ready(), {act(Op::PixelConstant, {2, 1, 0, 0, 1}), act(Op::PixelMode, {5}),
                        act(Op::BindPixelProgram, {}, "p"), act(Op::BindTexture, {9}, "t"), kDraw}),
         false},
        {"a program whose local keeps its start value",
         with(ready(), {act(Op::PixelMode, {5}), act(Op::BindPixelProgram, {}, "p"),
                        act(Op::BindTexture, {9}, "t"), kDraw}),
         true},
        {"a program without a texture on its unit",
         with(ready(), {act(Op::PixelMode, {5}), act(Op::BindPixelProgram, {}, "p"), kDraw}),
         false},
        {"a program name no program has, in PROGRAM mode",
         with(ready(), {act(Op::PixelMode, {5}), act(Op::BindPixelProgram, {}, "nosuch"), kDraw}),
         false},
        {"a program name no program has, then FIXED",
         with(ready(), {act(Op::PixelMode, {5}), act(Op::BindPixelProgram, {}, "nosuch"),
                        act(Op::PixelMode, {2}), kDraw}),
         true},
        {"MATRIXFRUSTUM onto a projection that is not the identity",
         with(ready(), {act(Op::Ortho, {-1, 1, -1, 1, -2, 2}),
                        act(Op::MatrixFrustum, {93, -1, 1, -1, 1, 1, 10})}),
         false},
        {"MATRIXFRUSTUM onto the identity, the square 3 units away",
         with(ready(), {act(Op::MatrixIdentity, {93}),
                        act(Op::MatrixFrustum, {93, -0.5, 0.5, -0.5, 0.5, 1, 10}),
                        act(Op::Translate, {0, 0, -3}), kDraw}),
         true},
        {"FRUSTUMFOV with two angles", with(ready(), {act(Op::FrustumFov, {60, 45, 1, 10})}),
         false},
        {"an identity projection with the square at z = 0 (clipped on one renderer only)",
         with(ready(), {act(Op::MatrixIdentity, {93}), act(Op::Identity), kDraw}), false},
        {"RASONLY with the square at z = 0 (OpenGL's depths on both renderers)",
         with(ready(), {act(Op::RasOnly), kDraw}), true},
        {"RASONLY's projection moved by a MATRIX command (no longer mapped alike)",
         with(ready(), {act(Op::RasOnly), act(Op::MatrixTranslate, {93, 0.1, 0, 0}), kDraw}),
         false},
        {"an identity projection with the square moved into 0 < z < 1",
         with(ready(), {act(Op::RasOnly), act(Op::Translate, {0, 0, 0.5}), kDraw}), true},
        {"depth compared across two depth mappings",
         with(ready(),
              {act(Op::MatrixIdentity, {93}), act(Op::Identity), act(Op::Translate, {0, 0, 0.5}),
               kDraw, act(Op::Ortho, {-1, 1, -1, 1, -2, 2}), act(Op::Identity), kDraw}),
         false},
        {"the same after the depth was cleared",
         with(ready(),
              {act(Op::MatrixIdentity, {93}), act(Op::Identity), act(Op::Translate, {0, 0, 0.5}),
               kDraw, act(Op::Ortho, {-1, 1, -1, 1, -2, 2}), act(Op::Identity),
               act(Op::Clear, {0, 1, 0}), kDraw}),
         true},
        {"an object drawn again on its own depth",
         with(ready(), {kDraw, act(Op::Translate, {0.1, 0, 0}), kDraw}), false},
        {"the same with the depth test off the second time",
         with(ready(), {kDraw, act(Op::Translate, {0.1, 0, 0}), act(Op::ZMode, {0, 1}), kDraw}),
         true},
        {"a text under CULLING(CW) (allowed while hostile-text is on)",
         with(ready(), {act(Op::Culling, {15}), act(Op::Print, {10, 10, 1, 1, 1}, "abc")}), true},
        {"POPMATRIX with nothing pushed", with(ready(), {act(Op::PopMatrix)}), false},
        {"into a render target before it was cleared",
         with(ready(), {act(Op::DrawBuffer, {}, "rt"), act(Op::Culling, {0}),
                        act(Op::ZMode, {24, 1}), kDraw}),
         false},
        {"into a render target: the states set before hold there, but for the units",
         with(with(with(ready(), {act(Op::DrawBuffer, {}, "rt"), act(Op::Clear, {1, 1, 0})}),
                   emptyUnits()),
              {kDraw, act(Op::DrawBuffer, {}, "")}),
         true},
        {"into a render target: DRAWBUFFER takes the textures off on OpenGL",
         with(ready(), {act(Op::DrawBuffer, {}, "rt"), act(Op::Clear, {1, 1, 0}), kDraw}), false},
        {"a render target's texture bound while it is drawn into",
         with(ready(), {act(Op::DrawBuffer, {}, "rt"), act(Op::BindTexture, {0}, "rtt")}), false},
        {"a POPMATRIX in another context (the stack is the renderer's own)",
         with(ready(), {act(Op::PushMatrix), act(Op::DrawBuffer, {}, "rt"), act(Op::PopMatrix),
                        act(Op::DrawBuffer, {}, "")}),
         true},
        {"DRAWBUFFER of the window takes the textures off on OpenGL",
         with(ready(), {act(Op::BindTexture, {0}, "t"), act(Op::DrawBuffer, {}, ""), kDraw}),
         false},
    };
    for (const Case& c : cases) {
        // A new plan for each row, so no row's frame leaks into the next.
        Plan plan = fixture();
        Frame frame;
        frame.actions = c.actions;
        plan.frames.push_back(frame);
        const Replay replayed = replay(plan, Rules());
        // problem explains why replay judged the row the way it did, which is the first thing to
        // read when a row flips.
        EXPECT_EQ(replayed.valid, c.meaningful) << c.what << ": " << replayed.problem;
    }
}

// After a present the window holds nothing either renderer promises: the next frame clears.
TEST(DifferentialModel, EachFrameClearsTheWindowBeforeItDrawsOrIsDumped) {
    // Each row gives only the second frame; the first always draws the square after ready() and
    // never clears again.
    struct FrameCase {
        const char* what;
        std::vector<Action> second;
        bool meaningful;
    } cases[] = {
        {"a second frame dumped as the first left it", {}, false},
        {"a second frame that draws on what the first left", {kDraw}, false},
        {"a second frame that clears first", {act(Op::Clear, {1, 1, 0}), kDraw}, true},
    };
    for (const FrameCase& c : cases) {
        Plan plan = fixture();
        Frame first, second;
        first.actions = with(ready(), {kDraw});
        // The second frame is numbered 1; the first keeps Frame's default index.
        second.index = 1;
        second.actions = c.second;
        plan.frames = {first, second};
        // The empty second frame counts too: dumping a window that was not cleared in that frame
        // is not meaningful.
        EXPECT_EQ(replay(plan, Rules()).valid, c.meaningful) << c.what;
    }
}

// The rules that keep a fault out while it is open: each makes its case not meaningful.
TEST(DifferentialModel, RulesKeepOpenFaultsOut) {
    struct RuleCase {
        const char* what;
        // A pointer to one flag of Rules, so each row names the single rule it turns off.
        bool Rules::*rule;
        std::vector<Action> actions;
    } cases[] = {
        {"a text under CULLING(CW)", &Rules::hostileText,
         with(ready(), {act(Op::Culling, {15}), act(Op::Print, {10, 10, 1, 1, 1}, "abc")})},
        {"a text under an alpha test", &Rules::hostileText,
         with(ready(), {act(Op::AlphaTest, {27, 100}), act(Op::Print, {10, 10, 1, 1, 1}, "abc")})},
        {"a depth clear after ZMODE(LESS, 0)", &Rules::clearUnderMasks,
         with(ready(), {act(Op::ZMode, {24, 0}), act(Op::Clear, {0, 1, 0})})},
        {"a directional light bound where a spot was", &Rules::reboundLights,
         with(ready(), {act(Op::BindLight, {0}, "s"), act(Op::BindLight, {0}, "l")})},
        {"MATRIXIDENTITY of the projection after FRUSTUMFOV", &Rules::rawAfterFrustum,
         with(ready(), {act(Op::FrustumFov, {60, 60, 1, 10}), act(Op::MatrixIdentity, {93}),
                        act(Op::Translate, {0, 0, 0.5}), kDraw})},
        {"RASONLY with the square at z = 0", &Rules::rasOnlyDepths,
         with(ready(), {act(Op::RasOnly), kDraw})},
        {"into a render target with the states set before", &Rules::carriedStates,
         with(with(with(ready(), {act(Op::DrawBuffer, {}, "rt"), act(Op::Clear, {1, 1, 0})}),
                   emptyUnits()),
              {kDraw, act(Op::DrawBuffer, {}, "")})},
    };
    for (const RuleCase& c : cases) {
        Plan plan = fixture();
        // Only the reboundLights row binds "s"; adding the spot here keeps the fixture's light
        // list the same for every other test.
        LightDef spot;
        spot.name = "s";
        spot.type = kLightSpot;
        plan.lights.push_back(spot);
        Frame frame;
        frame.actions = c.actions;
        plan.frames = {frame};
        // What a context holds outlasts the frame: the light rebound in a frame of its own.
        if (c.rule == &Rules::reboundLights) {
            Frame next;
            next.index = 1;
            // The last action, the bind of "l", is copied into a second frame that clears first,
            // then removed from the first frame, so the spot is bound in frame 0 and "l" takes its
            // place in frame 1.
            next.actions = {act(Op::Clear, {1, 1, 0}), plan.frames[0].actions.back()};
            plan.frames[0].actions.pop_back();
            plan.frames.push_back(next);
        }
        Rules rules;
        // Under the default Rules the row must be meaningful; the second replay inside the message
        // runs only when the expectation fails.
        EXPECT_TRUE(replay(plan, rules).valid) << c.what << ": " << replay(plan, rules).problem;
        // With just this one flag turned off, the same plan must become invalid, which shows that
        // the flag alone admits the row.
        rules.*c.rule = false;
        EXPECT_FALSE(replay(plan, rules).valid) << c.what;
    }
}

TEST(DifferentialModel, LightsUnderAModelviewAndHigherFixedUnitsCountUnlessTheirRuleIsOff) {
    Plan plan = fixture();
    Frame frame;
    // A light bound under a translation, and the uniform "u" on unit 3 drawn with "o"; the default
    // Rules accept both, and turning off either flag alone must reject the plan.
    frame.actions = with(ready(), {act(Op::Translate, {0, 0, 0.1}), act(Op::BindLight, {0}, "l"),
                                   act(Op::BindTexture, {3}, "u"), kDraw});
    plan.frames.push_back(frame);
    EXPECT_TRUE(replay(plan, Rules()).valid) << replay(plan, Rules()).problem;
    for (bool Rules::*rule : {&Rules::lightsUnderModelview, &Rules::fixedMultitexture}) {
        Rules rules;
        rules.*rule = false;
        EXPECT_FALSE(replay(plan, rules).valid);
    }
}

// A text's ink is compared unless something is drawn over it or the window is cleared later.
TEST(DifferentialModel, ATextsInkIsComparedUnlessSomethingCoversItLater) {
    // Sets again what the "after a text" rows say a Print leaves behind, and this time empties all
    // eight units, not just unit 0, before drawing the square.
    std::vector<Action> square = {act(Op::Ortho, {-1, 1, -1, 1, -2, 2}), act(Op::Identity),
                                  act(Op::Lighting, {0}), act(Op::Blend, {1, 0}),
                                  act(Op::PixelMode, {2})};
    for (int unit = 0; unit < 8; ++unit) square.push_back(act(Op::UnbindTexture, {double(unit)}));
    square.push_back(kDraw);  // covers x 160 to 480, y 120 to 360
    struct InkCase {
        const char* what;
        std::vector<Action> after;
        bool comparableAtLeft, comparableInMiddle;
    } cases[] = {
        {"nothing after it", {}, true, true},
        {"a square over the middle of the window", square, true, false},
        {"a clear", {act(Op::Clear, {1, 1, 0})}, false, false},
    };
    for (const InkCase& c : cases) {
        // The text starts at y 230. At x 40 it lies left of the square's x 160, and at x 300 it
        // lies inside 160 to 480, so the square covers only the middle text while a clear covers
        // both.
        for (int x : {40, 300}) {
            Plan plan = fixture();
            Frame frame;
            frame.actions = with(ready(), {act(Op::Print, {double(x), 230, 1, 0, 0}, "WWW")});
            frame.actions = with(frame.actions, c.after);
            plan.frames.push_back(frame);
            const Replay replayed = replay(plan, Rules());
            ASSERT_TRUE(replayed.valid) << c.what << ": " << replayed.problem;
            // One frame with one Print, so exactly one text entry is expected.
            ASSERT_EQ(replayed.frames.size(), 1u);
            ASSERT_EQ(replayed.frames[0].texts.size(), 1u);
            EXPECT_EQ(replayed.frames[0].texts[0].inkComparable,
                      x == 40 ? c.comparableAtLeft : c.comparableInMiddle)
                << c.what << ", x " << x;
        }
    }
}

}  // namespace
}  // namespace differential
