// A generated script of the renderer differential test, held as data: its resource definitions
// and, frame by frame, the actions that "main" runs. Each action is one unit the reducer keeps
// or drops whole (a text is one action with the colour set before it). The script text is
// written from the plan, so a plan cut down by the reducer is always a script again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace differential {

enum class Op : uint8_t {
    // Render states and clears.
    Culling,     // mode
    ZMode,       // function, write
    AlphaTest,   // function, reference
    Blend,       // source, destination
    Lighting,    // on
    ClearColor,  // r, g, b, a
    ClearDepth,  // depth
    Clear,       // colour, depth, stencil
    // Lights and the material.
    BindLight,        // slot; name
    UnbindLight,      // slot
    SetLightPos,      // slot, x, y, z
    SetLightDir,      // slot, x, y, z
    SetLightSpotDir,  // slot, x, y, z
    MaterialAmbient,  // r, g, b, a
    MaterialDiffuse,
    MaterialSpecular,
    MaterialEmission,
    MaterialShininess,  // shininess
    UseMaterial,        // name
    // The fragment pipeline.
    PixelMode,           // mode
    VertexMode,          // mode
    BindPixelProgram,    // name
    UnbindPixelProgram,  //
    PixelConstant,       // index, x, y, z, w
    // Textures.
    BindTexture,    // unit; name
    UnbindTexture,  // unit
    // Matrices: the modelview matrix, then the MATRIX* forms (the matrix constant first).
    Identity,
    Translate,        // x, y, z
    Rotate,           // angle, x, y, z
    Scale,            // x, y, z
    PushMatrix,       //
    PopMatrix,        //
    MultMatrix,       // 16 values
    LoadMatrix,       // 16 values
    Frustum,          // left, right, bottom, top, near, far
    FrustumFov,       // fov x, fov y, near, far
    Ortho,            // left, right, bottom, top, near, far
    RasOnly,          //
    MatrixIdentity,   // matrix
    MatrixTranslate,  // matrix, x, y, z
    MatrixRotate,     // matrix, angle, x, y, z
    MatrixScale,      // matrix, x, y, z
    MatrixLoad,       // matrix, 16 values
    MatrixMultiply,   // matrix, 16 values
    MatrixFrustum,    // matrix, left, right, bottom, top, near, far
    MatrixOrtho,      // matrix, left, right, bottom, top, near, far
    MatrixLookAt,     // matrix, eye, centre, up
    // Drawing.
    RenderObject,          // name
    RenderObjectMaterial,  // name; material
    RenderSortedObject,    // name
    Print,                 // x, y, r, g, b; text
    DrawBuffer,            // name ("" the window, a render target, or a name no target has)
};

// The script's name of the op's command, as the command table spells it.
const char* opName(Op op);

// A number as the script language reads it: no exponent, at most four decimals.
std::string scriptNumber(double value);

struct Action {
    Op op = Op::Identity;
    std::vector<double> numbers;  // the number parameters, in statement order
    std::string name;             // the resource a command names (or the text of Print)
    std::string second;           // RENDEROBJECTMATERIAL's material
    // Given before WINDOW (the program commands at the start of the first frame): the renderer
    // runs it once the window is open, as it would right after it.
    bool beforeWindow = false;

    // The statements this action writes, one per line, without indentation.
    std::string text() const;
};

Action makeAction(Op op, std::vector<double> numbers = {}, std::string name = {});

// RENDEROBJECT, RENDEROBJECTMATERIAL and RENDERSORTEDOBJECT.
bool drawsObject(const Action& action);
// Those and USEMATERIAL, whose block may draw: what runs material blocks.
bool runsBlocks(const Action& action);

// Script constants the generator and the model compare against, as the constant table numbers
// them.
constexpr int kModeFixed = 2;
constexpr int kModeProgram = 5;
constexpr int kCullCw = 15;
constexpr int kCullCcw = 16;
constexpr int kCompareNever = 23;
constexpr int kCompareAlways = 30;
constexpr int kLightOmni = 79;
constexpr int kLightDirectional = 80;
constexpr int kLightSpot = 81;

