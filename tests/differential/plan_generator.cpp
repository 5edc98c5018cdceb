/*
 * Builds one random script Plan for the differential test and checks it against a RenderModel as
 * it goes. generatePlan makes a PlanGenerator, and generate() first defines the objects,
 * materials, textures, targets, lights and programs, then builds the model from that plan and
 * fills the frames one at a time. Every action goes through emit, which applies it to the model
 * and keeps it in the current frame only when the model accepts it, so the kept actions are
 * exactly the ones the model accepted, in the order it accepted them. A draw first asks the model
 * what the object still needs, and resolve emits actions to meet those needs before the draw
 * itself is emitted. frame_ points at the frame being built, and all choices come from the one
 * random_ stream in call order.
 */
#include "tests/differential/plan_generator.h"

#include <algorithm>
#include <memory>

#include "tests/differential/random.h"
#include "tests/differential/render_model.h"
#include "tests/differential/resource_generator.h"

namespace differential {
namespace {

// Factors both renderers blend alike (the window's back buffer has no alpha on Direct3D 9).
constexpr int kBlendFactors[] = {0, 1, 82, 83, 84, 85, 86, 87};
// Entries 24 and 26 each appear twice in this table, so a pick over its entries lands on them more
// often than on the rest.
constexpr int kDepthFunctions[] = {0, 24, 24, 26, 26, 30, 25, 27, 28, 29, 23};
// 0 is listed three times. It is also the function print() sets the alpha test to before text.
constexpr int kAlphaFunctions[] = {0, 0, 0, 27, 29, 24, 26, 28, 25, 23, 30};
// Alpha references away from every alpha the palette and its products give.
constexpr int kAlphaReferences[] = {40, 100, 140, 220};
// The string's terminating zero is not a choice: print() draws indices below sizeof minus one.
const char kTextCharacters[] = "#@WMHX8&%$";

// Holds the plan under construction, the model that judges each action, and the one random stream.
// A generator is meant to run generate() once, since the plan and the model accumulate across
// calls.
class PlanGenerator {
public:
    // The random stream's start value combines both seed and script, so a plan follows from (seed,
    // script, features, size) together. The seed and script are also recorded in the plan.
    PlanGenerator(uint64_t seed, int script, const Features& features, const PlanSize& size)
        : random_(seed * 0x9E3779B97F4A7C15ull + uint64_t(script) * 0xD1B54A32D192ED03ull + 1),
          features_(features),
          size_(size) {
        plan_.seed = seed;
        plan_.script = script;
    }

    // Resources must be defined before the model is made, because the model is built from plan_.
    // Each frame is filled through frame_ and is copied into the plan only after its endFrame, so
    // the frames enter in index order.
    Plan generate() {
        defineResources();
        model_ = std::make_unique<RenderModel>(plan_, features_.rules);
        for (int index = 0; index < size_.frames; ++index) {
            Frame frame;
            frame.index = index;
            // emit appends to whatever frame_ points at, so it must be set before generateFrame
            // runs.
            frame_ = &frame;
            generateFrame();
            std::string problem;
            // endFrame advances the model past the frame. Its report is not consulted here.
            model_->endFrame(index, &problem);
            plan_.frames.push_back(frame);
        }
        return plan_;
    }

private:
    // ---- Definitions ----

    void defineResources() {
        // Objects are named o0, o1, … in one sequence. The plain ones come first, and materials
        // are generated over their names. The material-switching objects come after and carry the
        // material names. Each object's depth offset comes from its position in that sequence, so
        // two objects never share one. For example, with three plain objects, switching object i =
        // 1 is o4 at offset 0.068.
        const ResourceChoices& choices = features_.resources;
        std::vector<std::string> plain;
        const int plainObjects = random_.between(2, 4);
        for (int i = 0; i < plainObjects; ++i) {
            const std::string name = "o" + std::to_string(i);
            plan_.objects.push_back(generateObject(random_, name, i == 0 && random_.chance(0.5), {},
                                                   choices, depthOffset(i)));
            plain.push_back(name);
        }
        std::vector<std::string> materials;
        const int materialCount = random_.between(1, 3);
        for (int i = 0; i < materialCount; ++i) {
            const std::string name = "m" + std::to_string(i);
            plan_.materials.push_back(generateMaterial(random_, name, plain, choices));
            materials.push_back(name);
        }
        const int switching = random_.between(1, 3);
        for (int i = 0; i < switching; ++i)
            plan_.objects.push_back(generateObject(random_, "o" + std::to_string(plainObjects + i),
                                                   random_.chance(0.2), materials, choices,
                                                   depthOffset(plainObjects + i)));
        // Flat textures t0… come first. Then comes u0, the uniform texture that bindFitting falls
        // back on for units whose draw uses no coordinates. Cube and volume textures are added
        // only when the choices allow them.
        const int flat = random_.between(2, 5);
        for (int i = 0; i < flat; ++i)
            plan_.textures.push_back(
                generateTexture(random_, "t" + std::to_string(i), TextureKind::Flat, choices));
        plan_.textures.push_back(uniformTexture(random_, "u0"));
        if (choices.cubeAndVolume) {
            plan_.textures.push_back(generateTexture(random_, "c0", TextureKind::Cube, choices));
            plan_.textures.push_back(generateTexture(random_, "v0", TextureKind::Volume, choices));
        }
        // With render targets on, there is one square target, rt0, with a side of 128 or 256. With
        // target textures also on, rtt0 is a texture that refers to it.
        if (features_.renderTargets) {
            RenderTargetDef target;
            target.name = "rt0";
            target.width = target.height = random_.pick({128, 256});
            plan_.targets.push_back(target);
            if (features_.renderTargetTextures)
                plan_.textures.push_back(
                    renderTargetTexture(random_, "rtt0", target.name, choices));
        }
        if (features_.lighting) {
            const int lights = random_.between(2, 4);
            for (int i = 0; i < lights; ++i)
                plan_.lights.push_back(generateLight(random_, "l" + std::to_string(i), choices));
        }
        // Programs p0… are defined only with fragment programs on. Deliberately unrunnable blocks
        // b0… are added only when bad programs are enabled as well.
        if (features_.fragmentPrograms) {
            const int programs = random_.between(1, 4);
            for (int i = 0; i < programs; ++i)
                plan_.programs.push_back(
                    generateProgram(random_, "p" + std::to_string(i), features_.programs));
            if (features_.badPrograms) {
                const int bad = random_.between(1, 2);
                for (int i = 0; i < bad; ++i)
                    plan_.programs.push_back(badProgram(random_, "b" + std::to_string(i)));
            }
        }
    }

