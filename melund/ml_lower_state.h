// The lowering's shared state: the value that every part of the lowering passes around, and the
// one class whose methods the parts define (ml_lower.cpp: the entry, the declarations of
// uniforms and inputs and the final colour; ml_lower_value.cpp, ml_lower_expr.cpp,
// ml_lower_builtin.cpp, ml_lower_call.cpp, ml_lower_stmt.cpp, ml_lower_light.cpp). Only the
// lowering includes it; the rest of the compiler calls lowerShader (ml_lower.h).
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "melund/ml_compiler.h"
#include "melund/ml_ir.h"

namespace melund {
namespace lowering {

constexpr size_t kMaxInstructions = 16384;
constexpr size_t kMaxConstants = 4096;

struct Value {
    bool literal = false;
    float lit[4] = {0, 0, 0, 0};
    Operand op;
    int size = 1;
    int depth = 0;  // texture dependency levels behind the value
    bool sampler = false;
    int samplerIndex = -1;
    int channel = 0;  // RenderMan's texture(name[1]): the channel the read starts at
    bool valid = false;
    bool boolean = false;  // 0 or 1, as a comparison gives
    // A comparison's own test: the value is 1 where `test` is at least 0 when `whenNonNegative`,
    // else where it is below 0, so a select on it needs no 0 or 1 of its own.
    bool tested = false;
    bool whenNonNegative = true;
    Operand test;
    // A GLSL or HLSL matrix: `size` vectors of `size` components in `parts`, each what the
    // matrix indexed by its place gives (a GLSL column, an HLSL row); `op` is unused.
    bool matrix = false;
    std::vector<Value> parts;
};

bool sameValue(const Value& a, const Value& b);

// Why a texture set past the first is refused: the Direct3D vertex programs the viewer writes
// read the object's coordinate sets 1 to 4 as the neighbour and tangent values of other
// interpolants and hand none of them on as they are, and both targets must draw alike.
constexpr const char* kOnlyFirstTextureSet =
    "the vertex programs hand on the object's texture coordinate set 0 only";

constexpr int kMaxIterations = 256;
constexpr int kMaxInlineDepth = 16;
constexpr float kPi = 3.14159265358979f;

class Lowering {
public:
    Lowering(const ShaderInstance& instance, Language language, Program& out)
        : instance_(&instance), language_(language), program_(out) {}

    void addLight(const ShaderAst& ast, const ShaderInstance& instance);
    bool run(const ShaderAst& ast);

    const std::string& error() const { return error_; }

private:
    const ShaderInstance* instance_;
    // A light shader of the material, run once where the surface first asks for its light.
    struct Light {
        const ShaderAst* ast = nullptr;
        const ShaderInstance* instance = nullptr;
        bool done = false;
        bool ambient = true;  // neither illuminate nor solar
        Value towards;        // L as the surface sees it: from the point to the light
        Value unit;           // towards, normalised once for all the lighting functions
        Value colour;         // Cl
    };
    std::vector<Light> lights_;
    // While a light runs: the light, whose illuminate or solar statement may be met.
    Light* running_ = nullptr;
    Language language_;
    Program& program_;
    std::map<std::string, Value> variables_;
    // Parameters and interpolants once read: they keep their registers whatever branch or
    // scope first read them.
    std::map<std::string, Value> cache_;
    // Each open scope: the names it declared with what they hid.
    struct Hidden {
        bool existed = false;
        Value value;
    };
    std::vector<std::map<std::string, Hidden>> scopes_;
    std::map<std::string, const Function*> functions_;
    std::set<std::string> calling_;
    // What stops the statements of a block: break, continue, return.
    bool breaking_ = false, continuing_ = false, returning_ = false;
    int loops_ = 0;
    int dynamicIfs_ = 0;
    // Below 0 where the pixel is discarded (discard, clip), merged over the ifs like a
    // variable; a literal 0 or more discards nothing.
    Value discarded_;
    int functionDepth_ = 0;
    Value functionResult_;
    std::map<std::string, const Param*> uniforms_;  // declared, not yet given a register
    // Parameters whose defaults are being evaluated: a default that reads one of them again
    // (itself, or through others) would recurse for ever.
    std::set<std::string> defaultsInProgress_;
    bool failed_ = false;
    bool returned_ = false;
    Value result_;
    std::string error_;
    const ShaderAst* ast_ = nullptr;

