// What both renderers are meant to hold alike while a generated script runs, and so where their
// pictures must agree. Each state is either known (the same value on both renderers) or not:
// a render target switch, a text or an unknown program name leaves states that the design lets
// the renderers hold differently, and a draw is only meant to look the same when everything it
// depends on is known. The generator asks the model what a draw still needs and sets it first;
// the reducer replays a cut-down plan through it and keeps only plans that stay meaningful, so
// a reduced script never shows a difference the design gives the renderers.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/differential/model_matrix.h"
#include "tests/differential/plan.h"

namespace differential {

// What the model lets count as agreeing, each a case where the renderers once parted; a rule
// set false keeps its case out of the scripts (so that a reduction cannot slip into it) while a
// disagreement there is looked into.
struct Rules {
    // A text under CULLING(CW), an alpha test or a texture matrix.
    bool hostileText = true;
    // A CLEAR of the depth while depth writes are off.
    bool clearUnderMasks = true;
    // An identity or loaded projection after a perspective one (culling by the old frustum).
    bool rawAfterFrustum = true;
    // A DIRECTIONAL light bound where a SPOT light was before (the spot's cut-off kept).
    bool reboundLights = true;
    // Lighting under a modelview that scales. Normals a shrinking modelview makes longer than 1
    // light apart by design (Direct3D 9 saturates N.L at 1): the test command keeps this off.
    bool scaledLighting = true;
    // Lights bound or moved under a modelview matrix that is not the identity.
    bool lightsUnderModelview = true;
    // Textures on fixed-function units above 0.
    bool fixedMultitexture = true;
    // What the script set before a DRAWBUFFER holds in the render target drawn into (OpenGL's
    // targets once had contexts of their own, which took only the clear values and two
    // matrices along).
    bool carriedStates = true;
    // RASONLY draws with OpenGL's depths on both renderers (Direct3D 9 once clipped z below 0
    // there and wrote z itself as the depth).
    bool rasOnlyDepths = true;
};

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kLightSlots = 4;  // the slots the generator uses; the others stay dark
constexpr int kTextureUnits = 16;
constexpr int kFixedUnits = 8;
constexpr int kLocals = 32;

// How the depth values of a target were written: projections from FRUSTUM, FRUSTUMFOV or ORTHO
// map depth alike on both renderers; an identity or loaded projection does not (clip-space z
// runs from -1 on OpenGL, from 0 on Direct3D 9), so depth written under one of each cannot be
// compared.
enum class DepthForm : uint8_t { Clean, Mapped, Raw, Mixed };

struct TargetState {
    bool cleared = false;  // colour and depth both set by a CLEAR since the target was made
    bool spotWasBound[kLightSlots] = {};  // in the target's OpenGL context, at some time
    DepthForm depth = DepthForm::Clean;
    // The objects that wrote depth since it was cleared: one drawn again on its own depth
    // would be settled by how each renderer rounds.
    std::vector<std::string> depthObjects;
};

// A text's region (masked when the frames are compared) and whether its ink can be compared:
// nothing drawn or cleared over it later in the frame.
struct TextCheck {
    int x = 0, y = 0, width = 0, height = 0;
    unsigned char colour[3] = {};
    bool inkComparable = true;
};

struct FrameExpectation {
    int index = 0;
    std::vector<TextCheck> texts;
};

struct ModelState {
    std::string target;  // "" the window
    std::optional<int> culling;
    std::optional<std::array<int, 2>> zmode, alphaTest, blend;
    std::optional<bool> lighting;
    std::optional<std::array<double, 4>> clearColor;
    std::optional<double> clearDepth;
    std::optional<std::string> lights[kLightSlots];     // the light bound there, "" for none
    bool material[5] = {true, true, true, true, true};  // ambient, diffuse, specular, emission,
                                                        // shininess
    std::optional<int> pixelMode;
    std::optional<std::string> program;  // "" for none
    // The program under which each constant register was last set ("*" while every program
    // still reads its start value).
    std::optional<std::string> locals[kLocals];
    std::optional<std::string> units[kTextureUnits];  // texture names, "" for none
    std::optional<Mat4> textureMatrix[kFixedUnits];
    std::optional<Mat4> modelview, projection;
    bool rawProjection = false;
    bool rasterOnly = false;  // the projection is RASONLY's, untouched since
    std::vector<std::optional<Mat4>> stack;
    std::map<std::string, TargetState> targets;  // "" the window
    std::optional<bool> depthMask;  // OpenGL's depth write mask (ZMODE(0, w) leaves it)
    bool frustumCulls = false;      // OpenGL culls objects by the last perspective's planes
};

// Something a draw depends on that is not known yet (or not right for it).
enum class NeedKind : uint8_t {
    Culling,
    ZMode,
    AlphaTest,
    Blend,
    Lighting,
    LightingOff,  // the object has no normals, or the modelview scales them
    Light,        // index: the slot
    Material,     // index: the component
    PixelMode,
    Program,
    Local,          // index: the register
    Unit,           // index: the unit; kind: what it must hold
    UnitEmpty,      // index: a fixed-function unit above 0
    TextureMatrix,  // index: the unit
    Modelview,
    Projection,
    Depth,    // the depth mapping of the draw is not what the target holds
    Cleared,  // the target was never cleared
};

struct Need {
    NeedKind kind;
    int index = 0;
    TextureKind textureKind = TextureKind::Flat;  // for Unit
    bool textured = true;  // for Unit on unit 0 in the fixed pipeline: false when the object
                           // has no coordinates for it (only a uniform texture or none fits)
};

class RenderModel {
public:
    RenderModel(const Plan& plan, Rules rules);