    // Each object at depths of its own, so no two of them lie in one plane (where the two
    // renderers would settle the depth test by rounding).
    static double depthOffset(int object) { return 0.017 * object; }

    // ---- Emitting ----

    bool emit(const Action& action) {
        // The model's problem text is not kept. A refused action simply never enters the frame,
        // and callers such as placeLight use the false return to skip follow-up actions.
        std::string problem;
        // A draw may fail half way through its material blocks: it is tried on a copy. Every
        // other action checks before it changes anything.
        if (runsBlocks(action)) {
            RenderModel trial = *model_;
            // Only the accepted copy replaces the model, so a draw that fails in a material block
            // leaves no partial change behind.
            if (!trial.apply(action, &problem))
                return false;
            *model_ = std::move(trial);
        } else if (!model_->apply(action, &problem)) {
            return false;
        }
        frame_->actions.push_back(action);
        return true;
    }

    const ModelState& state() const { return model_->state(); }

    // ---- Frames ----

    void generateFrame() {
        // Program commands before WINDOW are possible only in frame 0, only with the feature on
        // and programs defined, and then half the time.
        if (frame_->index == 0 && features_.bindsBeforeWindow && !plan_.programs.empty() &&
            random_.chance(0.5))
            programCommandsBeforeWindow();
        // Every frame opens with a clear of colour and depth.
        clearWindow();
        // The roll of 0–99 sends 38 to draws, 32 to state changes and 14 to matrices. Then 84–90
        // goes to text, 91–96 to at most one render-target pass, 97–98 to a depth clear, and 99 to
        // a new opaque clear colour. When text is off, a roll of 88 falls through to the target
        // test, and with no targets it ends in a depth clear.
        const int steps = random_.between(size_.minSteps, size_.maxSteps);
        // Limits each frame to one render-target pass.
        bool targetPass = false;
        for (int step = 0; step < steps; ++step) {
            const int choice = random_.below(100);
            if (choice < 38)
                drawSomething();
            else if (choice < 70)
                changeState();
            else if (choice < 84)
                changeMatrix();
            else if (choice < 91 && features_.text)
                print();
            else if (choice < 97 && !plan_.targets.empty() && !targetPass) {
                targetPass = true;
                renderTargetPass();
            } else if (choice < 99) {
                // A depth clear is emitted only once a clear depth value has been set.
                if (state().clearDepth)
                    clear(false, true);
            } else {
                emit(makeAction(Op::ClearColor, {paletteValue(random_), paletteValue(random_),
                                                 paletteValue(random_), 1}));
            }
        }
        // A frame that ends while drawing into a target goes back to the window first. The up to
        // eight extra draws then give it a draw of its own, counted from kept actions only, since
        // emit may refuse some of them.
        if (!state().target.empty())
            leaveTarget();
        // Every frame draws something of its own.
        for (int attempt = 0; attempt < 8 && !drawsInFrame(); ++attempt) drawSomething();
    }

    // The mode, a bind and constants before WINDOW, which the renderers run once it is open.
    void programCommandsBeforeWindow() {
        // Picks 1 to 4 commands. Two of the four cases bind a program, and constants are set on
        // indices 0–7 with x, y and z in quarter steps from -0.5 to 1.5 and w from 0 to 1. Each
        // command is marked beforeWindow before it is emitted.
        const int count = random_.between(1, 4);
        for (int i = 0; i < count; ++i) {
            Action action;
            switch (random_.below(4)) {
                case 0:
                    action = makeAction(Op::PixelMode,
                                        {double(random_.chance(0.7) ? kModeProgram : kModeFixed)});
                    break;
                case 1:
                case 2:
                    action =
                        makeAction(Op::BindPixelProgram, {}, random_.pick(plan_.programs).name);
                    break;
                default:
                    action =
                        makeAction(Op::PixelConstant,
                                   {double(random_.below(8)), random_.stepped(-0.5, 1.5, 0.25),
                                    random_.stepped(-0.5, 1.5, 0.25),
                                    random_.stepped(-0.5, 1.5, 0.25), random_.stepped(0, 1, 0.25)});
                    break;
            }
            action.beforeWindow = true;
            emit(action);
        }
    }

    // Looks only at the actions kept in the current frame. A USEMATERIAL whose block draws does
    // not count, because drawsObject covers just the three RENDER ops.
    bool drawsInFrame() const {
        for (const Action& action : frame_->actions)
            if (drawsObject(action))
                return true;
        return false;
    }

