/*
 * Follows, action by action, the state that both renderers are known to share while a plan is
 * replayed, and refuses any action whose outcome could differ between them by design. Most
 * ModelState fields are optionals: a reset means the renderers may hold different values, and
 * needs() lists each unset or unfit state that a draw depends on. apply() dispatches every action,
 * hands matrix commands to applyMatrix(), and sends draws to draw(), which checks needs and runs
 * the object's material blocks through runMaterial(). endFrame() stores each frame's text checks
 * and forgets the window's contents, and replay() drives the whole plan, stopping at the first
 * refusal.
 */
#include "tests/differential/render_model.h"

#include <algorithm>
#include <cmath>

namespace differential {
namespace {

// The look-at the renderers refuse: the eye on the centre, or up of no length or along the line
// of sight (the sine between them at most 1e-4).
bool lookAtDegenerate(const double eye[3], const double centre[3], const double up[3]) {
    // The sine of the angle between sight and up is |sight × up| / (|sight| |up|). With sight (0,
    // 0, -1) and up (0, 1, 0) the cross product is (1, 0, 0), so the sine is 1 and the look-at is
    // kept. With up (0, 0, 2) the cross product is zero and the look-at is refused.
    const double sight[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    const double sightLength =
        std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
    const double upLength = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (sightLength <= 1e-4 || upLength <= 1e-4)
        return true;
    const double side[3] = {sight[1] * up[2] - sight[2] * up[1],
                            sight[2] * up[0] - sight[0] * up[2],
                            sight[0] * up[1] - sight[1] * up[0]};
    return std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]) /
               (sightLength * upLength) <=
           1e-4;
}

// Up to 16 matrices may be on the modelview stack, and material blocks may nest to a depth of 4;
// depth grows by one for each block and for each draw inside one.
constexpr int kMaxStack = 16;
constexpr int kMaterialNesting = 4;

int integer(const Action& action, size_t index) {
    // Rounds to the nearest whole number, so 2.6 reads as 3; an index past the end of the numbers
    // reads as 0, as it does in value().
    return index < action.numbers.size() ? int(std::lround(action.numbers[index])) : 0;
}

double value(const Action& action, size_t index) {
    return index < action.numbers.size() ? action.numbers[index] : 0.0;
}

Mat4 sixteen(const Action& action, size_t from) {
    double values[16];
    // Sixteen numbers starting at `from`, with missing ones taken as 0, in the order
    // Mat4::fromValues takes them.
    for (int i = 0; i < 16; ++i) values[i] = value(action, from + size_t(i));
    return Mat4::fromValues(values);
}

// Always returns false, so callers can write `return fail(...)`; the reason is stored only when a
// string was given.
bool fail(std::string* problem, const std::string& why) {
    if (problem)
        *problem = why;
    return false;
}

bool overlaps(const std::array<int, 4>& box, const TextCheck& text) {
    // The box is {left, top, right, bottom}; one with no width or height never overlaps, so the
    // {0, 0, 0, 0} from screenBox covers no text.
    return box[2] > box[0] && box[3] > box[1] && box[0] < text.x + text.width && text.x < box[2] &&
           box[1] < text.y + text.height && text.y < box[3];
}

// Which fixed-function unit a MATRIX* constant addresses (TEXTURE is the active unit, 0), -1
// for none.
int textureUnitOf(int matrix) {
    if (matrix == 94)
        return 0;
    // A MATRIXTEXTURE constant counts up from kMatrixTexture0, one per fixed unit.
    if (matrix >= kMatrixTexture0 && matrix < kMatrixTexture0 + kFixedUnits)
        return matrix - kMatrixTexture0;
    return -1;
}

// Whether the matrix turns without scaling: its upper 3 x 3 is a rotation.
bool orthonormal(const Mat4& matrix) {
    // Dots every pair of rows of the upper 3 × 3 and wants 1 on the diagonal and 0 off it, within
    // 1e-3. A uniform scale by 2 gives 4 on the diagonal and fails.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += matrix.m[4 * a + k] * matrix.m[4 * b + k];
            if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > 1e-3)
                return false;
        }
    return true;
}

bool kindFits(TextureKind wanted, TextureKind held) {
    // A 2D sampler accepts a flat texture or a render target's texture; a cube or volume sampler
    // accepts only its own kind.
    if (wanted == TextureKind::Flat)
        return held == TextureKind::Flat || held == TextureKind::RenderTarget;
    return wanted == held;
}

}  // namespace

TextCheck textRegion(const Action& print) {
    TextCheck text;
    // For "abc" printed at (100, 50) the region is x 96, y 46, width 13 × 3 + 12 = 51, height 26;
    // a colour component of 0.5 becomes lround(127.5) = 128.
    const int length = int(print.name.size());
    // OpenGL's glyphs are 8 pixels wide, Direct3D 9's bold face up to about 13.
    text.x = integer(print, 0) - 4;
    text.y = integer(print, 1) - 4;
    text.width = 13 * length + 12;
    text.height = 26;
    for (int i = 0; i < 3; ++i)
        text.colour[i] =
            (unsigned char)(std::lround(std::clamp(value(print, 2 + i), 0.0, 1.0) * 255));
    return text;
}

