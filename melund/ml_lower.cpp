// Syntax tree to register operations. Values are kept as operands (a temporary, constant or
// interpolant with a swizzle and a sign) so swizzles and negation cost nothing; values made of
// literals only stay literal and are folded, so vec4(1.0, 0.0, 0.0, 1.0) or 2.0 * 0.5 become one
// constant. A variable holds the operand of its latest value: without control flow every
// assignment simply makes a new value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "melund/ml_ir.h"
#include "melund/ml_lower.h"

namespace melund {

unsigned readMask(const Instr& instr, int k) {
    switch (instr.op) {
        case Op::Dp3:
            return 0x7;
        case Op::Dp4:
        case Op::Out:
            return 0xF;
        case Op::Rsq:
        case Op::Rcp:
        case Op::Pow:
            return 0x1;
        case Op::Tex:
            return 0x3;
        default:
            return instr.mask;
    }
}

namespace {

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
    bool valid = false;
};

class Lowering {
public:
    Lowering(const ShaderInstance& instance, Language language, Program& out)
        : instance_(instance), language_(language), program_(out) {}

    bool run(const ShaderAst& ast) {
        if (!declareUniforms(ast) || !declareInputs(ast))
            return false;
        for (const Stmt& stmt : ast.body) {
            if (failed_)
                break;
            if (returned_) {
                fail(stmt.line, "statements after return are outside the supported subset");
                break;
            }
            statement(stmt, ast);
            // Far beyond any profile; stops hostile text from making the later stages slow.
            if (program_.code.size() > kMaxInstructions ||
                program_.constants.size() > kMaxConstants)
                fail(stmt.line, "the shader is too long to compile");
        }
        if (!failed_)
            finish(ast);
        return !failed_;
    }

    const std::string& error() const { return error_; }

private:
    const ShaderInstance& instance_;
    Language language_;
    Program& program_;
    std::map<std::string, Value> variables_;
    std::map<std::string, const Param*> uniforms_;  // declared, not yet given a register
    // Parameters whose defaults are being evaluated: a default that reads one of them again
    // (itself, or through others) would recurse for ever.
    std::set<std::string> defaultsInProgress_;
    bool failed_ = false;
    bool returned_ = false;
    Value result_;
    std::string error_;

    void fail(int line, const std::string& message) {
        if (failed_)
            return;
        failed_ = true;
        error_ = "line " + std::to_string(line) + ": " + message;
    }

    static std::string typeName(int size) {
        static const char* const kNames[] = {"", "float", "2-vector", "3-vector", "4-vector"};
        return size >= 1 && size <= 4 ? kNames[size] : "value";
    }

    std::string formalName(const std::string& name) const {
        return name + "_" + std::to_string(instance_.shaderId) + "_" +
               std::to_string(instance_.instanceId);
    }

    int newTemp() { return program_.temporaries++; }

    Value tempValue(int temp, int size, int depth) {
        Value value;
        value.valid = true;
        value.op.kind = Operand::Temp;
        value.op.index = temp;
        value.size = size;
        value.depth = depth;
        return value;
    }

    Value literalValue(const float* values, int size) {
        Value value;
        value.valid = true;
        value.literal = true;
        value.size = size;
        for (int k = 0; k < 4; ++k)
            value.lit[k] = values[size == 1 ? 0 : (k < size ? k : size - 1)];
        return value;
    }

    Value scalarLiteral(float number) { return literalValue(&number, 1); }

    // The operand of a value, putting a literal into the constant list (each value once).
    Operand operandOf(const Value& value) {
        if (!value.literal)
            return value.op;
        for (size_t k = 0; k < program_.constants.size(); ++k) {
            const ConstantEntry& entry = program_.constants[k];
            if (entry.literal && std::memcmp(entry.values, value.lit, sizeof entry.values) == 0) {
                Operand operand;
                operand.kind = Operand::Constant;
                operand.index = int(k);
                return operand;
            }
        }
        ConstantEntry entry;
        std::memcpy(entry.values, value.lit, sizeof entry.values);
        program_.constants.push_back(entry);
        Operand operand;
        operand.kind = Operand::Constant;
        operand.index = int(program_.constants.size() - 1);
        return operand;
    }

    // The operand with every component reading component k of the value.
    Operand replicate(const Value& value, int k) {
        Operand operand = operandOf(value);
        if (value.literal) {
            Value single = scalarLiteral(value.lit[k]);
            return operandOf(single);
        }
        int from = operand.swizzle[k];
        for (int c = 0; c < 4; ++c) operand.swizzle[c] = from;
        return operand;
    }