    // What emit computed, by operation and sources, and the one instruction that wrote each of
    // its temporaries. The same arithmetic written twice (a light's L . L and length(L), or
    // to - from in two places) is done once: a temporary that emit gives is written by that
    // instruction only, and no other temporary changes once made, so equal sources give equal
    // values anywhere later.
    std::map<std::string, int> computed_;
    std::map<int, Instr> producer_;

    // Interpolants named by the language: declared inputs resolve when first read.
    std::map<std::string, std::pair<std::string, int>> inputs_;

    // sin or cos of a value, per component. One angle often has both taken, or one taken
    // twice (a light's cone and its falloff), and each costs a dozen instructions on pixel
    // shader 2.0, so each is computed once; a temporary's value never changes once written.
    std::map<std::string, Value> trigDone_;

    int switchLoops_ = -1;   // the loop depth at the innermost switch, whose break ends a case
    int noiseSampler_ = -1;  // the unit of the noise volume, once a noise built-in reads it
    // The size the value being lowered is wanted in (a cast's, or the variable's it is stored
    // in), which picks the noise built-ins' one value or three, as RenderMan's types do.
    int wantedSize_ = 1;

    // ---- ml_lower.cpp: the entry, the uniforms and inputs, the final colour ----
    bool declareUniforms(const ShaderAst& ast);
    void declareOutputs(const ShaderAst& ast);
    void startImager();

    // A parameter's default or a const's value; false with the message when it fails, as when
    // it reads itself, directly or through others, which would recurse for ever.
    bool initialValue(const Param& param, const char* what, Value& init);

    // A uniform becomes a value the first time the body reads it, so parameters the shader never
    // reads take no register.
    bool uniformValue(const std::string& name, int line, Value& out);
    void samplerUniform(const std::string& name, const Param& param, const FormalValue* given,
                        int line, Value& out);
    bool uniformNumbers(const std::string& name, const Param& param, const FormalValue* given,
                        int line, float (&values)[4]);

    // The interpolant a name stands for; false when it stands for none.
    bool interpolantValue(const std::string& interpolant, int size, Value& out);
    bool declareInputs(const ShaderAst& ast);

    // The colour that leaves the program.
    void finish(const ShaderAst& ast);

    // ---- ml_lower_value.cpp: operands, literals, swizzles, emit ----
    void fail(int line, const std::string& message);
    static std::string typeName(int size);
    std::string formalName(const std::string& name) const;
    int newTemp() { return program_.temporaries++; }
    Value tempValue(int temp, int size, int depth);
    Value literalValue(const float* values, int size);
    Value scalarLiteral(float number) { return literalValue(&number, 1); }

    // The operand of a value, putting a literal into the constant list (each value once).
    Operand operandOf(const Value& value);

    // The operand with every component reading component k of the value.
    Operand replicate(const Value& value, int k);

    // The operand of a value used where `size` components are wanted: a float spreads to all.
    bool fit(const Value& value, int size, int line, Operand& out, const char* what);
    static std::string operandKey(const Operand& operand, unsigned read);

    // Only the components of the value's size are written, so no instruction reads a
    // component that nothing wrote (pixel shader 2.0 refuses that).
    Value emit(Op op, int size, std::initializer_list<Operand> sources, int depth,
               unsigned mask = 0);
    void emitInto(int temp, unsigned mask, Op op, std::initializer_list<Operand> sources);

    // Letters of one set (xyzw, rgba or stpq) to component numbers; false for anything else.
    static bool swizzleLetters(const std::string& letters, int* components);
    Value swizzled(const Value& value, int x, int y, int z);

    // Component k of a value as a float.
    Value component(const Value& value, int k);
    Value sized(const Value& given, int size, int line, bool matrix = false);