// Matrix constants of the MATRIX* forms, as the constant table numbers them.
constexpr int kMatrixModelview = 92;
constexpr int kMatrixProjection = 93;
constexpr int kMatrixTexture0 = 126;  // TEXTURE0 .. TEXTURE7 follow

enum class TextureKind : uint8_t { Flat, Cube, Volume, RenderTarget };

struct ObjectDef {
    std::string name;
    std::vector<std::string> body;  // the OBJECT block's statements
    std::vector<double> positions;  // x, y, z of every vertex, for the model's depth check
    bool normals = false;
    int texcoordSize[8] = {};            // components of each texture coordinate set, 0 for none
    bool sortable = false;               // TRIANGLES groups only, no two triangles overlapping
    std::vector<std::string> materials;  // the MATERIAL names of its material switches
};

struct TextureDef {
    std::string name;
    TextureKind kind = TextureKind::Flat;
    bool uniform = false;           // every texel of every level the same colour
    std::vector<std::string> body;  // the TEXTURE block's statements
    std::string renderTarget;       // for a texture that stands for a render target
};

struct LightDef {
    std::string name;
    int type = kLightOmni;
    std::vector<std::string> body;
};

struct Sampler {
    int unit = 0;
    TextureKind kind = TextureKind::Flat;  // Flat (2D) is also what a render target samples as
};

// How a program block gives its text: PIXELPROGRAMTEXT, nothing at all, or PIXELPROGRAMFROMFILE
// of a file that is not there.
enum class ProgramSource : uint8_t { Text, NoText, MissingFile };

struct ProgramDef {
    std::string name;
    std::string text;  // the ARB fragment program, with real line feeds
    ProgramSource source = ProgramSource::Text;
    // False for a block that no renderer can run (no text, an empty or misspelt one): bound, it
    // draws fixed function on both, whatever was bound before it.
    bool runs = true;
    std::vector<int> texcoordSets;
    std::vector<Sampler> samplers;
    std::vector<int> locals;
};

struct MaterialDef {
    std::string name;
    std::vector<Action> body;  // run wherever the material is used
};

struct RenderTargetDef {
    std::string name;
    int width = 256, height = 256;
};

struct Frame {
    int index = 0;  // in the script as generated: the dump is named after it
    std::vector<Action> actions;
};

struct Plan {
    uint64_t seed = 0;
    int script = 0;
    std::vector<ObjectDef> objects;
    std::vector<TextureDef> textures;
    std::vector<LightDef> lights;
    std::vector<ProgramDef> programs;
    std::vector<MaterialDef> materials;
    std::vector<RenderTargetDef> targets;
    std::vector<Frame> frames;

    const ObjectDef* object(const std::string& name) const;
    const TextureDef* texture(const std::string& name) const;
    const LightDef* light(const std::string& name) const;
    const ProgramDef* program(const std::string& name) const;
    const MaterialDef* material(const std::string& name) const;
    const RenderTargetDef* target(const std::string& name) const;
};

// The file name of a frame's dump.
std::string dumpName(const Frame& frame);

// The whole script: the definitions, then "main", which opens a 640 x 480 window, creates the
// render targets and runs the frames, each ending with its dump and PRESENT, and then CLOSE.
std::string scriptText(const Plan& plan);

// The object as its block reads: its positions, normals, texture coordinate sets and material
// switches taken from the statements (used when the reducer takes lines out of a block).
ObjectDef objectFromBody(const ObjectDef& original, const std::vector<std::string>& body);

// The plan without the definitions that no action, material or texture names any more.
Plan withoutUnusedDefinitions(const Plan& plan);

// The number of actions over every frame.
size_t actionCount(const Plan& plan);

}  // namespace differential