    // The operand of a value used where `size` components are wanted: a float spreads to all.
    bool fit(const Value& value, int size, int line, Operand& out, const char* what) {
        if (value.sampler) {
            fail(line, std::string("a texture cannot be used as ") + what);
            return false;
        }
        if (value.size == size) {
            out = operandOf(value);
            return true;
        }
        if (value.size == 1) {
            out = replicate(value, 0);
            return true;
        }
        fail(line,
             "cannot use a " + typeName(value.size) + " as " + what + " of a " + typeName(size));
        return false;
    }

    // Only the components of the value's size are written, so no instruction reads a
    // component that nothing wrote (pixel shader 2.0 refuses that).
    Value emit(Op op, int size, std::initializer_list<Operand> sources, int depth,
               unsigned mask = 0) {
        Instr instr;
        instr.op = op;
        instr.dst = newTemp();
        instr.mask = mask ? mask : (1u << size) - 1;
        for (const Operand& source : sources) instr.src[instr.sourceCount++] = source;
        program_.code.push_back(instr);
        return tempValue(instr.dst, size, depth);
    }

    void emitInto(int temp, unsigned mask, Op op, std::initializer_list<Operand> sources) {
        Instr instr;
        instr.op = op;
        instr.dst = temp;
        instr.mask = mask;
        for (const Operand& source : sources) instr.src[instr.sourceCount++] = source;
        program_.code.push_back(instr);
    }

    // ---- declarations ----
    bool declareUniforms(const ShaderAst& ast) {
        for (const Param& param : ast.uniforms) {
            if (uniforms_.count(param.name)) {
                fail(param.line, "'" + param.name + "' is declared twice");
                return false;
            }
            uniforms_[param.name] = &param;
        }
        for (const auto& formal : instance_.formals)
            if (!uniforms_.count(formal.first)) {
                fail(1, "the shader has no parameter '" + formal.first + "'");
                return false;
            }
        return true;
    }

    // A uniform becomes a value the first time the body reads it, so parameters the shader never
    // reads take no register.
    bool uniformValue(const std::string& name, int line, Value& out) {
        auto found = uniforms_.find(name);
        if (found == uniforms_.end())
            return false;
        const Param& param = *found->second;
        auto formal = instance_.formals.find(name);
        const FormalValue* given = formal == instance_.formals.end() ? nullptr : &formal->second;
        if (param.type.sampler) {
            std::string file = "none";
            if (given && given->kind == FormalValue::String)
                file = given->text;
            else if (given)
                fail(line, "'" + name + "' is a texture and takes a picture name");
            else if (param.init && param.init->op == 's')
                file = param.init->name;
            if (file.empty())
                file = "none";
            for (char c : file)
                if ((unsigned char)c <= ' ') {
                    fail(line, "the picture name of '" + name + "' holds a blank");
                    return true;
                }
            SamplerEntry entry;
            entry.formalName = formalName(name);
            entry.file = file;
            program_.samplers.push_back(entry);
            out.valid = true;
            out.sampler = true;
            out.samplerIndex = int(program_.samplers.size() - 1);
            variables_[name] = out;
            return true;
        }
        float values[4] = {0, 0, 0, 0};
        int size = param.type.size;
        if (given) {
            if (given->kind == FormalValue::String) {
                fail(line, "'" + name + "' is a " + typeName(size) + " and was given a string");
                return true;
            }
            if (given->kind == FormalValue::Scalar) {
                for (float& v : values) v = given->values[0];
            } else {
                // A scene gives a vector formal three components: the fourth is the default's.
                for (int k = 0; k < 3; ++k) values[k] = given->values[k];
                values[3] = 1;
                if (size == 4 && param.init) {
                    Value init = expression(*param.init);
                    if (failed_)
                        return true;
                    if (init.literal)
                        values[3] = init.lit[init.size == 1 ? 0 : 3];
                }
            }
        } else if (param.init) {
            if (!defaultsInProgress_.insert(name).second) {
                fail(param.init->line, "the default of '" + name + "' depends on itself");
                return true;
            }
            Value init = expression(*param.init);
            defaultsInProgress_.erase(name);
            if (failed_)
                return true;
            if (!init.literal) {
                fail(param.init->line, "the default of '" + name + "' must be a constant");
                return true;
            }
            if (init.size != size && init.size != 1) {
                fail(param.init->line, "the default of '" + name + "' is a " + typeName(init.size) +
                                           ", not a " + typeName(size));
                return true;
            }
            for (int k = 0; k < 4; ++k) values[k] = init.lit[init.size == 1 ? 0 : k];
            if (size == 3)
                values[3] = 1;
        }
        bool folded = instance_.allConst || (given && given->isConst);
        if (folded) {
            out = literalValue(values, size);
            if (size > 1 && size < 4)
                out.size = size;
        } else {
            ConstantEntry entry;
            entry.literal = false;
            std::memcpy(entry.values, values, sizeof values);
            entry.formalName = formalName(name);
            entry.components = size == 1 ? 1 : 4;
            program_.constants.push_back(entry);
            out = Value();
            out.valid = true;
            out.size = size;
            out.op.kind = Operand::Constant;
            out.op.index = int(program_.constants.size() - 1);
            if (size == 1)
                for (int& c : out.op.swizzle) c = 0;
            if (size == 4 && values[3] != 1) {
                // The material scripts give a vector formal sliders for three components and load
                // the fourth as 1, so any other fourth component is put in from the program.
                Value head = out;
                head.size = 3;
                std::vector<Value> parts = {head, scalarLiteral(values[3])};
                Expr shape;
                shape.line = line;
                shape.name = name;
                out = construct(shape, 4, parts);
            }
        }
        variables_[name] = out;
        return true;
    }

