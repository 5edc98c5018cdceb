/*
 * Turns a Plan, made of its definitions and its frames of actions, into script text, and trims a
 * plan to the definitions its frames reach. Each Action names an Op whose script word is looked up
 * in kOps by the enum's value. Action::text writes an action's numbers, using constant names where
 * the generator's values have them. scriptText writes the definition blocks, then main: first the
 * before-window actions of every frame, then WINDOW and the render targets, then each frame's
 * actions ending in a dump and PRESENT. withoutUnusedDefinitions follows names from the frames
 * through objects and materials and keeps only the definitions it reaches.
 */
#include "tests/differential/plan.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace differential {
namespace {

// Pairs an Op with the word the script uses for it.
struct OpRow {
    Op op;
    const char* name;
};

// ORDER Op: one row per op, in the enum's order (checked below).
constexpr OpRow kOps[] = {
    {Op::Culling, "CULLING"},
    {Op::ZMode, "ZMODE"},
    {Op::AlphaTest, "ALPHATEST"},
    {Op::Blend, "BLEND"},
    {Op::Lighting, "LIGHTING"},
    {Op::ClearColor, "CLEARCOLOR"},
    {Op::ClearDepth, "CLEARDEPTH"},
    {Op::Clear, "CLEAR"},
    {Op::BindLight, "BINDLIGHT"},
    {Op::UnbindLight, "UNBINDLIGHT"},
    {Op::SetLightPos, "SETLIGHTPOS"},
    {Op::SetLightDir, "SETLIGHTDIR"},
    {Op::SetLightSpotDir, "SETLIGHTSPOTDIR"},
    {Op::MaterialAmbient, "MATERIALAMBIENT"},
    {Op::MaterialDiffuse, "MATERIALDIFFUSE"},
    {Op::MaterialSpecular, "MATERIALSPECULAR"},
    {Op::MaterialEmission, "MATERIALEMISSION"},
    {Op::MaterialShininess, "MATERIALSHININESS"},
    {Op::UseMaterial, "USEMATERIAL"},
    {Op::PixelMode, "PIXELMODE"},
    {Op::VertexMode, "VERTEXMODE"},
    {Op::BindPixelProgram, "BINDPIXELPROGRAM"},
    {Op::UnbindPixelProgram, "UNBINDPIXELPROGRAM"},
    {Op::PixelConstant, "PIXELCONSTANT"},
    {Op::BindTexture, "BINDTEXTURE"},
    {Op::UnbindTexture, "UNBINDTEXTURE"},
    {Op::Identity, "IDENTITY"},
    {Op::Translate, "TRANSLATE"},
    {Op::Rotate, "ROTATE"},
    {Op::Scale, "SCALE"},
    {Op::PushMatrix, "PUSHMATRIX"},
    {Op::PopMatrix, "POPMATRIX"},
    {Op::MultMatrix, "MULTMATRIX"},
    {Op::LoadMatrix, "LOADMATRIX"},
    {Op::Frustum, "FRUSTUM"},
    {Op::FrustumFov, "FRUSTUMFOV"},
    {Op::Ortho, "ORTHO"},
    {Op::RasOnly, "RASONLY"},
    {Op::MatrixIdentity, "MATRIXIDENTITY"},
    {Op::MatrixTranslate, "MATRIXTRANSLATE"},
    {Op::MatrixRotate, "MATRIXROTATE"},
    {Op::MatrixScale, "MATRIXSCALE"},
    {Op::MatrixLoad, "MATRIXLOAD"},
    {Op::MatrixMultiply, "MATRIXMULTIPLY"},
    {Op::MatrixFrustum, "MATRIXFRUSTUM"},
    {Op::MatrixOrtho, "MATRIXORTHO"},
    {Op::MatrixLookAt, "MATRIXLOOKAT"},
    {Op::RenderObject, "RENDEROBJECT"},
    {Op::RenderObjectMaterial, "RENDEROBJECTMATERIAL"},
    {Op::RenderSortedObject, "RENDERSORTEDOBJECT"},
    {Op::Print, "PRINTXY"},
    {Op::DrawBuffer, "DRAWBUFFER"},
};

// opName indexes this table by the Op's value, so a row out of place would give one op another
// op's word; these checks fail the build instead.
constexpr bool opsInOrder() {
    for (size_t i = 0; i < sizeof kOps / sizeof kOps[0]; ++i)
        if (size_t(kOps[i].op) != i)
            return false;
    return true;
}
static_assert(opsInOrder(), "kOps must list every Op in the enum's order");
static_assert(sizeof kOps / sizeof kOps[0] == size_t(Op::DrawBuffer) + 1, "an Op has no row");

// Prints four decimals, then drops trailing zeros and a trailing point: 1.5 prints as 1.5000 and
// trims to 1.5, and 2 trims to 2. Values closer to zero than half the last digit print as 0,
// because -0.00001 would otherwise print as -0.0000 and trim to -0.
std::string number(double value) {
    if (std::fabs(value) < 0.00005)
        return "0";
    char text[64];
    snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// The constant names of the values the generator uses, where a name reads better.
std::string compareName(int value) {
    static const char* const names[] = {"NEVER",   "LESS",     "EQUAL",  "LEQUAL",
                                        "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"};
    // Only 23 to 30 have names, in the order of the table; any other value is written as its
    // number.
    if (value >= 23 && value <= 30)
        return names[value - 23];
    return std::to_string(value);
}

std::string blendName(int value) {
    switch (value) {
        case 0:
            return "ZERO";
        case 1:
            return "ONE";
        case 82:
            return "SRC_COLOR";
        case 83:
            return "INV_SRC_COLOR";
        case 84:
            return "DST_COLOR";
        case 85:
            return "INV_DST_COLOR";
        case 86:
            return "SRC_ALPHA";
        case 87:
            return "INV_SRC_ALPHA";
        case 88:
            return "DST_ALPHA";
        case 89:
            return "INV_DST_ALPHA";
        default:
            return std::to_string(value);
    }
}

// kMatrixModelview and kMatrixProjection are checked first, then 94 as TEXTURE, then the eight
// values from kMatrixTexture0 as TEXTURE0 to TEXTURE7; anything else prints as a number.
std::string matrixName(int value) {
    if (value == kMatrixModelview)
        return "MODELVIEW";
    if (value == kMatrixProjection)
        return "PROJECTION";
    if (value == 94)
        return "TEXTURE";
    if (value >= kMatrixTexture0 && value < kMatrixTexture0 + 8)
        return "TEXTURE" + std::to_string(value - kMatrixTexture0);
    return std::to_string(value);
}

std::string modeName(int value) {
    switch (value) {
        case 2:
            return "FIXED";
        case 3:
            return "COMBINER";
        case 5:
            return "PROGRAM";
        case 6:
            return "PROGRAMNV";
        default:
            return std::to_string(value);
    }
}

std::string cullName(int value) {
    if (value == 15)
        return "CW";
    if (value == 16)
        return "CCW";
    return std::to_string(value);
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The numbers from `from` on, joined by ", ".
std::string numbers(const std::vector<double>& values, size_t from = 0) {
    // Gives "" when `from` is at or past the end of the list.
    std::string text;
    for (size_t i = from; i < values.size(); ++i)
        text += (text.empty() ? "" : ", ") + number(values[i]);
    return text;
}

// The caller joins the parameters; every command written this way ends in a semicolon.
std::string call(const char* name, const std::string& parameters) {
    return std::string(name) + "(" + parameters + ");";
}

// Rounds to the nearest integer and gives 0 for an index past the end, so a short list of numbers
// reads as zero rather than out of range.
int integer(const std::vector<double>& values, size_t index) {
    return index < values.size() ? int(std::lround(values[index])) : 0;
}

}  // namespace

// Lets other files write numbers in the same form as Action::text.
std::string scriptNumber(double value) {
    return number(value);
}

Action makeAction(Op op, std::vector<double> numbers, std::string name) {
    Action action;
    action.op = op;
    action.numbers = std::move(numbers);
    action.name = std::move(name);
    return action;
}

// Covers the three draw ops; runsBlocks also counts UseMaterial.
bool drawsObject(const Action& action) {
    return action.op == Op::RenderObject || action.op == Op::RenderObjectMaterial ||
           action.op == Op::RenderSortedObject;
}

bool runsBlocks(const Action& action) {
    return drawsObject(action) || action.op == Op::UseMaterial;
}

// Kept in step with the enum by the static_asserts above.
const char* opName(Op op) {
    return kOps[size_t(op)].name;
}

std::string Action::text() const {
    const char* name = opName(op);
    switch (op) {
        case Op::Culling:
            return call(name, cullName(integer(numbers, 0)));
        case Op::ZMode:
        case Op::AlphaTest:
            // The comparison comes from numbers[0] and is written by name; numbers[1] onward are
            // written as plain numbers.
            return call(
                name, compareName(integer(numbers, 0)) + ", " + differential::numbers(numbers, 1));
        case Op::Blend:
            return call(name,
                        blendName(integer(numbers, 0)) + ", " + blendName(integer(numbers, 1)));
        case Op::BindLight:
        case Op::BindTexture:
            // Every number comes before the quoted name.
            return call(name, differential::numbers(numbers) + ", " + quoted(this->name));
        case Op::UseMaterial:
        case Op::BindPixelProgram:
        case Op::RenderObject:
        case Op::RenderSortedObject:
            return call(name, quoted(this->name));
        case Op::RenderObjectMaterial:
            return call(name, quoted(this->name) + ", " + quoted(second));
        case Op::DrawBuffer:
            // The second argument is always BACK.
            return call(name, quoted(this->name) + ", BACK");
        case Op::PixelMode:
        case Op::VertexMode:
            return call(name, modeName(integer(numbers, 0)));
        case Op::Print: {
            // numbers holds x, y and then the colour, so a Print needs at least two. The colour
            // gets a COLOR3F line of its own before PRINTXY, which makes a Print two lines of
            // text; indented writes them one at a time.
            std::vector<double> colour(numbers.begin() + 2, numbers.end());
            return call("COLOR3F", differential::numbers(colour)) + "\n" +
                   call(name, std::to_string(integer(numbers, 0)) + ", " +
                                  std::to_string(integer(numbers, 1)) + ", " + quoted(this->name));
        }
        case Op::MatrixIdentity:
        case Op::MatrixTranslate:
        case Op::MatrixRotate:
        case Op::MatrixScale:
        case Op::MatrixLoad:
        case Op::MatrixMultiply:
        case Op::MatrixFrustum:
        case Op::MatrixOrtho:
        case Op::MatrixLookAt: {
            // numbers[0] picks the matrix by name and the rest follow it; a call with only the
            // matrix gets no trailing comma.
            const std::string rest = differential::numbers(numbers, 1);
            return call(name, matrixName(integer(numbers, 0)) + (rest.empty() ? "" : ", " + rest));
        }
        default:
            return call(name, differential::numbers(numbers));
    }
}

namespace {

template <class Def>
const Def* findByName(const std::vector<Def>& list, const std::string& name) {
    for (const Def& def : list)
        if (def.name == name)
            return &def;
    return nullptr;
}

// Writes the head and an opening brace, each body line indented by four blanks, then a closing
// brace; an empty body gives an empty block.
void block(std::string& out, const std::string& head, const std::vector<std::string>& body) {
    out += head + " {\n";
    for (const std::string& line : body) out += "    " + line + "\n";
    out += "}\n";
}

// Each line of a possibly multi-line text, indented.
void indented(std::string& out, const std::string& text, const char* indent) {
    // Empty lines, including the one after a final line feed, are skipped; the <= lets a last line
    // without a line feed still be written.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out += indent + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
}

// A program text as a script string: line feeds as \n, nothing else needs escaping.
std::string programLiteral(const std::string& text) {
    std::string literal = "\"";
    for (char c : text) literal += c == '\n' ? std::string("\\n") : std::string(1, c);
    return literal + "\"";
}

}  // namespace

// Each lookup is a linear search that returns the first definition of that name, or null.
const ObjectDef* Plan::object(const std::string& name) const {
    return findByName(objects, name);
}
const TextureDef* Plan::texture(const std::string& name) const {
    return findByName(textures, name);
}
const LightDef* Plan::light(const std::string& name) const {
    return findByName(lights, name);
}
const ProgramDef* Plan::program(const std::string& name) const {
    return findByName(programs, name);
}
const MaterialDef* Plan::material(const std::string& name) const {
    return findByName(materials, name);
}
const RenderTargetDef* Plan::target(const std::string& name) const {
    return findByName(targets, name);
}

std::string dumpName(const Frame& frame) {
    return "f" + std::to_string(frame.index) + ".tga";
}

std::string scriptText(const Plan& plan) {
    std::string out = "// The renderer differential test's script " + std::to_string(plan.script) +
                      " of seed " + std::to_string(plan.seed) + ".\n";
    // The loops of textures that upload their own levels count with these.
    out += "INT dl_level;\nINT dl_x;\nINT dl_y;\n";
    // Every definition block comes before main, kind by kind, each kind in the plan's order.
    for (const ObjectDef& object : plan.objects)
        block(out, "OBJECT(" + quoted(object.name) + ")", object.body);
    for (const TextureDef& texture : plan.textures)
        block(out, "TEXTURE(" + quoted(texture.name) + ")", texture.body);
    for (const LightDef& light : plan.lights)
        block(out, "LIGHT(" + quoted(light.name) + ")", light.body);
    for (const ProgramDef& program : plan.programs) {
        std::vector<std::string> body;
        // The body is a text literal, a PIXELPROGRAMFROMFILE naming the program's name plus
        // _absent.txt, or empty for any other source.
        if (program.source == ProgramSource::Text)
            body.push_back("PIXELPROGRAMTEXT(" + programLiteral(program.text) + ");");
        else if (program.source == ProgramSource::MissingFile)
            body.push_back("PIXELPROGRAMFROMFILE(" + quoted(program.name + "_absent.txt") + ");");
        block(out, "PIXELPROGRAM(" + quoted(program.name) + ")", body);
    }
    for (const MaterialDef& material : plan.materials) {
        std::vector<std::string> body;
        for (const Action& action : material.body) body.push_back(action.text());
        block(out, "MATERIAL(" + quoted(material.name) + ")", body);
    }
    out += "FUNCTION(\"main\") {\n    COLORDEPTH(32);\n    ZBUFFERDEPTH(24);\n";
    // Actions marked beforeWindow are taken from every frame, in frame order, and written ahead of
    // WINDOW; the frame loop below then skips them.
    for (const Frame& frame : plan.frames)
        for (const Action& action : frame.actions)
            if (action.beforeWindow)
                indented(out, action.text(), "    ");
    out += "    WINDOW(640, 480);\n";
    // Render targets are created after WINDOW and before the first frame, all with the same colour
    // and depth sizes and TEXTURE_2D.
    for (const RenderTargetDef& target : plan.targets)
        out += "    CREATERENDERTARGET(" + quoted(target.name) + ", " +
               std::to_string(target.width) + ", " + std::to_string(target.height) +
               ", 32, 24, 0, TEXTURE_2D);\n";
    for (const Frame& frame : plan.frames) {
        out += "    // frame " + std::to_string(frame.index) + "\n";
        for (const Action& action : frame.actions)
            if (!action.beforeWindow)
                indented(out, action.text(), "    ");
        // Each frame ends by dumping to f<index>.tga and then presenting.
        out += "    DUMPIMAGE(" + quoted(dumpName(frame)) + ");\n    PRESENT();\n";
    }
    out += "    CLOSE();\n}\n";
    return out;
}

// Recomputes an object's derived facts from a new body. Each VERTEX3F line adds a position, any
// NORMAL3F line sets normals, and the last TEXCOORD line for a set from 0 to 7 fixes that set's
// size. Each USEMATERIAL line adds a material name of up to 255 characters. Lines of other forms
// are ignored, and sets outside 0 to 7 are skipped.
ObjectDef objectFromBody(const ObjectDef& original, const std::vector<std::string>& body) {
    ObjectDef object;
    object.name = original.name;
    object.sortable = original.sortable;
    object.body = body;
    for (const std::string& line : body) {
        double x = 0, y = 0, z = 0;
        int set = 0;
        char material[256] = {};
        if (sscanf(line.c_str(), "VERTEX3F(%lf, %lf, %lf)", &x, &y, &z) == 3)
            object.positions.insert(object.positions.end(), {x, y, z});
        else if (line.rfind("NORMAL3F(", 0) == 0)
            object.normals = true;
        else if (sscanf(line.c_str(), "TEXCOORD2F(%d,", &set) == 1 && set >= 0 && set < 8)
            object.texcoordSize[set] = 2;
        else if (sscanf(line.c_str(), "TEXCOORD3F(%d,", &set) == 1 && set >= 0 && set < 8)
            object.texcoordSize[set] = 3;
        else if (sscanf(line.c_str(), "TEXCOORD4F(%d,", &set) == 1 && set >= 0 && set < 8)
            object.texcoordSize[set] = 4;
        else if (sscanf(line.c_str(), "USEMATERIAL(\"%255[^\"]\")", material) == 1)
            object.materials.push_back(material);
    }
    return object;
}

namespace {

void nameUse(const Action& action, const Plan& plan, std::set<std::string>& used,
             std::set<std::string>& seenMaterials);

void materialUse(const std::string& name, const Plan& plan, std::set<std::string>& used,
                 std::set<std::string>& seenMaterials) {
    used.insert(name);
    // seenMaterials ends the walk at a material already visited, so materials that use each other
    // do not recurse without end; the name is still marked used each time.
    if (!seenMaterials.insert(name).second)
        return;
    if (const MaterialDef* material = plan.material(name))
        for (const Action& inner : material->body) nameUse(inner, plan, used, seenMaterials);
}

void objectUse(const std::string& name, const Plan& plan, std::set<std::string>& used,
               std::set<std::string>& seenMaterials) {
    // The materials listed in the object's definition are walked too; a name with no definition is
    // still marked used.
    used.insert(name);
    if (const ObjectDef* object = plan.object(name))
        for (const std::string& material : object->materials)
            materialUse(material, plan, used, seenMaterials);
}

void nameUse(const Action& action, const Plan& plan, std::set<std::string>& used,
             std::set<std::string>& seenMaterials) {
    switch (action.op) {
        case Op::RenderObject:
        case Op::RenderSortedObject:
            objectUse(action.name, plan, used, seenMaterials);
            break;
        case Op::RenderObjectMaterial:
            objectUse(action.name, plan, used, seenMaterials);
            // The second name is only marked used; its definition's body is not walked.
            used.insert(action.second);
            break;
        case Op::UseMaterial:
            materialUse(action.name, plan, used, seenMaterials);
            break;
        case Op::BindTexture:
            used.insert(action.name);
            // A texture made from a render target keeps that target as well.
            if (const TextureDef* texture = plan.texture(action.name))
                if (!texture->renderTarget.empty())
                    used.insert(texture->renderTarget);
            break;
        case Op::BindLight:
        case Op::BindPixelProgram:
        case Op::DrawBuffer:
            used.insert(action.name);
            break;
        default:
            break;
    }
}

template <class Def>
std::vector<Def> kept(const std::vector<Def>& list, const std::set<std::string>& used) {
    std::vector<Def> result;
    for (const Def& def : list)
        if (used.count(def.name))
            result.push_back(def);
    return result;
}

}  // namespace

// All kinds share one set of used names, so a name used as one kind also keeps any definition of
// another kind with the same name. The frames and every other field of the plan are copied
// unchanged.
Plan withoutUnusedDefinitions(const Plan& plan) {
    std::set<std::string> used, seenMaterials;
    for (const Frame& frame : plan.frames)
        for (const Action& action : frame.actions) nameUse(action, plan, used, seenMaterials);
    Plan result = plan;
    result.objects = kept(plan.objects, used);
    result.textures = kept(plan.textures, used);
    result.lights = kept(plan.lights, used);
    result.programs = kept(plan.programs, used);
    result.materials = kept(plan.materials, used);
    result.targets = kept(plan.targets, used);
    return result;
}

// A Print counts as one action, although its text is two lines.
size_t actionCount(const Plan& plan) {
    size_t count = 0;
    for (const Frame& frame : plan.frames) count += frame.actions.size();
    return count;
}

}  // namespace differential
