// Syntax tree to register operations. Values are kept as operands (a temporary, constant or
// interpolant with a swizzle and a sign) so swizzles and negation cost nothing; values made of
// literals only stay literal and are folded, so vec4(1.0, 0.0, 0.0, 1.0) or 2.0 * 0.5 become one
// constant. A variable holds the operand of its latest value: without control flow every
// assignment simply makes a new value.
//
// This file: the entry, the uniforms and inputs of main with their registers, and the colour that
// leaves the program. The other parts are named in ml_lower_state.h.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "melund/ml_lower.h"
#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

void Lowering::addLight(const ShaderAst& ast, const ShaderInstance& instance) {
    Light light;
    light.ast = &ast;
    light.instance = &instance;
    lights_.push_back(light);
}

bool Lowering::run(const ShaderAst& ast) {
    if (!declareUniforms(ast) || !declareInputs(ast))
        return false;
    for (const Function& function : ast.functions) functions_[function.name] = &function;
    ast_ = &ast;
    for (const char* output : {"Ci", "Oi", "gl_FragColor"})
        if (isOutput(output)) {
            Value unset;
            unset.size = outputSize(output);
            variables_[output] = unset;
        }
    for (const Stmt& stmt : ast.body) {
        if (failed_)
            break;
        if (returned_) {
            fail(stmt.line, "statements after return are outside the supported subset");
            break;
        }
        statement(stmt);
    }
    if (!failed_)
        finish(ast);
    return !failed_;
}

bool Lowering::declareUniforms(const ShaderAst& ast) {
    for (const Param& param : ast.uniforms) {
        if (uniforms_.count(param.name)) {
            fail(param.line, "'" + param.name + "' is declared twice");
            return false;
        }
        uniforms_[param.name] = &param;
    }
    for (const auto& formal : instance_->formals)
        if (!uniforms_.count(formal.first) || uniforms_[formal.first]->constant) {
            fail(1, "the shader has no parameter '" + formal.first + "'");
            return false;
        }
    return true;
}

// A parameter's default or a const's value; false with the message when it fails, as when
// it reads itself, directly or through others, which would recurse for ever.
bool Lowering::initialValue(const Param& param, const char* what, Value& init) {
    if (!defaultsInProgress_.insert(param.name).second) {
        fail(param.init->line,
             std::string("the ") + what + " of '" + param.name + "' depends on itself");
        return false;
    }
    init = expression(*param.init);
    defaultsInProgress_.erase(param.name);
    return !failed_;
}

// A uniform becomes a value the first time the body reads it, so parameters the shader never
// reads take no register.
bool Lowering::uniformValue(const std::string& name, int line, Value& out) {
    auto found = uniforms_.find(name);
    if (found == uniforms_.end())
        return false;
    const Param& param = *found->second;
    if (param.constant) {
        Value init;
        if (!initialValue(param, "value", init))
            return true;
        if (!init.literal || (init.size != param.type.size && init.size != 1)) {
            fail(param.init->line, "the const '" + name + "' takes a " + typeName(param.type.size) +
                                       " known when compiling");
            return true;
        }
        out = sized(init, param.type.size, param.init->line);
        cache_[name] = out;
        return true;
    }
    auto formal = instance_->formals.find(name);
    const FormalValue* given = formal == instance_->formals.end() ? nullptr : &formal->second;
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
        cache_[name] = out;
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
        Value init;
        if (!initialValue(param, "default", init))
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
    bool folded = instance_->allConst || (given && given->isConst);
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
    cache_[name] = out;
    return true;
}