    // The interpolant a name stands for; false when it stands for none.
    bool interpolantValue(const std::string& interpolant, int size, Value& out) {
        int entryIndex = -1;
        for (size_t k = 0; k < program_.interpolants.size(); ++k)
            if (program_.interpolants[k].name == interpolant)
                entryIndex = int(k);
        if (entryIndex < 0) {
            InterpolantEntry entry;
            entry.name = interpolant;
            entry.colour = interpolant == "Cs" || interpolant == "Os";
            if (entry.colour) {
                entry.slot = interpolant == "Cs" ? 0 : 1;
            } else {
                int used = 0;
                for (const InterpolantEntry& other : program_.interpolants)
                    if (!other.colour)
                        ++used;
                entry.slot = used;
            }
            program_.interpolants.push_back(entry);
            entryIndex = int(program_.interpolants.size() - 1);
        }
        out = Value();
        out.valid = true;
        out.size = size;
        out.op.kind = Operand::Input;
        out.op.index = entryIndex;
        return true;
    }

    // Interpolants named by the language: declared inputs resolve when first read.
    std::map<std::string, std::pair<std::string, int>> inputs_;

    bool declareInputs(const ShaderAst& ast) {
        if (language_ == Language::RenderMan) {
            static const char* const kGlobals[][2] = {
                {"N", "N"}, {"I", "I"}, {"P", "P"}, {"Cs", "Cs"}, {"Os", "Os"},
            };
            for (const auto& row : kGlobals) inputs_[row[0]] = {row[1], 3};
        } else if (language_ == Language::Glsl) {
            inputs_["gl_Color"] = {"Cs", 4};
            inputs_["gl_SecondaryColor"] = {"Os", 4};
            for (const Param& param : ast.inputs) {
                if (param.name != "N" && param.name != "P" && param.name != "I") {
                    fail(param.line, "varying '" + param.name +
                                         "' is not one the compiler can feed: use N, P or I");
                    return false;
                }
                if (param.type.size < 3) {
                    fail(param.line, "varying '" + param.name + "' must be a vec3 or vec4");
                    return false;
                }
                inputs_[param.name] = {param.name, param.type.size};
            }
        } else {
            static const char* const kSemantics[][2] = {
                {"COLOR", "Cs"},    {"COLOR0", "Cs"}, {"COLOR1", "Os"},  {"TEXCOORD", "T"},
                {"TEXCOORD0", "T"}, {"NORMAL", "N"},  {"POSITION", "P"}, {"VIEW", "I"},
            };
            for (const Param& param : ast.inputs) {
                std::string interpolant;
                for (const auto& row : kSemantics)
                    if (param.semantic == row[0])
                        interpolant = row[1];
                if (interpolant.empty()) {
                    fail(param.line, "semantic " + param.semantic +
                                         " is not one the compiler can feed: use COLOR0, "
                                         "COLOR1, TEXCOORD0, NORMAL, POSITION or VIEW");
                    return false;
                }
                if (inputs_.count(param.name)) {
                    fail(param.line, "'" + param.name + "' is declared twice");
                    return false;
                }
                inputs_[param.name] = {interpolant, param.type.size};
            }
        }
        return true;
    }

    // ---- expressions ----
    Value expression(const Expr& expr) {
        Value none;
        if (failed_)
            return none;
        switch (expr.kind) {
            case Expr::Number:
                return scalarLiteral(expr.number);
            case Expr::Name:
                return name(expr);
            case Expr::Negate: {
                Value value = expression(*expr.args[0]);
                if (failed_)
                    return none;
                if (value.sampler) {
                    fail(expr.line, "a texture cannot be negated");
                    return none;
                }
                if (value.literal) {
                    for (float& v : value.lit) v = -v;
                } else {
                    value.op.negate = !value.op.negate;
                }
                return value;
            }
            case Expr::Binary:
                return binary(expr);
            case Expr::Swizzle:
                return swizzle(expr);
            case Expr::Index:
                return index(expr);
            case Expr::Call:
                return call(expr);
        }
        return none;
    }