    // ---- ml_lower_expr.cpp: expressions and operators ----
    Value expression(const Expr& expr);
    Value name(const Expr& expr);
    Value index(const Expr& expr);
    Value swizzle(const Expr& expr);
    static float apply(char op, float a, float b);
    Value binaryValues(char op, const Value& left, const Value& right, int line);
    Value truncated(const Value& x, int line);
    Value quotient(const Value& left, const Value& right, const Operand& a, int size, int depth,
                   int line);

    // The factors of the product an operand reads, swizzled as the operand reads it.
    bool factorsOf(const Operand& operand, unsigned read, Operand& x, Operand& y) const;

    // A vector that is its own normalisation: v times the inverse root of v . v.
    bool isUnit(const Value& value) const;
    bool stringText(const Expr& expr, std::string& text);
    Value binary(const Expr& expr);
    Value cross(const Value& a, const Value& b, int line);
    bool constructorSize(const std::string& word, int& size) const;
    Value construct(const Expr& expr, int size, const std::vector<Value>& args);
    bool argCount(const Expr& expr, size_t low, size_t high);

    // The dot product of two values of one size into component x of a new temporary.
    Value dotValues(const Value& a, const Value& b, int line);
    Value lengthOf(const Value& v, int line);

    // A typecast: a float spreads, a float of a colour or vector is its first component.
    Value cast(const Value& value, int size, const Expr& expr);

    // An operation of one source, folded when the value is known when compiling.
    Value unary(Op op, const Value& x);

    // a OP b for the comparisons and logical operators, as 0 or 1.
    Value compare(char op, const Value& a, const Value& b, int line);

    // ---- ml_lower_matrix.cpp: the matrices of GLSL and HLSL ----
    std::string matrixName(int size) const;
    Value matrixOf(const std::vector<Value>& parts);
    bool matrixSize(const std::string& word, int& size) const;
    Value matrixConstruct(const Expr& expr, int size, const std::vector<Value>& args);
    // Element by element, a float or another matrix of the size on the other side.
    Value matrixEach(char op, const Value& left, const Value& right, int line);
    // The sum of coefficient k times vector k: a GLSL matrix times a vector, HLSL's mul of a
    // vector and a matrix.
    Value combination(const Value& coefficients, const std::vector<Value>& vectors, int line);
    // The dot product of v with each vector: a GLSL vector times a matrix, HLSL's mul of a
    // matrix and a vector.
    Value dotsWith(const std::vector<Value>& vectors, const Value& v, int line);
    // The matrix whose part k is the combination of the vectors' parts with the coefficients'
    // part k: GLSL's M * N as (N, M), HLSL's mul(A, B) as (A, B).
    Value eachCombination(const Value& coefficients, const Value& vectors, int line);
    // An arithmetic operator with a matrix on either side.
    Value matrixArithmetic(char op, const Value& left, const Value& right, int line);
    Value mul(const Expr& expr, const std::vector<Value>& args);

    // ---- ml_lower_builtin.cpp: built-in functions ----
    bool knownSpace(const Expr& expr);

    // A colour given as hue, saturation and value or lightness (the hue in turns, red at 0)
    // in rgb: the hue's distance from each primary's place picks how much of it there is.
    Value fromColourSpace(const std::string& space, const Value& c, int line);
    static bool oneOf(const std::string& word, std::initializer_list<const char*> names);
    Value trig(Op op, const Value& x);

    // The standard functions that expand into arithmetic. False for a name that is none.
    bool builtIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    // The steps of builtIn, each false for a name that is not its own.
    bool angleBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    bool vectorBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    bool stepBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    bool roundingBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    bool powerBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out);
    Value floorOf(const Value& x, int line);
    Value whereNonNegative(const Value& test, const Value& yes, const Value& no, int line);
    Value arcCosine(const Value& x, bool sine, int line);
    // atan of y, or of y / x in its quadrant when x is valid.
    Value arcTangent(const Value& y, const Value& x, int line);
    Value reflected(const Value& i, const Value& n, int line);
    Value refracted(const Value& i, const Value& n, const Value& eta, int line);
    // fresnel(I, N, eta, Kr, Kt [, R, T]), which gives its results into the caller's variables.
    void fresnel(const Expr& expr);
    Value spline(const Expr& expr);
    Value noise(const Expr& expr, const std::vector<Value>& args, int size);
    Value textureRead(const Value& coordinates, int unit, int size, int channel = 0);
    Value splineOfKnownKnots(const Value& x, const std::vector<Value>& knots, int spans,
                             bool linear, int line);
    Value texture(const Expr& expr, const std::vector<Value>& args);