    // Checks the action against the state and applies it. False, with the reason, when the
    // two renderers are not meant to agree on what it does from here; only a draw (or a
    // USEMATERIAL) may have changed the state by then.
    bool apply(const Action& action, std::string* problem);

    // What a draw of the object still needs.
    std::vector<Need> needs(const ObjectDef& object) const;
    // The window pixels the object covers under the current matrices (the whole window when a
    // vertex lies behind the eye), empty when it lies off the window.
    std::array<int, 4> screenBox(const ObjectDef& object) const;

    // Called where a frame ends (before its dump): false when the frame cannot be dumped alike.
    bool endFrame(int index, std::string* problem);
    const std::vector<FrameExpectation>& frames() const { return frames_; }

    const ModelState& state() const { return state_; }
    // How many needs the last draw that failed still had.
    size_t lastMissing() const { return lastMissing_; }
    const Rules& rules() const { return rules_; }

private:
    bool draw(const ObjectDef& object, const std::string& filter, int depth, std::string* problem);
    bool runMaterial(const std::string& name, int depth, std::string* problem);
    bool applyMatrix(const Action& action, std::string* problem);
    void switchContext();
    void textsCovered(const std::array<int, 4>& box);
    bool depthSafe(const ObjectDef& object) const;
    bool clearlyVisible(const ObjectDef& object) const;
    void forget(const Action& action);
    bool modelviewIsIdentity() const;

    const Plan* plan_;
    Rules rules_;
    ModelState state_;
    std::vector<TextCheck> pendingTexts_;
    std::vector<FrameExpectation> frames_;
    size_t lastMissing_ = 0;
};

// Every frame of the plan through the model: valid when every action is meaningful, with the
// expectations of each frame.
struct Replay {
    bool valid = true;
    std::string problem;
    size_t frame = 0, action = 0;  // where it stopped being meaningful (positions in the plan)
    size_t missing = 0;            // what the draw there still needed, when it was a draw
    std::vector<FrameExpectation> frames;
};
Replay replay(const Plan& plan, const Rules& rules);

// The text region of a Print action.
TextCheck textRegion(const Action& print);

}  // namespace differential