    Value name(const Expr& expr) {
        auto found = variables_.find(expr.name);
        if (found != variables_.end()) {
            if (!found->second.valid)
                fail(expr.line, "'" + expr.name + "' is read before it is given a value");
            return found->second;
        }
        Value value;
        if (uniformValue(expr.name, expr.line, value))
            return value;
        if (language_ == Language::RenderMan && expr.name == "Os") {
            // The objects carry no opacity of their own (the secondary colour is 0 unless an
            // object sets a specular colour), so surfaces are opaque.
            value = scalarLiteral(1);
            value.size = 3;
            return value;
        }
        auto input = inputs_.find(expr.name);
        if (input != inputs_.end()) {
            interpolantValue(input->second.first, input->second.second, value);
            variables_[expr.name] = value;
            return value;
        }
        if (language_ == Language::RenderMan && (expr.name == "s" || expr.name == "t")) {
            Value coordinates;
            interpolantValue("T", 2, coordinates);
            value = coordinates;
            value.size = 1;
            int k = expr.name == "s" ? 0 : 1;
            for (int& c : value.op.swizzle) c = k;
            return value;
        }
        fail(expr.line, "unknown name '" + expr.name + "'");
        return Value();
    }

    Value index(const Expr& expr) {
        const Expr& base = *expr.args[0];
        if (language_ == Language::Glsl && base.kind == Expr::Name && base.name == "gl_TexCoord") {
            if (expr.number != 0) {
                fail(expr.line, "only gl_TexCoord[0] is fed by the compiler");
                return Value();
            }
            Value value;
            interpolantValue("T", 4, value);
            return value;
        }
        fail(expr.line, "indexing is outside the supported subset");
        return Value();
    }

    // Letters of one set (xyzw, rgba or stpq) to component numbers; false for anything else.
    static bool swizzleLetters(const std::string& letters, int* components) {
        static const char* const kSets[] = {"xyzw", "rgba", "stpq"};
        if (letters.empty() || letters.size() > 4)
            return false;
        for (const char* set : kSets) {
            bool all = true;
            for (size_t k = 0; k < letters.size(); ++k) {
                const char* at = std::strchr(set, letters[k]);
                if (!at || letters[k] == 0) {
                    all = false;
                    break;
                }
                components[k] = int(at - set);
            }
            if (all)
                return true;
        }
        return false;
    }

    Value swizzle(const Expr& expr) {
        Value value = expression(*expr.args[0]);
        if (failed_)
            return Value();
        int components[4];
        if (!swizzleLetters(expr.name, components)) {
            fail(expr.line, "'." + expr.name + "' is not a swizzle");
            return Value();
        }
        if (value.sampler) {
            fail(expr.line, "a texture has no components");
            return Value();
        }
        int count = int(expr.name.size());
        for (int k = 0; k < count; ++k)
            if (components[k] >= value.size) {
                fail(expr.line,
                     "'." + expr.name + "' reads past the end of a " + typeName(value.size));
                return Value();
            }
        Value out = value;
        out.size = count;
        for (int k = 0; k < 4; ++k) {
            int from = components[k < count ? k : count - 1];
            out.lit[k] = value.lit[from];
            out.op.swizzle[k] = value.op.swizzle[from];
        }
        return out;
    }

    static float apply(char op, float a, float b) {
        switch (op) {
            case '+':
                return a + b;
            case '-':
                return a - b;
            case '*':
                return a * b;
            default:
                return a / b;
        }
    }

    Value binaryValues(char op, const Value& left, const Value& right, int line) {
        if (left.sampler || right.sampler) {
            fail(line, "a texture cannot take part in arithmetic");
            return Value();
        }
        if (left.size != right.size && left.size != 1 && right.size != 1) {
            fail(line,
                 "cannot combine a " + typeName(left.size) + " with a " + typeName(right.size));
            return Value();
        }
        int size = std::max(left.size, right.size);
        int depth = std::max(left.depth, right.depth);
        if (left.literal && right.literal && !(op == '/' && right.lit[0] == 0)) {
            float values[4];
            for (int k = 0; k < 4; ++k)
                values[k] =
                    apply(op, left.lit[left.size == 1 ? 0 : k], right.lit[right.size == 1 ? 0 : k]);
            bool finite = true;
            for (float v : values) finite = finite && std::isfinite(v);
            if (finite)
                return literalValue(values, size);
        }
        Operand a, b;
        if (!fit(left, size, line, a, "an operand") || !fit(right, size, line, b, "an operand"))
            return Value();
        if (op == '/') {
            if (right.literal) {
                float inverse[4];
                for (int k = 0; k < 4; ++k) {
                    float divisor = right.lit[right.size == 1 ? 0 : k];
                    if (divisor == 0) {
                        fail(line, "division by zero");
                        return Value();
                    }
                    inverse[k] = 1.0f / divisor;
                }
                Operand scale = operandOf(literalValue(inverse, right.size));
                if (right.size == 1)
                    scale = replicate(literalValue(inverse, 1), 0);
                return emit(Op::Mul, size, {a, scale}, depth);
            }
            int reciprocal = newTemp();
            for (int k = 0; k < right.size; ++k)
                emitInto(reciprocal, 1u << k, Op::Rcp, {replicate(right, k)});
            Value inverse = tempValue(reciprocal, right.size, right.depth);
            Operand scale;
            fit(inverse, size, line, scale, "a divisor");
            return emit(Op::Mul, size, {a, scale}, depth);
        }
        Op code = op == '+' ? Op::Add : op == '-' ? Op::Sub : Op::Mul;
        return emit(code, size, {a, b}, depth);
    }