// Only the fields set here start out known; culling, the depth mode and the material components
// stay unset, so a plan must set them before its first draw.
RenderModel::RenderModel(const Plan& plan, Rules rules) : plan_(&plan), rules_(rules) {
    // What both renderers hold when the window has opened.
    state_.alphaTest = std::array<int, 2>{0, 0};
    state_.blend = std::array<int, 2>{1, 0};
    state_.lighting = false;
    state_.clearColor = std::array<double, 4>{0, 0, 0, 0};
    state_.clearDepth = 1.0;
    for (auto& light : state_.lights) light = std::string();
    state_.pixelMode = kModeFixed;
    state_.program = std::string();
    // "*" marks a local that no program has set, which needs() accepts for any program.
    for (auto& local : state_.locals) local = std::string("*");
    for (auto& unit : state_.units) unit = std::string();
    for (auto& matrix : state_.textureMatrix) matrix = Mat4::identity();
    state_.modelview = Mat4::identity();
    state_.projection = Mat4::identity();
    state_.rawProjection = true;
    // One target state for the window and one for each render target the plan defines, all
    // uncleared with clean depth.
    state_.targets[""] = TargetState();
    for (const RenderTargetDef& target : plan.targets) state_.targets[target.name] = TargetState();
    state_.depthMask = true;
}

bool RenderModel::modelviewIsIdentity() const {
    // A modelview that is not known counts as not the identity.
    return state_.modelview && state_.modelview->isIdentity();
}

void RenderModel::switchContext() {
    // Each OpenGL render target has a context of its own; what the script set goes along into
    // it. Without that rule only the clear values and the two matrices do, and the modelview
    // stack stays behind.
    if (rules_.carriedStates)
        return;
    // Resetting these makes each one unknown again, so the first draw in the new target needs it
    // set anew; the clear values, the modelview and projection, the locals and the units are left
    // as they were.
    state_.culling.reset();
    state_.zmode.reset();
    state_.alphaTest.reset();
    state_.blend.reset();
    state_.lighting.reset();
    for (auto& light : state_.lights) light.reset();
    for (bool& component : state_.material) component = false;
    state_.pixelMode.reset();
    state_.program.reset();
    for (auto& matrix : state_.textureMatrix) matrix.reset();
    state_.stack.clear();
    state_.depthMask.reset();
}

void RenderModel::textsCovered(const std::array<int, 4>& box) {
    // Only draws into the window can cover text; each pending text that the drawn box overlaps
    // stops being compared on its ink.
    if (!state_.target.empty())
        return;
    for (TextCheck& text : pendingTexts_)
        if (overlaps(box, text))
            text.inkComparable = false;
}