    // A CLEAR; with clear-under-masks off, depth writes are switched on before a depth clear
    // (OpenGL leaves the depth as it was under ZMODE(function, 0)).
    void clear(bool colour, bool depth) {
        // The depth mask counts as on only when the model has it set and true. Otherwise, unless
        // the rules allow clearing under masks, a ZMODE with write 1 and a function from {24, 26,
        // 30} goes first.
        if (depth && !features_.rules.clearUnderMasks && !(state().depthMask && *state().depthMask))
            emit(makeAction(Op::ZMode, {double(random_.pick({24, 26, 30})), 1}));
        // CLEAR takes the colour and depth flags as 0 or 1. Stencil is never cleared.
        emit(makeAction(Op::Clear, {double(colour), double(depth), 0}));
    }

    // A clear colour is set when none exists yet, and 30% of the time otherwise, with alpha 0 or
    // 1. A clear depth is set when missing, and 10% of the time otherwise, at 1.0 with 85% odds,
    // else 0.0.
    void clearWindow() {
        if (!state().clearColor || random_.chance(0.3))
            emit(makeAction(Op::ClearColor, {paletteValue(random_), paletteValue(random_),
                                             paletteValue(random_), random_.pick({0.0, 1.0})}));
        if (!state().clearDepth || random_.chance(0.1))
            emit(makeAction(Op::ClearDepth, {random_.chance(0.85) ? 1.0 : 0.0}));
        clear(true, true);
    }

    // A target that the model does not hold, or holds but has not cleared, is always cleared after
    // DRAWBUFFER. A cleared one is cleared again 60% of the time. Then come one to four draws,
    // each preceded by a state change 40% of the time.
    void renderTargetPass() {
        const RenderTargetDef& target = random_.pick(plan_.targets);
        emit(makeAction(Op::DrawBuffer, {}, target.name));
        const auto held = state().targets.find(target.name);
        if (held == state().targets.end() || !held->second.cleared || random_.chance(0.6)) {
            if (random_.chance(0.5))
                emit(makeAction(Op::ClearColor, {paletteValue(random_), paletteValue(random_),
                                                 paletteValue(random_), 1}));
            clear(true, true);
        }
        const int draws = random_.between(1, 4);
        for (int i = 0; i < draws; ++i) {
            if (random_.chance(0.4))
                changeState();
            drawSomething();
        }
        leaveTarget();
    }

    void leaveTarget() {
        // "" returns to the window. "nosuch" is a name no target has, and is used only with the
        // unknown-draw-buffer feature, a quarter of the time.
        const bool unknownName = features_.unknownDrawBuffer && random_.chance(0.25);
        emit(makeAction(Op::DrawBuffer, {}, unknownName ? "nosuch" : ""));
    }

    // ---- Draws ----

    void drawSomething() {
        // A sortable object is drawn sorted half the time. Otherwise, an object with material
        // switches is drawn with one of its own materials a quarter of the time. Any other case is
        // a plain RENDEROBJECT.
        const ObjectDef& object = random_.pick(plan_.objects);
        Action draw = makeAction(Op::RenderObject, {}, object.name);
        if (object.sortable && random_.chance(0.5))
            draw.op = Op::RenderSortedObject;
        else if (!object.materials.empty() && random_.chance(0.25)) {
            draw.op = Op::RenderObjectMaterial;
            draw.second = random_.pick(object.materials);
        }
        // Needs are asked for again after each resolve, because a refused action or a newly set
        // state can leave needs open. After six rounds the draw is emitted anyway, and the model
        // may then refuse it.
        for (int round = 0; round < 6; ++round) {
            const std::vector<Need> needs = model_->needs(object);
            if (needs.empty())
                break;
            resolve(needs, object);
        }
        emit(draw);
    }