    Value binary(const Expr& expr) {
        Value left = expression(*expr.args[0]);
        Value right = expression(*expr.args[1]);
        if (failed_)
            return Value();
        return binaryValues(expr.op, left, right, expr.line);
    }

    bool constructorSize(const std::string& word, int& size) const {
        struct Row {
            Language language;
            const char* word;
            int size;
        };
        static const Row kRows[] = {
            {Language::RenderMan, "color", 3},  {Language::RenderMan, "point", 3},
            {Language::RenderMan, "vector", 3}, {Language::RenderMan, "normal", 3},
            {Language::RenderMan, "float", 1},  {Language::Glsl, "vec2", 2},
            {Language::Glsl, "vec3", 3},        {Language::Glsl, "vec4", 4},
            {Language::Glsl, "float", 1},       {Language::Hlsl, "float2", 2},
            {Language::Hlsl, "float3", 3},      {Language::Hlsl, "float4", 4},
            {Language::Hlsl, "float", 1},       {Language::Hlsl, "half2", 2},
            {Language::Hlsl, "half3", 3},       {Language::Hlsl, "half4", 4},
        };
        for (const Row& row : kRows)
            if (row.language == language_ && word == row.word) {
                size = row.size;
                return true;
            }
        return false;
    }

    Value construct(const Expr& expr, int size, const std::vector<Value>& args) {
        if (args.size() == 1 && args[0].size == 1)
            return sized(args[0], size, expr.line);
        int total = 0;
        bool allLiteral = true;
        for (const Value& arg : args) {
            if (arg.sampler) {
                fail(expr.line, "a texture cannot make a " + typeName(size));
                return Value();
            }
            total += arg.size;
            allLiteral = allLiteral && arg.literal;
        }
        if (total != size) {
            fail(expr.line, expr.name + " needs " + std::to_string(size) + " components, got " +
                                std::to_string(total));
            return Value();
        }
        if (size == 1)
            return args[0];
        if (!allLiteral) {
            // Components put back together in their own order from one value (s and t of the
            // texture coordinates) are that value: no copy, and a texture read stays plain.
            const Operand first = args[0].op;
            bool whole = true;
            int at = 0;
            for (const Value& arg : args) {
                whole = whole && !arg.literal && arg.op.kind == first.kind &&
                        arg.op.index == first.index && arg.op.negate == first.negate;
                for (int k = 0; whole && k < arg.size; ++k, ++at) whole = arg.op.swizzle[k] == at;
            }
            if (whole) {
                Value joined = args[0];
                joined.size = size;
                for (int c = 0; c < 4; ++c) joined.op.swizzle[c] = c;
                for (const Value& arg : args) joined.depth = std::max(joined.depth, arg.depth);
                return joined;
            }
        }
        if (allLiteral) {
            float values[4];
            int at = 0;
            for (const Value& arg : args)
                for (int k = 0; k < arg.size; ++k) values[at++] = arg.lit[k];
            return literalValue(values, size);
        }
        int temp = newTemp();
        int at = 0;
        int depth = 0;
        for (const Value& arg : args) {
            Operand source = operandOf(arg);
            Operand placed = source;
            unsigned mask = 0;
            for (int k = 0; k < arg.size; ++k) {
                mask |= 1u << (at + k);
                placed.swizzle[at + k] = source.swizzle[k];
            }
            for (int c = 0; c < 4; ++c)
                if (!(mask & (1u << c)))
                    placed.swizzle[c] = placed.swizzle[at];
            emitInto(temp, mask, Op::Mov, {placed});
            at += arg.size;
            depth = std::max(depth, arg.depth);
        }
        return tempValue(temp, size, depth);
    }