// The interpolant a name stands for; false when it stands for none.
bool Lowering::interpolantValue(const std::string& interpolant, int size, Value& out) {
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

bool Lowering::declareInputs(const ShaderAst& ast) {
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

// Runs a light's body for the surface point, once.
bool Lowering::runLight(Light& light, int line) {
    if (light.done)
        return !failed_;
    light.done = true;
    Value position;
    interpolantValue("P", 3, position);
    // The light sees its own parameters and globals only.
    std::map<std::string, Value> saved = variables_, savedCache = cache_;
    std::map<std::string, const Param*> savedUniforms = uniforms_;
    auto savedInputs = inputs_;
    const ShaderInstance* savedInstance = instance_;
    std::vector<std::map<std::string, Hidden>> savedScopes;
    savedScopes.swap(scopes_);
    variables_.clear();
    cache_.clear();
    uniforms_.clear();
    inputs_.clear();
    instance_ = light.instance;
    for (const Param& param : light.ast->uniforms) uniforms_[param.name] = &param;
    cache_["Ps"] = position;
    cache_["P"] = position;
    Value eye = scalarLiteral(0);
    eye.size = 3;
    cache_["E"] = eye;
    Value unset;
    unset.size = 3;
    variables_["Cl"] = unset;
    variables_["Ol"] = unset;
    running_ = &light;
    for (const Stmt& stmt : light.ast->body) {
        if (failed_)
            break;
        statement(stmt);
    }
    running_ = nullptr;
    if (!failed_ && light.ambient) {
        light.colour = variables_["Cl"];
        if (!light.colour.valid)
            fail(line, "light " + light.ast->name + " never assigns Cl");
    }
    variables_ = saved;
    cache_ = savedCache;
    uniforms_ = savedUniforms;
    inputs_ = savedInputs;
    instance_ = savedInstance;
    scopes_.swap(savedScopes);
    if (failed_ && !light.instance->path.empty() &&
        error_.compare(0, light.instance->path.size(), light.instance->path) != 0)
        error_ = light.instance->path + ": " + error_;
    return !failed_;
}

Value Lowering::normalized(const Value& v, int line) {
    if (isUnit(v))
        return v;
    Value square = dotValues(v, v, line);
    if (square.literal) {
        float length = std::sqrt(square.lit[0]);
        return length == 0 ? v : binaryValues('*', v, scalarLiteral(1 / length), line);
    }
    Value inverse = emit(Op::Rsq, 1, {replicate(square, 0)}, v.depth, 1);
    return emit(Op::Mul, v.size, {operandOf(v), replicate(inverse, 0)}, v.depth);
}

// The angle between a and the axis at most `angle`, as 0 or 1.
Value Lowering::withinCone(const Value& a, const Value& axis, const Value& angle, int line) {
    // a . axis / length(a), as a light's falloff usually computes it too.
    Value along =
        binaryValues('/', dotValues(a, normalized(axis, line), line), lengthOf(a, line), line);
    return compare('g', along, trig(Op::Cos, angle), line);
}

void Lowering::lightStatement(const Stmt& stmt) {
    std::vector<Value> args;
    for (const auto& arg : stmt.arguments) {
        args.push_back(expression(*arg));
        if (failed_)
            return;
    }
    for (const Value& arg : args)
        if (arg.sampler || (arg.size != 3 && arg.size != 1)) {
            fail(stmt.line,
                 "the arguments of illuminance, illuminate and solar are points, "
                 "vectors and an angle");
            return;
        }
    bool shape = args.size() == 1 || args.size() == 3;
    shape = shape && args[0].size == 3 &&
            (args.size() == 1 || (args[1].size == 3 && args[2].size == 1));
    if (stmt.kind == Stmt::Illuminance) {
        if (running_) {
            fail(stmt.line, "illuminance belongs to a surface shader");
            return;
        }
        if (!shape) {
            fail(stmt.line,
                 "illuminance takes a position, or a position, an axis and an "
                 "angle");
            return;
        }
        // Unrolled over the material's lights that shine from somewhere.
        for (Light& light : lights_) {
            if (!runLight(light, stmt.line))
                return;
            if (light.ambient)
                continue;
            openScope();
            declare("L", light.towards, stmt.line);
            declare("Cl", light.colour, stmt.line);
            if (args.size() == 3) {
                Value inside = withinCone(light.towards, args[1], args[2], stmt.line);
                if (!failed_)
                    branch(inside, stmt.body, {}, stmt.line, true);
            } else {
                block(stmt.body);
            }
            closeScope();
            if (failed_)
                return;
        }
        return;
    }
    const char* word = stmt.kind == Stmt::Illuminate ? "illuminate" : "solar";
    if (!running_) {
        fail(stmt.line, std::string(word) + " belongs to a light shader");
        return;
    }
    if (!running_->ambient) {
        fail(stmt.line, "a light shines once: one illuminate or solar a light");
        return;
    }
    if (!shape && !(stmt.kind == Stmt::Solar && args.size() == 2 && args[0].size == 3)) {
        fail(stmt.line,
             std::string(word) + (stmt.kind == Stmt::Illuminate
                                      ? " takes a position, or a position, an axis and an angle"
                                      : " takes the direction the light shines in and an angle"));
        return;
    }
    running_->ambient = false;
    Value fromLight;  // L as the light sees it: from the light towards the point
    Value inside;
    if (stmt.kind == Stmt::Illuminate) {
        fromLight = binaryValues('-', cache_["Ps"], args[0], stmt.line);
        if (args.size() == 3)
            inside = withinCone(fromLight, args[1], args[2], stmt.line);
    } else {
        // A distant light: every point is lit from the one direction.
        fromLight = args[0];
    }
    if (failed_)
        return;
    openScope();
    declare("L", fromLight, stmt.line);
    if (inside.valid)
        branch(inside, stmt.body, {}, stmt.line, true);
    else
        block(stmt.body);
    closeScope();
    if (failed_)
        return;
    Value colour = variables_["Cl"];
    if (!colour.valid) {
        fail(stmt.line, "light " + running_->ast->name + " never assigns Cl");
        return;
    }
    if (inside.valid)
        colour = select(inside, colour, sized(scalarLiteral(0), 3, stmt.line), stmt.line);
    running_->colour = colour;
    Value towards = fromLight;
    if (towards.literal)
        for (float& v : towards.lit) v = -v;
    else
        towards.op.negate = !towards.op.negate;
    running_->towards = towards;
}

Value Lowering::largest(const Value& a, float floor) {
    if (a.literal)
        return scalarLiteral(std::max(a.lit[0], floor));
    return emit(Op::Max, a.size, {operandOf(a), replicate(scalarLiteral(floor), 0)}, a.depth);
}

// diffuse, specular, phong and ambient over the material's lights; false for other names.
bool Lowering::lightingBuiltIn(const Expr& expr, const std::vector<Value>& args, Value& out) {
    const std::string& f = expr.name;
    if (language_ != Language::RenderMan ||
        !(f == "diffuse" || f == "specular" || f == "phong" || f == "ambient"))
        return false;
    int line = expr.line;
    size_t wanted = f == "ambient" ? 0 : f == "diffuse" ? 1 : 3;
    if (!argCount(expr, wanted, wanted))
        return true;
    for (const Value& arg : args)
        if (arg.size != (&arg == &args.back() && wanted == 3 ? 1 : 3)) {
            fail(line, f + (wanted == 1 ? " takes a normal"
                                        : " takes a normal, a vector to the eye and a float"));
            return true;
        }
    Value sum = sized(scalarLiteral(0), 3, line);
    Value exponent;
    for (Light& light : lights_) {
        if (!runLight(light, line))
            return true;
        if ((f == "ambient") != light.ambient)
            continue;
        if (f == "ambient") {
            sum = binaryValues('+', sum, light.colour, line);
            continue;
        }
        const Value& n = args[0];
        if (!light.unit.valid)
            light.unit = normalized(light.towards, line);
        const Value l = light.unit;
        Value facing = dotValues(l, n, line);
        Value amount;
        if (f == "diffuse") {
            amount = largest(facing, 0);
        } else {
            const Value& v = args[1];
            Value along;
            if (f == "specular") {
                along = dotValues(n, normalized(binaryValues('+', l, v, line), line), line);
            } else {
                // The eye vector mirrored about the normal.
                Value d = dotValues(v, n, line);
                Value twice = binaryValues('*', d, scalarLiteral(2), line);
                Value mirrored = binaryValues('-', binaryValues('*', twice, n, line), v, line);
                along = dotValues(mirrored, l, line);
            }
            if (!exponent.valid)
                exponent =
                    f == "specular" ? binaryValues('/', scalarLiteral(1), args[2], line) : args[2];
            if (failed_)
                return true;
            Value base = largest(along, 0);
            Value power = emit(Op::Pow, 1, {replicate(base, 0), replicate(exponent, 0)},
                               std::max(base.depth, exponent.depth), 1);
            // Lights behind the surface give no highlight.
            amount =
                emit(Op::Cmp, 1,
                     {replicate(facing, 0), replicate(power, 0), replicate(scalarLiteral(0), 0)},
                     power.depth);
        }
        sum = binaryValues('+', sum, binaryValues('*', light.colour, amount, line), line);
        if (failed_)
            return true;
    }
    out = sum;
    return true;
}

// The colour that leaves the program.
void Lowering::finish(const ShaderAst& ast) {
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

}  // namespace lowering

bool lowerShader(const ShaderAst& ast, const ShaderInstance& instance, Language language,
                 const std::vector<LightShader>& lights, Program& out, std::string& error) {
    lowering::Lowering lowering(instance, language, out);
    for (const LightShader& light : lights) lowering.addLight(*light.ast, *light.instance);
    if (lowering.run(ast))
        return true;
    error = lowering.error();
    return false;
}

}  // namespace melund