    // Sets what a draw needs. Lights go first: they are placed under an identity modelview, so
    // the camera comes after them.
    void resolve(std::vector<Need> needs, const ObjectDef& object) {
        // Ranks: lights 0, camera needs 2, everything else 1. The stable sort keeps the model's
        // order within each rank. Lights go before the camera because placeLight may load an
        // identity modelview, which would wipe a camera set earlier.
        std::stable_sort(needs.begin(), needs.end(), [](const Need& a, const Need& b) {
            auto rank = [](const Need& n) {
                return n.kind == NeedKind::Light                                           ? 0
                       : (n.kind == NeedKind::Modelview || n.kind == NeedKind::Projection) ? 2
                                                                                           : 1;
            };
            return rank(a) < rank(b);
        });
        // A modelview need and a projection need are both met by one placeCamera call.
        bool camera = false;
        for (const Need& need : needs) {
            switch (need.kind) {
                // The clear needs both a colour and a depth value to exist, so missing ones are
                // set first: an opaque palette colour and depth 1.
                case NeedKind::Cleared:
                    if (!state().clearColor)
                        emit(makeAction(Op::ClearColor,
                                        {paletteValue(random_), paletteValue(random_),
                                         paletteValue(random_), 1}));
                    if (!state().clearDepth)
                        emit(makeAction(Op::ClearDepth, {1}));
                    clear(true, true);
                    break;
                case NeedKind::Culling:
                    emit(randomCulling());
                    break;
                case NeedKind::ZMode:
                    emit(randomZMode());
                    break;
                case NeedKind::AlphaTest:
                    emit(randomAlphaTest());
                    break;
                case NeedKind::Blend:
                    emit(randomBlend());
                    break;
                // Lighting is switched on only for an object with normals, with the lighting
                // feature on and lights defined, and then half the time. Otherwise the need is met
                // by switching it off.
                case NeedKind::Lighting:
                    emit(makeAction(Op::Lighting,
                                    {double(object.normals && features_.lighting &&
                                            !plan_.lights.empty() && random_.chance(0.5))}));
                    break;
                case NeedKind::LightingOff:
                    emit(makeAction(Op::Lighting, {0}));
                    break;
                case NeedKind::Light:
                    placeLight(need.index);
                    break;
                // The need's index steps through the enum from MaterialAmbient. Index 3, for
                // example, gives MaterialEmission.
                case NeedKind::Material:
                    emit(materialAction(random_, Op(int(Op::MaterialAmbient) + need.index),
                                        features_.resources));
                    break;
                // Program mode is chosen, half the time, only when some program fits this object.
                // Otherwise the mode is fixed.
                case NeedKind::PixelMode:
                    emit(makeAction(
                        Op::PixelMode,
                        {double(usableProgram(object) && random_.chance(0.5) ? kModeProgram
                                                                             : kModeFixed)}));
                    break;
                case NeedKind::Program:
                    // When no program fits, fixed mode is set instead, so the draw no longer
                    // depends on a bound program.
                    if (const ProgramDef* program = usableProgram(object))
                        emit(makeAction(Op::BindPixelProgram, {}, program->name));
                    else
                        emit(makeAction(Op::PixelMode, {kModeFixed}));
                    break;
                case NeedKind::Local:
                    emit(makeAction(
                        Op::PixelConstant,
                        {double(need.index), random_.stepped(-0.5, 1.5, 0.25),
                         random_.stepped(-0.5, 1.5, 0.25), random_.stepped(-0.5, 1.5, 0.25),
                         random_.stepped(0, 1, 0.25)}));
                    break;
                case NeedKind::Unit:
                    bindFitting(need);
                    break;
                case NeedKind::UnitEmpty:
                    emit(makeAction(Op::UnbindTexture, {double(need.index)}));
                    break;
                case NeedKind::TextureMatrix:
                    textureMatrix(need.index);
                    break;
                case NeedKind::Modelview:
                case NeedKind::Projection:
                    if (!camera)
                        placeCamera(object);
                    camera = true;
                    break;
                // When a clear depth exists, the depth need is met 70% of the time by a depth
                // clear. Otherwise a ZMODE with function 0 or 30 (kCompareAlways) and a random
                // write flag is emitted.
                case NeedKind::Depth:
                    if (state().clearDepth && random_.chance(0.7))
                        clear(false, true);
                    else
                        emit(makeAction(Op::ZMode,
                                        {double(random_.pick({0, 30})), double(random_.below(2))}));
                    break;
            }
        }
    }

    // A program fits when it runs, when each texture coordinate set it reads has components in the
    // object, and when some texture can serve each sampler's kind. The existence checks pass
    // anyOne, so they draw no random numbers; only the final pick among fitting programs does.
    const ProgramDef* usableProgram(const ObjectDef& object) {
        std::vector<const ProgramDef*> fitting;
        for (const ProgramDef& program : plan_.programs) {
            bool fits = program.runs;
            for (int set : program.texcoordSets) fits &= object.texcoordSize[set] > 0;
            for (const Sampler& sampler : program.samplers)
                fits &= textureOfKind(sampler.kind, true) != nullptr;
            if (fits)
                fitting.push_back(&program);
        }
        return fitting.empty() ? nullptr : random_.pick(fitting);
    }

    // A texture of the kind that can be sampled now (any when `anyOne` is false), or null.
    const TextureDef* textureOfKind(TextureKind kind, bool anyOne, bool uniformOnly = false) {
        std::vector<const TextureDef*> fitting;
        for (const TextureDef& texture : plan_.textures) {
            const bool kindFits =
                kind == TextureKind::Flat
                    ? texture.kind == TextureKind::Flat || texture.kind == TextureKind::RenderTarget
                    : texture.kind == kind;
            if (!kindFits || (uniformOnly && !texture.uniform))
                continue;
            if (texture.kind == TextureKind::RenderTarget) {
                const auto held = state().targets.find(texture.renderTarget);
                if (texture.renderTarget == state().target || held == state().targets.end() ||
                    !held->second.cleared)
                    continue;
            }
            fitting.push_back(&texture);
            if (anyOne)
                return fitting.front();
        }
        return fitting.empty() ? nullptr : random_.pick(fitting);
    }

    void bindFitting(const Need& need) {
        // The state counts as program mode when the pixel mode is the program mode and the bound
        // program, if any, is not one that never runs. With no program bound at all it still
        // counts.
        const ProgramDef* bound = state().program ? plan_.program(*state().program) : nullptr;
        const bool program =
            state().pixelMode && *state().pixelMode == kModeProgram && !(bound && !bound->runs);
        const TextureDef* texture = nullptr;
        // In program mode the unit gets the kind its sampler needs. An untextured draw in fixed
        // mode gets no texture 30% of the time, and otherwise the uniform u0 kind, since then only
        // a uniform texture gives the same colour everywhere. A textured draw gets no texture 15%
        // of the time.
        if (program) {
            texture = textureOfKind(need.textureKind, false);
        } else if (!need.textured) {
            texture = random_.chance(0.3) ? nullptr : textureOfKind(TextureKind::Flat, false, true);
        } else if (random_.chance(0.15)) {
            texture = nullptr;
        } else {
            // Coordinates of three components take a cube or volume texture as well.
            TextureKind kind = TextureKind::Flat;
            if (need.textureKind == TextureKind::Volume && random_.chance(0.4))
                kind = random_.chance(0.5) ? TextureKind::Cube : TextureKind::Volume;
            texture = textureOfKind(kind, false);
            if (texture == nullptr)
                texture = textureOfKind(TextureKind::Flat, false);
        }
        // With nothing to bind, program mode is left for fixed mode, because a sampler cannot go
        // empty; in fixed mode the unit is simply unbound.
        if (texture == nullptr) {
            if (program)
                emit(makeAction(Op::PixelMode, {kModeFixed}));
            else
                emit(makeAction(Op::UnbindTexture, {double(need.index)}));
            return;
        }
        emit(makeAction(Op::BindTexture, {double(need.index)}, texture->name));
    }