std::array<int, 4> RenderModel::screenBox(const ObjectDef& object) const {
    const std::array<int, 4> whole = {0, 0, kWindowWidth, kWindowHeight};
    // If either matrix is unknown, or any vertex lies at or behind the eye (w <= 1e-6), the whole
    // window is assumed to be covered.
    if (!state_.modelview || !state_.projection)
        return whole;
    const Mat4 transform = *state_.projection * *state_.modelview;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (size_t i = 0; i + 2 < object.positions.size(); i += 3) {
        double clip[4];
        transform.apply(&object.positions[i], clip);
        if (clip[3] <= 1e-6)
            return whole;
        // Normalised x of -1 maps to pixel 0 and +1 to the window's width; y is flipped, so +1
        // maps to the top row.
        const double x = (clip[0] / clip[3] + 1) * 0.5 * kWindowWidth;
        const double y = (1 - (clip[1] / clip[3] + 1) * 0.5) * kWindowHeight;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The box is clamped to the window and grown by 2 pixels on every side against rounding
    // between the renderers.
    std::array<int, 4> box = {int(std::floor(std::max(left, 0.0))) - 2,
                              int(std::floor(std::max(top, 0.0))) - 2,
                              int(std::ceil(std::min(right, double(kWindowWidth)))) + 2,
                              int(std::ceil(std::min(bottom, double(kWindowHeight)))) + 2};
    // The padding alone makes a box 4 pixels wide, so vertices that all project to x = 10 give
    // left 8 and right 12 and count as covering nothing.
    if (box[2] <= box[0] + 4 || box[3] <= box[1] + 4)
        return {0, 0, 0, 0};
    return box;
}

bool RenderModel::depthSafe(const ObjectDef& object) const {
    // Projections that both renderers map alike clip alike too; an identity or loaded one is
    // clipped at z = 0 on Direct3D 9 and at z = -w on OpenGL, and its depth values differ.
    if (!state_.rawProjection)
        return true;
    // needs() calls this only once both matrices are known. Every vertex must lie in front of the
    // eye with z / w in [0.02, 0.98], away from both renderers' near planes and from the far
    // plane.
    const Mat4 transform = *state_.projection * *state_.modelview;
    for (size_t i = 0; i + 2 < object.positions.size(); i += 3) {
        double clip[4];
        transform.apply(&object.positions[i], clip);
        if (clip[3] <= 1e-3)
            return false;
        const double z = clip[2] / clip[3];
        if (z < 0.02 || z > 0.98)
            return false;
    }
    return true;
}

bool RenderModel::clearlyVisible(const ObjectDef& object) const {
    // Called by draw() after needs() has passed, so both matrices are known. It is true when at
    // least one vertex lies 2 % inside the clip volume. For raw projections the lower z bound is
    // 0.02 w, since Direct3D 9 clips at z = 0; otherwise it is -0.98 w.
    const Mat4 transform = *state_.projection * *state_.modelview;
    for (size_t i = 0; i + 2 < object.positions.size(); i += 3) {
        double clip[4];
        transform.apply(&object.positions[i], clip);
        const double w = clip[3] * 0.98;
        if (clip[3] > 1e-3 && std::fabs(clip[0]) < w && std::fabs(clip[1]) < w && clip[2] < w &&
            clip[2] > (state_.rawProjection ? 0.02 * clip[3] : -w))
            return true;
    }
    return false;
}

void RenderModel::forget(const Action& action) {
    // Marks as unknown the state that a material block's action would have set, for a block that
    // one renderer may skip: blending, alpha test, a material component or a texture unit. Any
    // other action leaves the model unchanged.
    switch (action.op) {
        case Op::Blend:
            state_.blend.reset();
            break;
        case Op::AlphaTest:
            state_.alphaTest.reset();
            break;
        case Op::MaterialAmbient:
        case Op::MaterialDiffuse:
        case Op::MaterialSpecular:
        case Op::MaterialEmission:
        case Op::MaterialShininess:
            state_.material[int(action.op) - int(Op::MaterialAmbient)] = false;
            break;
        case Op::BindTexture:
        case Op::UnbindTexture:
            // The unit is taken from the first number only when it lies in range; out-of-range
            // units change nothing here.
            if (!action.numbers.empty() && action.numbers[0] >= 0 &&
                action.numbers[0] < kTextureUnits)
                state_.units[int(action.numbers[0])].reset();
            break;
        default:
            break;
    }
}

std::vector<Need> RenderModel::needs(const ObjectDef& object) const {
    // Returns every need still open, in a fixed order; an empty list means the object may be
    // drawn. The pixel-mode part can return early, so only its first problem is listed.
    std::vector<Need> missing;
    const ModelState& s = state_;
    const auto target = s.targets.find(s.target);
    if (target == s.targets.end() || !target->second.cleared)
        missing.push_back({NeedKind::Cleared});
    if (!s.culling)
        missing.push_back({NeedKind::Culling});
    if (!s.zmode)
        missing.push_back({NeedKind::ZMode});
    if (!s.alphaTest)
        missing.push_back({NeedKind::AlphaTest});
    if (!s.blend)
        missing.push_back({NeedKind::Blend});
    if (!s.lighting)
        missing.push_back({NeedKind::Lighting});
    else if (*s.lighting) {
        // Lit drawing needs normals and, unless the rules allow scaled lighting, a modelview whose
        // upper 3 × 3 is a rotation; otherwise the need is lighting off.
        if (!object.normals ||
            (!rules_.scaledLighting && s.modelview && !orthonormal(*s.modelview)))
            missing.push_back({NeedKind::LightingOff});
        // Every slot must be known, an empty one included, and each material component must have
        // been set.
        for (int slot = 0; slot < kLightSlots; ++slot)
            if (!s.lights[slot])
                missing.push_back({NeedKind::Light, slot});
        for (int component = 0; component < 5; ++component)
            if (!s.material[component])
                missing.push_back({NeedKind::Material, component});
    }
    if (!s.modelview)
        missing.push_back({NeedKind::Modelview});
    if (!s.projection)
        missing.push_back({NeedKind::Projection});
    // A projection that fails depthSafe is a need; so is a raw projection while frustum culling is
    // in force, unless the rules allow it.
    if (s.modelview && s.projection && !depthSafe(object))
        missing.push_back({NeedKind::Projection});
    else if (!rules_.rawAfterFrustum && s.rawProjection && s.frustumCulls)
        missing.push_back({NeedKind::Projection});
    // Only depth functions that actually compare matter. Raw depth written before a mapped draw, a
    // Mixed target, or a second draw of an object already in the depth buffer each raise a Depth
    // need.
    if (s.zmode && target != s.targets.end()) {
        const int function = (*s.zmode)[0];
        const DepthForm held = target->second.depth;
        const DepthForm drawn = s.rawProjection ? DepthForm::Raw : DepthForm::Mapped;
        const bool compares =
            function != 0 && function != kCompareAlways && function != kCompareNever;
        const std::vector<std::string>& written = target->second.depthObjects;
        if (compares && ((held != DepthForm::Clean && held != drawn) ||
                         std::find(written.begin(), written.end(), object.name) != written.end()))
            missing.push_back({NeedKind::Depth});
    }
    // A texture that stands for the target being drawn into cannot be sampled.
    auto usable = [&](const std::string& name, TextureKind wanted) {
        // The texture must exist and fit the wanted kind; a render target's texture must be of
        // another target, and that target must have been cleared.
        const TextureDef* texture = plan_->texture(name);
        if (texture == nullptr || !kindFits(wanted, texture->kind))
            return false;
        if (texture->kind == TextureKind::RenderTarget) {
            if (texture->renderTarget == s.target)
                return false;
            const auto held = s.targets.find(texture->renderTarget);
            if (held == s.targets.end() || !held->second.cleared)
                return false;
        }
        return true;
    };
    if (!s.pixelMode) {
        missing.push_back({NeedKind::PixelMode});
        return missing;
    }
    // A program bound that no renderer runs draws fixed function in PROGRAM mode, as FIXED does.
    const ProgramDef* bound =
        s.program && !s.program->empty() ? plan_->program(*s.program) : nullptr;
    const bool cannotRun = *s.pixelMode == kModeProgram && bound && !bound->runs;
    // Unit 0 must be known. An empty unit fits; a non-uniform texture needs three coordinates for
    // cube and volume, or at least two for flat. A uniform texture fits without coordinates.
    if (*s.pixelMode == kModeFixed || cannotRun) {
        if (!s.textureMatrix[0])
            missing.push_back({NeedKind::TextureMatrix, 0});
        const int size = object.texcoordSize[0];
        const bool coordinates = size >= 2;
        const bool threeComponents = size == 3;
        bool unitFits = s.units[0].has_value();
        if (unitFits && !s.units[0]->empty()) {
            const TextureDef* texture = plan_->texture(*s.units[0]);
            unitFits = texture != nullptr && usable(*s.units[0], texture->kind);
            if (unitFits && !texture->uniform) {
                if (texture->kind == TextureKind::Cube || texture->kind == TextureKind::Volume)
                    unitFits = threeComponents;
                else
                    unitFits = coordinates;
            }
        }
        if (!unitFits) {
            Need need{NeedKind::Unit, 0};
            // The need says whether the object has coordinates and whether a volume or a flat
            // texture would suit them.
            need.textured = coordinates;
            need.textureKind = threeComponents ? TextureKind::Volume : TextureKind::Flat;
            missing.push_back(need);
        }
        for (int unit = 1; unit < kFixedUnits; ++unit) {
            // Without fixed multitexturing units 1 and up must be known empty. With it, a texture
            // there must be usable and uniform, or flat with at least two coordinates, and that
            // unit's texture matrix must be known.
            if (!rules_.fixedMultitexture) {
                if (!s.units[unit] || !s.units[unit]->empty())
                    missing.push_back({NeedKind::UnitEmpty, unit});
                continue;
            }
            bool fits = s.units[unit].has_value();
            if (fits && !s.units[unit]->empty()) {
                const TextureDef* texture = plan_->texture(*s.units[unit]);
                fits = texture != nullptr && usable(*s.units[unit], texture->kind) &&
                       (texture->uniform ||
                        (object.texcoordSize[unit] >= 2 && texture->kind != TextureKind::Cube &&
                         texture->kind != TextureKind::Volume)) &&
                       s.textureMatrix[unit].has_value();
            }
            if (!fits)
                missing.push_back({NeedKind::UnitEmpty, unit});
        }
        return missing;
    }
    // A pixel mode other than FIXED or PROGRAM is a need.
    if (*s.pixelMode != kModeProgram) {
        missing.push_back({NeedKind::PixelMode});
        return missing;
    }
    // PROGRAM mode needs a bound program that the plan defines.
    const ProgramDef* program = s.program ? plan_->program(*s.program) : nullptr;
    if (program == nullptr) {
        missing.push_back({NeedKind::Program});
        return missing;
    }
    for (int set : program->texcoordSets) {
        // An object without a coordinate set the program reads makes the program itself the need;
        // each set that is read also needs its texture matrix known.
        if (object.texcoordSize[set] == 0) {
            missing.push_back({NeedKind::Program});
            return missing;
        }
        if (!s.textureMatrix[set])
            missing.push_back({NeedKind::TextureMatrix, set});
    }
    for (const Sampler& sampler : program->samplers)
        if (!s.units[sampler.unit] || !usable(*s.units[sampler.unit], sampler.kind)) {
            Need need{NeedKind::Unit, sampler.unit};
            need.textureKind = sampler.kind;
            missing.push_back(need);
        }
    for (int local : program->locals)
        if (!s.locals[local] || (*s.locals[local] != program->name && *s.locals[local] != "*"))
            missing.push_back({NeedKind::Local, local});
    return missing;
}

bool RenderModel::runMaterial(const std::string& name, int depth, std::string* problem) {
    const MaterialDef* material = plan_->material(name);
    if (material == nullptr)
        return true;  // a switch to a material no block has changes nothing
    // Depth grows by one per block and per draw inside it. A top-level draw at 0 runs its block at
    // 1, an inner draw at 2, that one's block at 3, an inner draw at 4, and the block at 5 is
    // refused.
    if (depth > kMaterialNesting)
        return fail(problem, "materials nest too deeply");
    for (const Action& action : material->body) {
        if (drawsObject(action)) {
            const ObjectDef* inner = plan_->object(action.name);
            // A draw of an object the plan does not define is passed over inside a block.
            if (inner == nullptr)
                continue;
            // A RENDEROBJECTMATERIAL inside a block restricts the inner draw to the one material
            // named by its second operand.
            const std::string filter =
                action.op == Op::RenderObjectMaterial ? action.second : std::string();
            if (!draw(*inner, filter, depth + 1, problem))
                return false;
            continue;
        }
        if (action.op == Op::UseMaterial) {
            if (!runMaterial(action.name, depth + 1, problem))
                return false;
            continue;
        }
        if (!apply(action, problem))
            return false;
    }
    return true;
}

bool RenderModel::draw(const ObjectDef& object, const std::string& filter, int depth,
                       std::string* problem) {
    std::vector<Need> missing = needs(object);
    // Stored so that replay() can report how many needs were open when a draw was refused.
    lastMissing_ = missing.size();
    if (!missing.empty())
        return fail(problem, "object " + object.name + " is drawn with a state not known (" +
                                 std::to_string(int(missing.front().kind)) + ")");
    const std::array<int, 4> box = screenBox(object);
    textsCovered(box);
    // OpenGL skips an object outside its frustum whole, material switches too; Direct3D 9 runs
    // them. Off the window, a material block may only set states, which are then not known.
    if (!clearlyVisible(object)) {
        // Since one renderer may skip the blocks, any block action that runs other blocks is
        // refused, and any other action makes the state it touches unknown.
        for (const std::string& name : object.materials)
            if (const MaterialDef* material = plan_->material(name))
                for (const Action& action : material->body) {
                    if (runsBlocks(action))
                        return fail(problem, "object " + object.name +
                                                 " may be culled on one renderer only, with a "
                                                 "material block that draws");
                    forget(action);
                }
        return true;
    }
    for (const std::string& material : object.materials) {
        // With a filter, only the material it names runs; the others are passed over.
        if (!filter.empty() && material != filter)
            continue;
        if (!runMaterial(material, depth + 1, problem))
            return false;
        // The groups after the switch are drawn with what the block left.
        missing = needs(object);
        if (!missing.empty())
            return fail(problem, "material " + material + " leaves object " + object.name +
                                     " a state not known");
        textsCovered(screenBox(object));
    }
    TargetState& target = state_.targets[state_.target];
    // needs() has just passed, so the depth mode is known. A depth test that also writes records
    // the projection form in the target: Clean becomes Raw or Mapped, and a different form makes
    // it Mixed. The object's name is recorded too, so needs() refuses a later compared draw of it.
    const int function = (*state_.zmode)[0];
    if (function != 0 && (*state_.zmode)[1] != 0) {
        const DepthForm drawn = state_.rawProjection ? DepthForm::Raw : DepthForm::Mapped;
        if (target.depth == DepthForm::Clean)
            target.depth = drawn;
        else if (target.depth != drawn)
            target.depth = DepthForm::Mixed;
        target.depthObjects.push_back(object.name);
    }
    return true;
}

bool RenderModel::applyMatrix(const Action& action, std::string* problem) {
    ModelState& s = state_;
    // Multiplies on the right, onto the current matrix; an unknown matrix stays unknown whatever
    // it is multiplied by.
    auto times = [](std::optional<Mat4>& matrix, const Mat4& factor) {
        if (matrix)
            matrix = *matrix * factor;
    };
    switch (action.op) {
        case Op::Identity:
            s.modelview = Mat4::identity();
            return true;
        case Op::Translate:
            times(s.modelview,
                  Mat4::translation(value(action, 0), value(action, 1), value(action, 2)));
            return true;
        case Op::Rotate:
            times(s.modelview, Mat4::rotation(value(action, 0), value(action, 1), value(action, 2),
                                              value(action, 3)));
            return true;
        case Op::Scale:
            times(s.modelview, Mat4::scaling(value(action, 0), value(action, 1), value(action, 2)));
            return true;
        case Op::PushMatrix:
            // The stack saves the modelview as an optional, so an unknown modelview comes back
            // unknown after POPMATRIX.
            if (s.stack.size() >= size_t(kMaxStack))
                return fail(problem, "the matrix stack is full");
            s.stack.push_back(s.modelview);
            return true;
        case Op::PopMatrix:
            if (s.stack.empty())
                return fail(problem, "POPMATRIX without a PUSHMATRIX in this context");
            s.modelview = s.stack.back();
            s.stack.pop_back();
            return true;
        case Op::MultMatrix:
            times(s.modelview, sixteen(action, 0));
            return true;
        case Op::LoadMatrix:
            s.modelview = sixteen(action, 0);
            return true;
        case Op::Frustum:
            s.projection = Mat4::frustum(value(action, 0), value(action, 1), value(action, 2),
                                         value(action, 3), value(action, 4), value(action, 5));
            s.rawProjection = false;
            s.rasterOnly = false;
            s.frustumCulls = true;
            return true;
        case Op::FrustumFov: {
            // The aspect of two different angles differs by design.
            if (std::fabs(value(action, 0) - value(action, 1)) > 1e-9)
                return fail(problem, "FRUSTUMFOV with two different angles");
            // Half the near plane's width is tan(angle / 2) × near: 90 degrees at near 1 gives
            // half = 1 and frustum(-1, 1, -1, 1, 1, far).
            const double half =
                std::tan(value(action, 0) * 0.5 * 3.14159265358979323846 / 180) * value(action, 2);
            s.projection =
                Mat4::frustum(-half, half, -half, half, value(action, 2), value(action, 3));
            s.rawProjection = false;
            s.rasterOnly = false;
            s.frustumCulls = true;
            return true;
        }
        case Op::Ortho:
            s.projection = Mat4::ortho(value(action, 0), value(action, 1), value(action, 2),
                                       value(action, 3), value(action, 4), value(action, 5));
            s.rawProjection = false;
            s.rasterOnly = false;
            s.frustumCulls = false;
            return true;
        case Op::RasOnly:
            s.projection = Mat4::identity();
            s.modelview = Mat4::identity();
            // The rules decide whether RASONLY's depths count as raw, or as OpenGL's on both
            // renderers until the projection next changes.
            s.rawProjection = !rules_.rasOnlyDepths;
            s.rasterOnly = rules_.rasOnlyDepths;
            return true;
        default:
            break;
    }
    // The MATRIX* forms.
    const int matrix = integer(action, 0);
    const int unit = textureUnitOf(matrix);
    std::optional<Mat4>* target = matrix == kMatrixModelview    ? &s.modelview
                                  : matrix == kMatrixProjection ? &s.projection
                                  : unit >= 0                   ? &s.textureMatrix[unit]
                                                                : nullptr;
    if (target == nullptr)
        return fail(problem, "a MATRIX command on a matrix the model does not follow");
    // RASONLY's depths are OpenGL's on both renderers only until its projection is changed.
    if (matrix == kMatrixProjection && s.rasterOnly) {
        s.rasterOnly = false;
        s.rawProjection = true;
    }
    switch (action.op) {
        // An identity or loaded projection makes depth raw again, as the comment in depthSafe
        // describes.
        case Op::MatrixIdentity:
            *target = Mat4::identity();
            if (matrix == kMatrixProjection)
                s.rawProjection = true;
            return true;
        case Op::MatrixTranslate:
            times(*target, Mat4::translation(value(action, 1), value(action, 2), value(action, 3)));
            return true;
        case Op::MatrixRotate:
            times(*target, Mat4::rotation(value(action, 1), value(action, 2), value(action, 3),
                                          value(action, 4)));
            return true;
        case Op::MatrixScale:
            times(*target, Mat4::scaling(value(action, 1), value(action, 2), value(action, 3)));
            return true;
        case Op::MatrixLoad:
            *target = sixteen(action, 1);
            if (matrix == kMatrixProjection)
                s.rawProjection = true;
            return true;
        case Op::MatrixMultiply:
            times(*target, sixteen(action, 1));
            return true;
        case Op::MatrixFrustum:
        case Op::MatrixOrtho:
            // OpenGL multiplies the new matrix onto the old one, Direct3D 9 replaces it: alike
            // only onto the identity, and only for the projection, whose depth both map.
            if (matrix != kMatrixProjection)
                return fail(problem,
                            "MATRIXFRUSTUM or MATRIXORTHO of a matrix other than PROJECTION");
            // The projection must be known to be the identity, since only onto the identity do
            // multiplying and replacing agree.
            if (!target->has_value() || !(*target)->isIdentity())
                return fail(
                    problem,
                    "MATRIXFRUSTUM or MATRIXORTHO onto a projection that is not the identity");
            *target = action.op == Op::MatrixFrustum
                          ? Mat4::frustum(value(action, 1), value(action, 2), value(action, 3),
                                          value(action, 4), value(action, 5), value(action, 6))
                          : Mat4::ortho(value(action, 1), value(action, 2), value(action, 3),
                                        value(action, 4), value(action, 5), value(action, 6));
            s.rawProjection = false;
            s.frustumCulls = action.op == Op::MatrixFrustum;
            return true;
        case Op::MatrixLookAt: {
            if (matrix != kMatrixModelview)
                return fail(problem, "MATRIXLOOKAT of a matrix other than MODELVIEW");
            const double eye[3] = {value(action, 1), value(action, 2), value(action, 3)};
            const double centre[3] = {value(action, 4), value(action, 5), value(action, 6)};
            const double up[3] = {value(action, 7), value(action, 8), value(action, 9)};
            // No line of sight, or no up across it: both renderers refuse it and keep the matrix.
            if (lookAtDegenerate(eye, centre, up))
                return true;
            times(*target, Mat4::lookAt(eye, centre, up));
            return true;
        }
        default:
            return fail(problem, "not a matrix command");
    }
}

bool RenderModel::apply(const Action& action, std::string* problem) {
    ModelState& s = state_;
    switch (action.op) {
        case Op::Culling:
            s.culling = integer(action, 0);
            return true;
        case Op::ZMode:
            // The write flag is stored as 0 or 1; with a depth function of 0 the depth mask keeps
            // its earlier value.
            s.zmode = std::array<int, 2>{integer(action, 0), integer(action, 1) != 0};
            if (integer(action, 0) != 0)
                s.depthMask = integer(action, 1) != 0;
            return true;
        case Op::AlphaTest:
            s.alphaTest = std::array<int, 2>{integer(action, 0), integer(action, 1)};
            return true;
        case Op::Blend:
            s.blend = std::array<int, 2>{integer(action, 0), integer(action, 1)};
            return true;
        case Op::Lighting:
            s.lighting = integer(action, 0) != 0;
            return true;
        case Op::ClearColor:
            s.clearColor = std::array<double, 4>{value(action, 0), value(action, 1),
                                                 value(action, 2), value(action, 3)};
            return true;
        case Op::ClearDepth:
            s.clearDepth = value(action, 0);
            return true;
        case Op::Clear: {
            const bool colour = integer(action, 0) != 0, depth = integer(action, 1) != 0;
            // Clearing needs the value to be known. A depth clear also needs depth writes known to
            // be on, unless the rules allow clearing under masks.
            if ((colour && !s.clearColor) || (depth && !s.clearDepth))
                return fail(problem, "CLEAR with a clear value not known");
            if (depth && !rules_.clearUnderMasks && !(s.depthMask && *s.depthMask))
                return fail(problem, "a CLEAR of the depth while depth writes may be off");
            TargetState& target = s.targets[s.target];
            if (depth) {
                target.depth = DepthForm::Clean;
                target.depthObjects.clear();
            }
            // Only a clear of both colour and depth counts as cleared for needs() and endFrame();
            // a colour clear of the window makes every pending text's ink unfit to compare.
            if (colour && depth)
                target.cleared = true;
            if (colour && s.target.empty())
                for (TextCheck& text : pendingTexts_) text.inkComparable = false;
            return true;
        }
        case Op::BindLight:
        case Op::SetLightPos:
        case Op::SetLightDir:
        case Op::SetLightSpotDir: {
            const int slot = integer(action, 0);
            // Placing or binding a light needs a known slot and a known modelview that is the
            // identity, unless the rules allow lights under any modelview.
            if (slot < 0 || slot >= kLightSlots)
                return fail(problem, "a light slot the model does not follow");
            // A light takes the modelview in force, which PRINTXY, for one, leaves apart.
            if (!s.modelview)
                return fail(problem, "a light placed under a modelview the renderers hold apart");
            if (!rules_.lightsUnderModelview && !modelviewIsIdentity())
                return fail(problem,
                            "a light placed under a modelview matrix that is not the identity");
            if (action.op == Op::BindLight) {
                const LightDef* light = plan_->light(action.name);
                // The flag is kept per target and per slot: once a spot light has been bound
                // there, a directional one is refused unless the rules allow rebinding.
                bool& spotBefore = s.targets[s.target].spotWasBound[slot];
                if (light && light->type == kLightDirectional && spotBefore &&
                    !rules_.reboundLights)
                    return fail(problem, "a DIRECTIONAL light bound where a SPOT light was");
                if (light && light->type == kLightSpot)
                    spotBefore = true;
                // An unknown light name leaves the slot known and empty.
                s.lights[slot] = light ? action.name : std::string();
                return true;
            }
            const LightDef* light = s.lights[slot] ? plan_->light(*s.lights[slot]) : nullptr;
            if (light == nullptr)
                return fail(problem, "a light moved in a slot that holds none known");
            // SETLIGHTDIR fits only a directional light, SETLIGHTSPOTDIR only a spot light, and
            // SETLIGHTPOS any light that is not directional.
            const bool fits = action.op == Op::SetLightDir       ? light->type == kLightDirectional
                              : action.op == Op::SetLightSpotDir ? light->type == kLightSpot
                                                                 : light->type != kLightDirectional;
            if (!fits)
                return fail(problem, "a light moved by a command of another light type");
            return true;
        }
        case Op::UnbindLight: {
            const int slot = integer(action, 0);
            if (slot < 0 || slot >= kLightSlots)
                return fail(problem, "a light slot the model does not follow");
            s.lights[slot] = std::string();
            return true;
        }
        case Op::MaterialAmbient:
        case Op::MaterialDiffuse:
        case Op::MaterialSpecular:
        case Op::MaterialEmission:
        case Op::MaterialShininess:
            // The component index is the op's distance from MaterialAmbient, which is the index
            // needs() checks.
            s.material[int(action.op) - int(Op::MaterialAmbient)] = true;
            return true;
        case Op::UseMaterial:
            // A block run from a frame starts at depth 0; the blocks it nests count up from there.
            return runMaterial(action.name, 0, problem);
        case Op::PixelMode:
            s.pixelMode = integer(action, 0);
            return true;
        case Op::VertexMode:
            // Only the FIXED vertex mode is followed.
            if (integer(action, 0) != kModeFixed)
                return fail(problem, "a vertex mode other than FIXED");
            return true;
        case Op::BindPixelProgram:
            if (plan_->program(action.name))
                s.program = action.name;
            else
                s.program.reset();  // OpenGL keeps the program it had, Direct3D 9 forgets it
            return true;
        case Op::UnbindPixelProgram:
            s.program.reset();
            return true;
        case Op::PixelConstant: {
            const int index = integer(action, 0);
            if (index < 0 || index >= kLocals)
                return fail(problem, "a constant register the model does not follow");
            // OpenGL sets the bound program's own parameter in PROGRAM mode and nothing in any
            // other; Direct3D 9 sets the one register every shader reads.
            if (s.pixelMode == kModeProgram && s.program && !s.program->empty())
                s.locals[index] = *s.program;
            else
                s.locals[index].reset();
            return true;
        }
        case Op::BindTexture: {
            const int unit = integer(action, 0);
            if (unit < 0 || unit >= kTextureUnits)
                return fail(problem, "a texture unit the model does not follow");
            const TextureDef* texture = plan_->texture(action.name);
            // Binding a render target's texture while drawing into that target is refused; an
            // unknown texture name leaves the unit known and empty.
            if (texture && texture->kind == TextureKind::RenderTarget &&
                texture->renderTarget == s.target)
                return fail(problem, "a render target's texture bound while it is drawn into");
            s.units[unit] = texture ? action.name : std::string();
            return true;
        }
        case Op::UnbindTexture: {
            const int unit = integer(action, 0);
            if (unit < 0 || unit >= kTextureUnits)
                return fail(problem, "a texture unit the model does not follow");
            s.units[unit] = std::string();
            return true;
        }
        case Op::RenderObject:
        case Op::RenderObjectMaterial:
        case Op::RenderSortedObject: {
            const ObjectDef* object = plan_->object(action.name);
            if (object == nullptr)
                return fail(problem, "an object the plan does not define");
            // A sorted draw is allowed only for objects marked sortable.
            if (action.op == Op::RenderSortedObject && !object->sortable)
                return fail(problem, "a sorted draw of an object whose triangles may overlap");
            return draw(*object, action.op == Op::RenderObjectMaterial ? action.second : "", 0,
                        problem);
        }
        case Op::Print: {
            if (!s.target.empty())
                return fail(problem, "a text drawn into a render target");
            // Unless the rules allow it, text needs known culling other than clockwise, a known
            // alpha test with function 0, and a known identity matrix on texture unit 0.
            if (!rules_.hostileText &&
                (!s.culling || *s.culling == kCullCw || !s.alphaTest || (*s.alphaTest)[0] != 0 ||
                 !s.textureMatrix[0] || !s.textureMatrix[0]->isIdentity()))
                return fail(
                    problem,
                    "a text under a culling, alpha test or texture matrix that may hide it");
            pendingTexts_.push_back(textRegion(action));
            s.frustumCulls = false;
            // What the text leaves behind on OpenGL and not on Direct3D 9: its projection, an
            // identity modelview, lighting and blending off, no texture on the fixed units and
            // the fixed pipeline.
            s.projection.reset();
            s.modelview.reset();
            s.lighting.reset();
            s.blend.reset();
            for (int unit = 0; unit < kFixedUnits; ++unit) s.units[unit].reset();
            s.pixelMode.reset();
            return true;
        }
        case Op::DrawBuffer: {
            // An unknown target name selects the window.
            const std::string next = plan_->target(action.name) ? action.name : std::string();
            // OpenGL takes every texture off its unit, in case one stands for the new target.
            for (auto& unit : s.units) unit.reset();
            // The context changes only when the target really does, so redrawing into the same
            // target keeps its state.
            if (next != s.target)
                switchContext();
            s.target = next;
            return true;
        }
        default:
            return applyMatrix(action, problem);
    }
}

bool RenderModel::endFrame(int index, std::string* problem) {
    // A frame must end drawing into the window, with the window cleared since the last present;
    // its pending texts are stored with the frame index and begin anew.
    if (!state_.target.empty())
        return fail(problem, "a frame ends while a render target is drawn into");
    if (!state_.targets[""].cleared)
        return fail(problem, "a frame is dumped before the window was ever cleared");
    frames_.push_back({index, pendingTexts_});
    pendingTexts_.clear();
    // After the present the window's buffers hold nothing either renderer promises (its
    // context keeps what it had).
    TargetState& window = state_.targets[""];
    window.cleared = false;
    window.depth = DepthForm::Clean;
    window.depthObjects.clear();
    return true;
}

Replay replay(const Plan& plan, const Rules& rules) {
    Replay result;
    // Each replay starts from a fresh model. The first refusal records the position of the frame
    // within the plan, the action, the needs left open and a readable reason.
    RenderModel model(plan, rules);
    for (size_t f = 0; f < plan.frames.size(); ++f) {
        const Frame& frame = plan.frames[f];
        for (size_t i = 0; i < frame.actions.size(); ++i) {
            std::string problem;
            if (!model.apply(frame.actions[i], &problem)) {
                result.valid = false;
                result.frame = f;
                result.action = i;
                result.missing = model.lastMissing();
                result.problem = "frame " + std::to_string(frame.index) + ", action " +
                                 std::to_string(i) + " (" + frame.actions[i].text() +
                                 "): " + problem;
                return result;
            }
        }
        std::string problem;
        if (!model.endFrame(frame.index, &problem)) {
            result.valid = false;
            result.frame = f;
            // A failure at the frame's end is reported at the index one past its last action.
            result.action = frame.actions.size();
            result.problem = "frame " + std::to_string(frame.index) + ": " + problem;
            return result;
        }
    }
    result.frames = model.frames();
    return result;
}

}  // namespace differential
