// The compiler behind IVMelund: source text of the three languages read into one small syntax
// tree (ml_front.cpp), lowered to a list of four-component register operations (ml_lower.cpp)
// and printed as ARB programs or pixel shader 2.0 assembly with the formals text (ml_print.cpp,
// ml_material_texts.cpp; compileMaterial, in ml_material.cpp, runs the chain). Nothing here
// touches files or a graphics API, so the fuzz target and the tests drive it with text alone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace melund {

enum class Language { RenderMan, Glsl, Hlsl };
enum class Target { OpenGL, Direct3D };

// The value a formal of one shader instance was given.
struct FormalValue {
    enum Kind { Scalar, Vector, String } kind = Scalar;
    float values[4] = {0, 0, 0, 0};
    std::string text;
    bool isConst = false;
};

// One instance of one shader: its source, the ids the viewer hands back, its formal values.
struct ShaderInstance {
    std::string path;
    std::string source;
    bool readable = true;
    bool vertexKind = false;
    int shaderId = 0;
    int instanceId = 0;
    std::map<std::string, FormalValue> formals;
    bool allConst = false;
};

// Reads a file a shader includes, by its path; false when it cannot be read. The library's
// interface reads files; the tests hand texts of their own.
using FileReader = std::function<bool(const std::string& path, std::string& text)>;

struct CompileOptions {
    Language language = Language::RenderMan;
    Target target = Target::OpenGL;
    int arithmeticLimit = 0;  // 0 or less: no limit of our own beyond the profile's
    int textureLimit = 0;
    int dependencyLimit = 0;
    FileReader readFile;  // none: an #include cannot be read
};

// The texts of one pass.
struct PassTexts {
    std::string pixelProgram;
    std::string vertexProgram;
    std::string formals;
};

struct CompileResult {
    bool ok = false;
    std::string error;  // lines ended by "\n"
    // The first pass's texts, as passes[0] holds them.
    std::string pixelProgram;
    std::string vertexProgram;
    std::string formals;
    std::vector<PassTexts> passes;  // in the order they are drawn
    std::string fx;
    std::map<std::string, std::string> stats;
};

CompileResult compileMaterial(const std::string& material,
                              const std::vector<ShaderInstance>& shaders,
                              const CompileOptions& options);

// ---- Syntax tree (ml_front.cpp) ----

// A value type: 1 to 4 float components, a texture sampler, or (GLSL and HLSL) a square
// matrix of `size` vectors of `size` components.
struct TypeInfo {
    int size = 1;
    bool sampler = false;
    bool matrix = false;
};

struct Expr {
    // Binary op: + - * / as themselves, '<' '>' 'l' (<=) 'g' (>=) 'e' (==) 'n' (!=), '&' (&&),
    // '|' (||), and RenderMan's '.' (dot) and '^' (cross). Select is c ? a : b; Not is !a.
    enum Kind { Number, Name, Call, Negate, Binary, Swizzle, Index, Not, Select } kind = Number;
    int line = 0;
    float number = 0;
    std::string name;   // identifier, function or type name, swizzle letters
    std::string space;  // the space or colour-space string of a typecast ("rgb", "shader")
    char op = 0;        // for Binary, see above
    int height = 1;     // levels of the tree below and including this node
    std::vector<std::unique_ptr<Expr>> args;
};

struct Stmt {
    // Illuminance, Illuminate and Solar keep their arguments in `arguments`; If, While and For
    // their condition in `value`, For its first statement in `init` and its step in `step`.
    enum Kind {
        Declare,
        Assign,
        Return,
        Block,
        If,
        For,
        While,
        Break,
        Continue,
        Evaluate,
        Illuminance,
        Illuminate,
        Solar,
        Switch,
        Discard
    } kind = Assign;
    int line = 0;
    std::vector<Stmt> body;      // Block, the statement of If, For, While and the light loops
    std::vector<Stmt> elseBody;  // If
    std::vector<Stmt> init, step;
    std::vector<std::unique_ptr<Expr>> arguments;
    TypeInfo type;                // Declare
    std::string target;           // the variable declared or assigned
    std::string mask;             // Assign to components: the letters, "" for the whole value
    char op = '=';                // = + - * /
    std::unique_ptr<Expr> value;  // may be null for a Declare without a value
    // While: a do-while, whose body runs once before the condition is first asked. Switch: its
    // value, and in `body` one Block per run of case labels with the labels in `arguments`;
    // such a Block may hold default, and falls through into the next when it ends without
    // break (the break itself is not kept).
    bool bodyFirst = false;
    bool isDefault = false;
    bool fallsThrough = false;
};

// A parameter, uniform, varying or input of main.
struct Param {
    std::string name;
    TypeInfo type;
    std::unique_ptr<Expr> init;
    std::string semantic;  // HLSL input semantic
    int line = 0;
    bool constant = false;  // a GLSL or HLSL global const: its value, never a formal
    // RenderMan output, GLSL and HLSL out and inout: a function's parameter whose last value
    // goes back into the caller's variable; a shader's parameter that its body may assign.
    bool output = false;
};

// A function besides main, inlined where it is called.
struct Function {
    std::string name;
    TypeInfo returnType;
    bool returnsVoid = false;
    std::vector<Param> params;
    std::vector<Stmt> body;
    int line = 0;
};

struct ShaderAst {
    // An imager is a surface of the scene's picture: its Ci starts as the picture's colour.
    enum Kind { Surface, Light, Atmosphere, Imager } kind = Surface;
    std::string name;
    std::vector<Param> uniforms;
    std::vector<Param> inputs;  // GLSL varyings, HLSL parameters of main
    std::vector<Stmt> body;
    TypeInfo returnType;  // HLSL main
    std::vector<Function> functions;
    // Where each line of the preprocessed text came from ("3 of brick.h"), when it includes
    // other files; empty when its lines are the source's own.
    std::vector<std::string> lineNames;
};

// "line N" of a message, or "line N of file" for a line an included file gave.
std::string lineName(const std::vector<std::string>& lineNames, int line);

// Reads one source, preprocessed first; its #include names files beside `path`. False with
// "line N: message" in error.
bool parseShader(const std::string& source, Language language, ShaderAst& out, std::string& error,
                 const std::string& path = std::string(),
                 const FileReader& readFile = FileReader());

}  // namespace melund