    void textureMatrix(int unit) {
        // The unit is counted from TEXTURE0, so unit 2 gives constant 128. The matrix is reset to
        // identity, and 30% of the time a transform follows.
        const double matrix = kMatrixTexture0 + unit;
        emit(makeAction(Op::MatrixIdentity, {matrix}));
        if (random_.chance(0.3))
            randomTextureTransform(unit);
    }

    void randomTextureTransform(int unit) {
        // For unit 0, 30% of the time the transform goes to constant 94 instead of TEXTURE0. A
        // translation moves x and y in quarter steps up to 0.5. A rotation turns about z in steps
        // of 15 degrees up to 90. A scale takes x from {0.5, 2, -1} and y from {0.5, 1, 2}.
        const double matrix = unit == 0 && random_.chance(0.3) ? 94 : kMatrixTexture0 + unit;
        switch (random_.below(3)) {
            case 0:
                emit(makeAction(Op::MatrixTranslate, {matrix, random_.stepped(-0.5, 0.5, 0.25),
                                                      random_.stepped(-0.5, 0.5, 0.25), 0}));
                break;
            case 1:
                emit(makeAction(Op::MatrixRotate, {matrix, random_.stepped(-90, 90, 15), 0, 0, 1}));
                break;
            default:
                emit(makeAction(Op::MatrixScale, {matrix, random_.pick({0.5, 2.0, -1.0}),
                                                  random_.pick({0.5, 1.0, 2.0}), 1}));
                break;
        }
    }

    void placeLight(int slot) {
        // Unless the rules place lights under the current modelview, the modelview is made
        // identity first when it is unset or not already identity.
        if (!model_->rules().lightsUnderModelview &&
            !(state().modelview && state().modelview->isIdentity()))
            emit(makeAction(Op::Identity));
        // Rolls 0–1, or an empty light list, unbind the slot. Roll 2 binds "nosuch". Other rolls
        // bind a defined light, and if it is accepted, the light is moved 30% of the time.
        const int choice = random_.below(10);
        if (choice < 2 || plan_.lights.empty()) {
            emit(makeAction(Op::UnbindLight, {double(slot)}));
            return;
        }
        if (choice == 2) {
            emit(makeAction(Op::BindLight, {double(slot)}, "nosuch"));
            return;
        }
        const LightDef& light = random_.pick(plan_.lights);
        if (!emit(makeAction(Op::BindLight, {double(slot)}, light.name)))
            return;
        if (random_.chance(0.3))
            moveLight(slot, light);
    }

    void moveLight(int slot, const LightDef& light) {
        // Without the light-directions feature, only omni and spot lights move, and only by
        // position. With it, a directional light gets a direction, and a spot light gets, half the
        // time, a spot direction with z at -1. Every other case sets a position with z from 0.5 to
        // 3.
        if (!features_.lightDirections && light.type != kLightOmni && light.type != kLightSpot)
            return;
        if (!features_.lightDirections) {
            emit(makeAction(Op::SetLightPos,
                            {double(slot), random_.stepped(-1.5, 1.5, 0.25),
                             random_.stepped(-1.5, 1.5, 0.25), random_.stepped(0.5, 3, 0.25)}));
            return;
        }
        if (light.type == kLightDirectional)
            emit(makeAction(Op::SetLightDir,
                            {double(slot), random_.stepped(-1, 1, 0.25),
                             random_.stepped(-1, 1, 0.25), random_.stepped(0.25, 1.5, 0.25)}));
        else if (light.type == kLightSpot && random_.chance(0.5))
            emit(makeAction(Op::SetLightSpotDir, {double(slot), random_.stepped(-0.5, 0.5, 0.25),
                                                  random_.stepped(-0.5, 0.5, 0.25), -1}));
        else
            emit(makeAction(Op::SetLightPos,
                            {double(slot), random_.stepped(-1.5, 1.5, 0.25),
                             random_.stepped(-1.5, 1.5, 0.25), random_.stepped(0.5, 3, 0.25)}));
    }