    bool argCount(const Expr& expr, size_t low, size_t high) {
        if (expr.args.size() >= low && expr.args.size() <= high)
            return true;
        fail(expr.line, expr.name + " takes " + std::to_string(low) +
                            (low == high ? "" : " to " + std::to_string(high)) + " arguments");
        return false;
    }

    // The dot product of two values of one size into component x of a new temporary.
    Value dotValues(const Value& a, const Value& b, int line) {
        int size = std::max(a.size, b.size);
        if (a.size != b.size && a.size != 1 && b.size != 1) {
            fail(line, "dot of a " + typeName(a.size) + " and a " + typeName(b.size));
            return Value();
        }
        int depth = std::max(a.depth, b.depth);
        Operand x, y;
        if (!fit(a, size, line, x, "an operand") || !fit(b, size, line, y, "an operand"))
            return Value();
        if (size == 1)
            return emit(Op::Mul, 1, {x, y}, depth);
        if (size == 2) {
            Value products = emit(Op::Mul, 2, {x, y}, depth);
            return emit(Op::Add, 1, {replicate(products, 0), replicate(products, 1)}, depth, 1);
        }
        return emit(size == 3 ? Op::Dp3 : Op::Dp4, 1, {x, y}, depth, 1);
    }

    Value texture(const Expr& expr, const std::vector<Value>& args) {
        const Value& sampler = args[0];
        if (!sampler.sampler) {
            fail(expr.line, expr.name + " needs a texture as its first argument");
            return Value();
        }
        Value coordinates;
        if (args.size() == 1) {
            if (language_ != Language::RenderMan) {
                fail(expr.line, expr.name + " takes a texture and coordinates");
                return Value();
            }
            interpolantValue("T", 2, coordinates);
        } else if (args.size() == 2) {
            coordinates = args[1];
            if (coordinates.size < 2) {
                fail(expr.line, expr.name + " needs 2-vector coordinates");
                return Value();
            }
        } else if (args.size() == 3 && language_ == Language::RenderMan) {
            std::vector<Value> pair = {args[1], args[2]};
            if (args[1].size != 1 || args[2].size != 1) {
                fail(expr.line, "texture takes the name, s and t");
                return Value();
            }
            Expr shape;
            shape.line = expr.line;
            shape.name = "texture coordinates";
            coordinates = construct(shape, 2, pair);
            if (failed_)
                return Value();
        } else {
            fail(expr.line, expr.name + " takes a texture and coordinates");
            return Value();
        }
        Instr instr;
        instr.op = Op::Tex;
        instr.dst = newTemp();
        instr.src[0] = operandOf(coordinates);
        instr.sourceCount = 1;
        instr.sampler = sampler.samplerIndex;
        program_.code.push_back(instr);
        // A read straight from a texture coordinate set is the first level; coordinates that
        // were computed, even from a coordinate set alone, make the read dependent on that
        // arithmetic, and a read through an earlier read's result is one level above it.
        const Operand& place = coordinates.op;
        bool plain = !coordinates.literal && place.kind == Operand::Input && !place.negate &&
                     !program_.interpolants[place.index].colour && place.swizzle[0] == 0 &&
                     place.swizzle[1] == 1;
        int depth = plain ? 1 : std::max(coordinates.depth, 1) + 1;
        program_.dependencyLevels = std::max(program_.dependencyLevels, depth);
        return tempValue(instr.dst, language_ == Language::RenderMan ? 3 : 4, depth);
    }