    // Functions of the languages that the targets cannot compute: refused before their
    // arguments are looked at.
    bool refused(const Expr& expr);
    bool notTaken(const Expr& expr);

    // transform, vtransform and ntransform between "current" and "camera", the one space the
    // compiler works in, leave the value as it is; ctransform to "rgb" turns a colour from
    // "rgb", "hsv" or "hsl". Other spaces need matrices of the scene the compiler is not given.
    // False for other calls.
    bool spaceChange(const Expr& expr, Value& out);

    // An operation of one component applied to each component of a value.
    Value perComponent(Op op, const Value& value, int depth);

    // ---- ml_lower_call.cpp: calls and inlined user functions ----
    Value call(const Expr& expr);
    Value numberConversion(const Expr& expr, const std::vector<Value>& args);
    Value operationCall(const Expr& expr, const std::vector<Value>& args, int depth);
    Value inlineCall(const Function& function, const Expr& expr, const std::vector<Value>& args);
    Value nothing();
    Value outputArgument(const Expr& arg);

    // ---- ml_lower_stmt.cpp: statements and control flow ----
    bool isOutput(const std::string& name) const;
    int outputSize(const std::string& name) const { return name == "gl_FragColor" ? 4 : 3; }
    void openScope() { scopes_.emplace_back(); }
    void closeScope();
    bool stopped() const { return failed_ || breaking_ || continuing_ || returning_; }

    // The statements of a block in a scope of their own.
    void block(const std::vector<Stmt>& body);
    void declare(const std::string& name, const Value& value, int line);

    // A condition as 0 or 1.
    Value truth(const Value& value, int line);

    // cond ? yes : no, with cond 0 or 1.
    Value select(const Value& cond, const Value& yes, const Value& no, int line);
    void ifStatement(const Stmt& stmt);
    void discardWhere(const Value& below, int line);

    // `inCone`: the body of a light loop, which runs only inside a cone. A variable it first
    // gives a value has none outside, where any value is as good, so it keeps the inside one.
    void branch(const Value& condition, const std::vector<Stmt>& yesBody,
                const std::vector<Stmt>& noBody, int line, bool inCone = false);
    void loop(const Stmt& stmt);

    // Each run of case labels is an if on whether the value matched one of its labels (for
    // default: none of all the labels), or the run before it fell through into it.
    void switchStatement(const Stmt& stmt);
    void evaluateStatement(const Stmt& stmt);
    void statement(const Stmt& stmt);
    void jumpStatement(const Stmt& stmt);
    void returnStatement(const Stmt& stmt);
    void declareStatement(const Stmt& stmt);
    Value compoundValue(const Stmt& stmt, const Value& current, const Value& given);
    void assignment(const Stmt& stmt);

    // ---- ml_lower_light.cpp: lights and the lighting built-ins ----
    // Runs a light's body for the surface point, once.
    bool runLight(Light& light, int line);
    Value normalized(const Value& v, int line);

    // The angle between a and the axis at most `angle`, as 0 or 1.
    Value withinCone(const Value& a, const Value& axis, const Value& angle, int line);
    void lightStatement(const Stmt& stmt);
    void illuminance(const Stmt& stmt, const std::vector<Value>& args, bool shape);
    void lightShines(const Stmt& stmt, const std::vector<Value>& args, bool shape);
    Value largest(const Value& a, float floor);

    // diffuse, specular, phong and ambient over the material's lights; false for other names.
    bool lightingBuiltIn(const Expr& expr, const std::vector<Value>& args, Value& out);
};

}  // namespace lowering
}  // namespace melund