    // A projection and a modelview matrix under which the object lies where both renderers
    // draw it alike, from one of several ways of setting them.
    void placeCamera(const ObjectDef& object) {
        // Each attempt rolls one of ten presets: 0–1 ortho, 2–3 FRUSTUM, 4 a field-of-view
        // frustum, 5 MATRIXFRUSTUM, 6 a look-at, and 7–9 the raw forms. The raw forms are skipped
        // while the model reports frustum culling and the rules forbid raw after frustum, and a
        // skip uses up the attempt.
        for (int attempt = 0; attempt < 6; ++attempt) {
            const int preset = random_.below(10);
            const bool raw = preset >= 7;
            if (raw && !features_.rules.rawAfterFrustum && state().frustumCulls)
                continue;
            switch (preset) {
                case 0:
                case 1:
                    ortho();
                    break;
                case 2:
                case 3:
                    emit(makeAction(Op::Frustum, mirrored(frustumBox())));
                    perspectiveModelview();
                    break;
                case 4: {
                    double angle = random_.stepped(40, 70, 5);
                    // With mirrored projections on, the angle is made negative 30% of the time.
                    // The angle itself runs from 40 to 70 in steps of 5, with near 1 and far 10.
                    if (features_.mirroredProjections && random_.chance(0.3))
                        angle = -angle;
                    emit(makeAction(Op::FrustumFov, {angle, angle, 1, 10}));
                    perspectiveModelview();
                    break;
                }
                case 5: {
                    // The projection is set to identity first. The frustum box then follows, with
                    // the projection constant put in front of it as the MATRIX* forms take it.
                    emit(makeAction(Op::MatrixIdentity, {kMatrixProjection}));
                    std::vector<double> box = frustumBox();
                    box.insert(box.begin(), kMatrixProjection);
                    emit(makeAction(Op::MatrixFrustum, box));
                    perspectiveModelview();
                    break;
                }
                case 6: {
                    emit(makeAction(Op::Frustum, mirrored(frustumBox())));
                    emit(makeAction(Op::Identity));
                    // The eye is at x from -1.5 to 1.5, y from -1 to 1 and z from 2.5 to 4, all in
                    // half steps.
                    const double eye[3] = {random_.stepped(-1.5, 1.5, 0.5),
                                           random_.stepped(-1, 1, 0.5),
                                           random_.stepped(2.5, 4, 0.5)};
                    if (features_.degenerateLookAt && random_.chance(0.2)) {
                        // Refused: the eye on the centre, or up along the line of sight. The
                        // camera then comes from a translation before it.
                        emit(makeAction(Op::Translate, {0, 0, -eye[2]}));
                        const bool onCentre = random_.chance(0.5);
                        // Either the centre equals the eye, or the centre is the origin and up is
                        // -eye. With eye (1, 0, 3), for example, up is (-1, 0, -3), which points
                        // straight along the line of sight towards the centre.
                        emit(makeAction(Op::MatrixLookAt,
                                        {kMatrixModelview, eye[0], eye[1], eye[2],
                                         onCentre ? eye[0] : 0, onCentre ? eye[1] : 0,
                                         onCentre ? eye[2] : 0, -eye[0], -eye[1], -eye[2]}));
                        break;
                    }
                    emit(makeAction(Op::MatrixLookAt,
                                    {kMatrixModelview, eye[0], eye[1], eye[2], 0, 0, 0, 0, 1, 0}));
                    break;
                }
                case 7:
                    emit(makeAction(Op::RasOnly));
                    rawModelview(false);
                    break;
                case 8:
                    emit(makeAction(Op::MatrixIdentity, {kMatrixProjection}));
                    rawModelview(true);
                    break;
                default: {
                    // A loaded projection that squeezes z into the middle of the clip range.
                    const double s = random_.stepped(0.7, 1.2, 0.1);
                    // The scale s runs from 0.7 to 1.2 in tenths and goes into both x and y.
                    emit(makeAction(Op::MatrixLoad, {kMatrixProjection, s, 0, 0, 0, 0, s, 0, 0, 0,
                                                     0, 0.4, 0, 0, 0, 0.5, 1}));
                    emit(makeAction(Op::Identity));
                    break;
                }
            }
            // The loop stops as soon as the model lists no camera need. Otherwise a further preset
            // is emitted on top of what was already set.
            if (!hasDepthNeed(object))
                return;
        }
    }

    // True while the model still lists a projection or a modelview need for the object.
    bool hasDepthNeed(const ObjectDef& object) const {
        for (const Need& need : model_->needs(object))
            if (need.kind == NeedKind::Projection || need.kind == NeedKind::Modelview)
                return true;
        return false;
    }

    // A box with its sides now and then the other way round, which mirrors the picture.
    std::vector<double> mirrored(std::vector<double> box) {
        // Mirroring applies only with the feature on, and then 30% of the time. Left and right are
        // swapped 60% of the time, bottom and top otherwise. For example, {-0.5, 0.5, …} becomes
        // {0.5, -0.5, …}.
        if (!features_.mirroredProjections || !random_.chance(0.3))
            return box;
        if (random_.chance(0.6))
            std::swap(box[0], box[1]);
        else
            std::swap(box[2], box[3]);
        return box;
    }

    std::vector<double> frustumBox() {
        // The half-width s runs from 0.3 to 0.6, and the centre shift x from -0.1 to 0.1. The
        // height is 0.75 of the width, matching the window's 640 × 480 shape. With s = 0.4 and x =
        // 0.05 the box is {-0.35, 0.45, -0.3, 0.3, 1, far}, with far taken from {8, 10, 20}.
        const double s = random_.stepped(0.3, 0.6, 0.05);
        const double x = random_.stepped(-0.1, 0.1, 0.05);
        return {x - s, x + s, -0.75 * s, 0.75 * s, 1, random_.pick({8.0, 10.0, 20.0})};
    }