    Value call(const Expr& expr) {
        std::vector<Value> args;
        for (const auto& arg : expr.args) {
            args.push_back(expression(*arg));
            if (failed_)
                return Value();
        }
        int size = 0;
        if (constructorSize(expr.name, size))
            return construct(expr, size, args);
        const std::string& f = expr.name;
        bool isTexture = (language_ == Language::RenderMan && f == "texture") ||
                         (language_ == Language::Glsl && f == "texture2D") ||
                         (language_ == Language::Hlsl && f == "tex2D");
        if (isTexture) {
            if (!argCount(expr, 1, 3))
                return Value();
            return texture(expr, args);
        }
        for (const Value& arg : args)
            if (arg.sampler) {
                fail(expr.line, "a texture can only be read with the texture lookup");
                return Value();
            }
        int depth = 0;
        for (const Value& arg : args) depth = std::max(depth, arg.depth);
        if (f == "normalize") {
            if (!argCount(expr, 1, 1))
                return Value();
            const Value& v = args[0];
            if (v.size < 3) {
                fail(expr.line, "normalize takes a 3-vector or 4-vector");
                return Value();
            }
            Value square = dotValues(v, v, expr.line);
            Value inverse = emit(Op::Rsq, 1, {replicate(square, 0)}, depth, 1);
            return emit(Op::Mul, v.size, {operandOf(v), replicate(inverse, 0)}, depth);
        }
        if (f == "length") {
            if (!argCount(expr, 1, 1))
                return Value();
            const Value& v = args[0];
            if (v.size == 1)
                return emit(Op::Abs, 1, {operandOf(v)}, depth);
            Value square = dotValues(v, v, expr.line);
            Value inverse = emit(Op::Rsq, 1, {replicate(square, 0)}, depth, 1);
            return emit(Op::Rcp, 1, {replicate(inverse, 0)}, depth, 1);
        }
        if (f == "dot") {
            if (!argCount(expr, 2, 2))
                return Value();
            return dotValues(args[0], args[1], expr.line);
        }
        bool isMix = (language_ == Language::Hlsl) ? f == "lerp" : f == "mix";
        if (isMix) {
            if (!argCount(expr, 3, 3))
                return Value();
            int n = std::max(args[0].size, args[1].size);
            Operand a, b, t;
            if (!fit(args[0], n, expr.line, a, "an operand") ||
                !fit(args[1], n, expr.line, b, "an operand") ||
                !fit(args[2], n, expr.line, t, "the blend"))
                return Value();
            return emit(Op::Lrp, n, {t, b, a}, depth);
        }
        if (f == "clamp") {
            if (!argCount(expr, 3, 3))
                return Value();
            int n = args[0].size;
            Operand x, low, high;
            if (!fit(args[0], n, expr.line, x, "an operand") ||
                !fit(args[1], n, expr.line, low, "a bound") ||
                !fit(args[2], n, expr.line, high, "a bound"))
                return Value();
            Value raised = emit(Op::Max, n, {x, low}, depth);
            return emit(Op::Min, n, {operandOf(raised), high}, depth);
        }
        if (f == "saturate" && language_ == Language::Hlsl) {
            if (!argCount(expr, 1, 1))
                return Value();
            return emit(Op::Sat, args[0].size, {operandOf(args[0])}, depth);
        }
        if (f == "min" || f == "max") {
            if (!argCount(expr, 2, 2))
                return Value();
            int n = std::max(args[0].size, args[1].size);
            Operand a, b;
            if (!fit(args[0], n, expr.line, a, "an operand") ||
                !fit(args[1], n, expr.line, b, "an operand"))
                return Value();
            return emit(f == "min" ? Op::Min : Op::Max, n, {a, b}, depth);
        }
        if (f == "abs") {
            if (!argCount(expr, 1, 1))
                return Value();
            return emit(Op::Abs, args[0].size, {operandOf(args[0])}, depth);
        }
        if (f == "pow") {
            if (!argCount(expr, 2, 2))
                return Value();
            if (args[0].size != 1 || args[1].size != 1) {
                fail(expr.line, "pow takes two floats in this compiler");
                return Value();
            }
            return emit(Op::Pow, 1, {replicate(args[0], 0), replicate(args[1], 0)}, depth, 1);
        }
        fail(expr.line, "unknown function '" + f + "'");
        return Value();
    }

    // ---- statements ----
    bool isOutput(const std::string& name) const {
        if (language_ == Language::RenderMan)
            return name == "Ci" || name == "Oi";
        if (language_ == Language::Glsl)
            return name == "gl_FragColor";
        return false;
    }

    int outputSize(const std::string& name) const { return name == "gl_FragColor" ? 4 : 3; }