    void ortho() {
        // Uses ORTHO 80% of the time, otherwise identity plus MATRIXORTHO, both with z from -2 to
        // 2. The modelview is then reset, and 40% of the time it is tilted by up to 60 degrees
        // about an axis with z = 1.
        const double s = random_.stepped(0.9, 1.4, 0.1);
        if (random_.chance(0.8))
            emit(makeAction(Op::Ortho, {-s, s, -0.75 * s, 0.75 * s, -2, 2}));
        else {
            emit(makeAction(Op::MatrixIdentity, {kMatrixProjection}));
            emit(makeAction(Op::MatrixOrtho,
                            {kMatrixProjection, -s, s, -0.75 * s, 0.75 * s, -2, 2}));
        }
        emit(makeAction(Op::Identity));
        if (random_.chance(0.4))
            emit(makeAction(Op::Rotate, {random_.stepped(-60, 60, 15), random_.stepped(-1, 1, 0.5),
                                         random_.stepped(-1, 1, 0.5), 1}));
    }

    void perspectiveModelview() {
        if (random_.chance(0.2)) {
            // d is always negative, between -4 and -2.5, as is the z of the translation in the
            // other branch.
            const double d = -random_.stepped(2.5, 4, 0.25);
            emit(makeAction(Op::LoadMatrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, d, 1}));
        } else {
            emit(makeAction(Op::Identity));
            emit(makeAction(Op::Translate,
                            {random_.stepped(-0.5, 0.5, 0.25), random_.stepped(-0.5, 0.5, 0.25),
                             -random_.stepped(2.5, 4, 0.25)}));
        }
        if (random_.chance(0.5))
            emit(makeAction(Op::Rotate, rotation(45, 0)));
    }

    // ROTATE's parameters: an angle up to `most` degrees either way about an axis of steps of
    // 0.5, z from `lowestZ` to 1; now and then the axis (0, 0, 0), while zero-axes is on.
    std::vector<double> rotation(double most, double lowestZ) {
        std::vector<double> values = {random_.stepped(-most, most, 15), random_.stepped(-1, 1, 0.5),
                                      random_.stepped(-1, 1, 0.5),
                                      random_.stepped(lowestZ, 1, 0.5)};
        if (features_.zeroAxes && random_.chance(0.05))
            values[1] = values[2] = values[3] = 0;
        else if (values[1] == 0 && values[2] == 0 && values[3] == 0)
            values[3] = 1;
        return values;
    }

    void rawModelview(bool identityFirst) {
        if (identityFirst)
            emit(makeAction(Op::Identity));
        // The raw forms shift z by 0.5 and, when they scale, halve z. x and y are scaled by 0.5 to
        // 1.2.
        emit(makeAction(Op::Translate, {0, 0, 0.5}));
        if (random_.chance(0.5))
            emit(makeAction(Op::Scale,
                            {random_.stepped(0.5, 1.2, 0.1), random_.stepped(0.5, 1.2, 0.1), 0.5}));
        if (random_.chance(0.4))
            emit(makeAction(Op::Rotate, {random_.stepped(-90, 90, 15), 0, 0, 1}));
    }

    // ---- Random state changes ----

    Action randomCulling() {
        return makeAction(Op::Culling, {double(random_.pick({0, kCullCw, kCullCcw}))});
    }
    // Depth writes are on 75% of the time.
    Action randomZMode() {
        return makeAction(Op::ZMode,
                          {double(random_.pick(kDepthFunctions)), double(random_.chance(0.75))});
    }
    Action randomAlphaTest() {
        return makeAction(Op::AlphaTest, {double(random_.pick(kAlphaFunctions)),
                                          double(random_.pick(kAlphaReferences))});
    }
    Action randomBlend() {
        // 40% of the time the pair (1, 0) is used. Otherwise both factors come from kBlendFactors.
        if (random_.chance(0.4))
            return makeAction(Op::Blend, {1, 0});
        return makeAction(
            Op::Blend, {double(random_.pick(kBlendFactors)), double(random_.pick(kBlendFactors))});
    }

    void changeState() {
        // Each of the 18 cases is equally likely. A case whose feature or resources are missing
        // emits nothing, and the step is simply spent.
        switch (random_.below(18)) {
            case 0:
                emit(randomCulling());
                break;
            case 1:
                emit(randomZMode());
                break;
            case 2:
                emit(randomAlphaTest());
                break;
            case 3:
                emit(randomBlend());
                break;
            case 4:
                emit(makeAction(Op::Lighting, {double(features_.lighting && random_.chance(0.5))}));
                break;
            case 5:
                if (features_.lighting)
                    placeLight(random_.below(kLightSlots));
                break;
            case 6:
                if (features_.lighting)
                    emit(materialAction(random_, Op(int(Op::MaterialAmbient) + random_.below(5)),
                                        features_.resources));
                break;
            case 7:
                if (!plan_.materials.empty())
                    emit(makeAction(Op::UseMaterial, {}, random_.pick(plan_.materials).name));
                break;
            case 8:
                if (!plan_.programs.empty())
                    emit(makeAction(Op::PixelMode,
                                    {double(random_.chance(0.5) ? kModeProgram : kModeFixed)}));
                break;
            case 9:
                if (!plan_.programs.empty()) {
                    const bool unknown = features_.unknownProgram && random_.chance(0.2);
                    emit(makeAction(Op::BindPixelProgram, {},
                                    unknown ? "nosuch" : random_.pick(plan_.programs).name));
                }
                break;
            case 10:
                if (!plan_.programs.empty() && random_.chance(0.3))
                    emit(makeAction(Op::UnbindPixelProgram));
                break;
            case 11:
                emit(makeAction(Op::PixelConstant,
                                {double(random_.below(8)), random_.stepped(-0.5, 1.5, 0.25),
                                 random_.stepped(-0.5, 1.5, 0.25), random_.stepped(-0.5, 1.5, 0.25),
                                 random_.stepped(0, 1, 0.25)}));
                break;
            case 12:
            case 13: {
                // Half the time the unit is 0. The rest of the time it is any unit below the count
                // chosen by highUnits. Of the binds, 10% name "nosuch", 20% unbind, and the rest
                // bind any texture, leaving the model to refuse one it cannot take.
                const int units = features_.programs.highUnits ? kTextureUnits : kFixedUnits;
                const int unit = random_.chance(0.5) ? 0 : random_.below(units);
                const int choice = random_.below(10);
                if (choice == 0)
                    emit(makeAction(Op::BindTexture, {double(unit)}, "nosuch"));
                else if (choice < 3)
                    emit(makeAction(Op::UnbindTexture, {double(unit)}));
                else
                    emit(makeAction(Op::BindTexture, {double(unit)},
                                    random_.pick(plan_.textures).name));
                break;
            }
            case 14:
                emit(makeAction(Op::VertexMode, {kModeFixed}));
                break;
            case 15:
                emit(makeAction(Op::ClearColor, {paletteValue(random_), paletteValue(random_),
                                                 paletteValue(random_), random_.pick({0.0, 1.0})}));
                break;
            case 16:
                emit(makeAction(Op::ClearDepth, {random_.chance(0.8) ? 1.0 : 0.0}));
                break;
            default:
                // The default case, roll 17, transforms the texture matrix of unit 0, 1 or 2.
                randomTextureTransform(random_.below(3));
                break;
        }
    }

    void changeMatrix() {
        // POPMATRIX is emitted only while the model's stack holds a matrix. Case 7 multiplies by a
        // matrix whose entries 4 and 12 carry small shears of up to 0.3 and 0.2. The default case
        // moves the projection, which shifts the whole picture.
        switch (random_.below(9)) {
            case 0:
                emit(makeAction(Op::Translate,
                                {random_.stepped(-0.3, 0.3, 0.1), random_.stepped(-0.3, 0.3, 0.1),
                                 random_.stepped(-0.2, 0.2, 0.1)}));
                break;
            case 1:
                emit(makeAction(Op::Rotate, rotation(45, -1)));
                break;
            case 2:
                emit(makeAction(Op::Scale,
                                {random_.stepped(0.6, 1.4, 0.2), random_.stepped(0.6, 1.4, 0.2),
                                 random_.stepped(0.6, 1.4, 0.2)}));
                break;
            case 3:
            case 4:
                emit(makeAction(Op::PushMatrix));
                break;
            case 5:
            case 6:
                if (!state().stack.empty())
                    emit(makeAction(Op::PopMatrix));
                break;
            case 7: {
                const double a = random_.stepped(-0.3, 0.3, 0.1);
                emit(makeAction(Op::MultMatrix, {1, 0, 0, 0, a, 1, 0, 0, 0, 0, 1, 0,
                                                 random_.stepped(-0.2, 0.2, 0.1), 0, 0, 1}));
                break;
            }
            default:
                emit(makeAction(Op::MatrixTranslate,
                                {kMatrixProjection, random_.stepped(-0.2, 0.2, 0.1),
                                 random_.stepped(-0.2, 0.2, 0.1), 0}));
                break;
        }
    }

    // ---- Text ----

    void print() {
        // No text is printed while drawing into a render target.
        if (!state().target.empty())
            return;
        // Unless the rules allow hostile text, culling is set to off or CCW when it is unset or
        // CW, the alpha test is set to function 0, and texture matrix 0 is made identity when it
        // is not.
        if (!features_.rules.hostileText) {
            if (!state().culling || *state().culling == kCullCw)
                emit(makeAction(Op::Culling, {double(random_.pick({0, kCullCcw}))}));
            if (!state().alphaTest || (*state().alphaTest)[0] != 0)
                emit(makeAction(Op::AlphaTest, {0, 0}));
            if (!state().textureMatrix[0] || !state().textureMatrix[0]->isIdentity())
                emit(makeAction(Op::MatrixIdentity, {kMatrixTexture0}));
        }
        std::string text;
        const int length = random_.between(3, 8);
        for (int i = 0; i < length; ++i)
            text += kTextCharacters[random_.below(int(sizeof kTextCharacters) - 1)];
        // The width allows 13 per character plus 12. For 8 characters that is 116, so x ranges
        // from 8 to kWindowWidth − 124, which is 516 for the 640 window. y keeps 40 clear of the
        // bottom.
        const int width = 13 * length + 12;
        Action action =
            makeAction(Op::Print,
                       {double(random_.between(8, kWindowWidth - width - 8)),
                        double(random_.between(8, kWindowHeight - 40)), random_.pick({1.0, 0.0}),
                        random_.pick({1.0, 0.6835, 0.0}), random_.pick({1.0, 0.335, 0.0})},
                       text);
        emit(action);
    }

    // The one stream every choice draws from. The order of the calls therefore fixes the plan.
    Random random_;
    // A reference, so the Features passed in must outlive the generator; generatePlan's temporary
    // generator satisfies this.
    const Features& features_;
    PlanSize size_;
    Plan plan_;
    std::unique_ptr<RenderModel> model_;
    // Points at the local frame of generate()'s loop while that frame is being filled.
    Frame* frame_ = nullptr;
};

}  // namespace

// Each call uses a fresh generator, so each plan is built with its own model and random stream.
Plan generatePlan(uint64_t seed, int script, const Features& features, const PlanSize& size) {
    return PlanGenerator(seed, script, features, size).generate();
}

}  // namespace differential