    void statement(const Stmt& stmt, const ShaderAst& ast) {
        if (stmt.kind == Stmt::Return) {
            if (language_ != Language::Hlsl) {
                fail(stmt.line, "return is outside the supported subset here");
                return;
            }
            Value value = expression(*stmt.value);
            if (failed_)
                return;
            result_ = sized(value, ast.returnType.size, stmt.line);
            returned_ = true;
            return;
        }
        if (stmt.kind == Stmt::Declare) {
            if (variables_.count(stmt.target) || uniforms_.count(stmt.target) ||
                inputs_.count(stmt.target) || isOutput(stmt.target)) {
                fail(stmt.line, "'" + stmt.target + "' is declared twice");
                return;
            }
            Value value;
            value.size = stmt.type.size;
            if (stmt.value) {
                Value given = expression(*stmt.value);
                if (failed_)
                    return;
                value = sized(given, stmt.type.size, stmt.line);
            }
            variables_[stmt.target] = value;
            return;
        }
        // Assignment.
        bool output = isOutput(stmt.target);
        if (uniforms_.count(stmt.target) || inputs_.count(stmt.target)) {
            fail(stmt.line, "'" + stmt.target + "' is read-only");
            return;
        }
        auto found = variables_.find(stmt.target);
        if (found == variables_.end() && !output) {
            fail(stmt.line, "unknown name '" + stmt.target + "'");
            return;
        }
        if (found == variables_.end()) {
            Value unset;
            unset.size = outputSize(stmt.target);
            found = variables_.emplace(stmt.target, unset).first;
        }
        Value current = found->second;
        int size = current.size;
        Value given = expression(*stmt.value);
        if (failed_)
            return;
        if (stmt.op != '=') {
            if (!current.valid) {
                fail(stmt.line, "'" + stmt.target + "' is read before it is given a value");
                return;
            }
            Value whole = current;
            if (!stmt.mask.empty()) {
                fail(stmt.line,
                     "compound assignment to components is outside the supported "
                     "subset");
                return;
            }
            given = binaryValues(stmt.op, whole, given, stmt.line);
            if (failed_)
                return;
        }
        if (stmt.mask.empty()) {
            found->second = sized(given, size, stmt.line);
            return;
        }
        int components[4];
        if (!swizzleLetters(stmt.mask, components)) {
            fail(stmt.line, "'." + stmt.mask + "' is not a write mask");
            return;
        }
        unsigned mask = 0;
        int count = int(stmt.mask.size());
        for (int k = 0; k < count; ++k) {
            if (components[k] >= size || (mask & (1u << components[k])) ||
                (k > 0 && components[k] < components[k - 1])) {
                fail(stmt.line, "'." + stmt.mask + "' is not a write mask of a " + typeName(size));
                return;
            }
            mask |= 1u << components[k];
        }
        if (given.size != count && given.size != 1) {
            fail(stmt.line, "cannot assign a " + typeName(given.size) + " to ." + stmt.mask);
            return;
        }
        int temp = newTemp();
        Value base = current.valid ? current : scalarLiteral(0);
        Operand whole;
        fit(base, size, stmt.line, whole, "a value");
        emitInto(temp, 0xF, Op::Mov, {whole});
        Operand source = operandOf(given);
        Operand placed = source;
        for (int k = 0; k < count; ++k)
            placed.swizzle[components[k]] = source.swizzle[given.size == 1 ? 0 : k];
        for (int c = 0; c < 4; ++c)
            if (!(mask & (1u << c)))
                placed.swizzle[c] = placed.swizzle[components[0]];
        emitInto(temp, mask, Op::Mov, {placed});
        found->second = tempValue(temp, size, std::max(current.depth, given.depth));
    }

    Value sized(const Value& given, int size, int line) {
        if (given.sampler) {
            fail(line, "a texture cannot be stored in a variable");
            return Value();
        }
        if (given.size == size)
            return given;
        if (given.size == 1) {
            Value spread = given;
            if (given.literal) {
                spread = literalValue(given.lit, 1);
            } else {
                spread.op = replicate(given, 0);
            }
            spread.size = size;
            return spread;
        }
        fail(line, "cannot store a " + typeName(given.size) + " in a " + typeName(size));
        return Value();
    }

    // The colour that leaves the program.
    void finish(const ShaderAst& ast) {
        Value colour;
        Value alpha = scalarLiteral(1);
        int line = ast.body.empty() ? 1 : ast.body.back().line;
        if (language_ == Language::RenderMan) {
            auto ci = variables_.find("Ci");
            if (ci == variables_.end() || !ci->second.valid) {
                fail(line, "the shader never assigns Ci");
                return;
            }
            colour = ci->second;
            auto oi = variables_.find("Oi");
            if (oi != variables_.end() && oi->second.valid) {
                alpha = oi->second;
                alpha.size = 1;
            }
        } else if (language_ == Language::Glsl) {
            auto out = variables_.find("gl_FragColor");
            if (out == variables_.end() || !out->second.valid) {
                fail(line, "the shader never assigns gl_FragColor");
                return;
            }
            colour = out->second;
        } else {
            if (!returned_) {
                fail(line, "main never returns its colour");
                return;
            }
            colour = result_;
        }
        Operand finalColour;
        if (colour.size == 3) {
            std::vector<Value> parts = {colour, alpha};
            Expr shape;
            shape.line = line;
            shape.name = "the colour";
            Value joined = construct(shape, 4, parts);
            if (failed_)
                return;
            finalColour = operandOf(joined);
        } else {
            finalColour = operandOf(colour);
        }
        Instr out;
        out.op = Op::Out;
        out.src[0] = finalColour;
        out.sourceCount = 1;
        program_.code.push_back(out);
    }
};

}  // namespace

bool lowerShader(const ShaderAst& ast, const ShaderInstance& instance, Language language,
                 Program& out, std::string& error) {
    Lowering lowering(instance, language, out);
    if (lowering.run(ast))
        return true;
    error = lowering.error();
    return false;
}

}  // namespace melund
