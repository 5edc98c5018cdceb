// Syntax tree to register operations. Values are kept as operands (a temporary, constant or
// interpolant with a swizzle and a sign) so swizzles and negation cost nothing; values made of
// literals only stay literal and are folded, so vec4(1.0, 0.0, 0.0, 1.0) or 2.0 * 0.5 become one
// constant. A variable holds the operand of its latest value: without control flow every
// assignment simply makes a new value.
//
// This file: the entry, the uniforms and inputs of main with their registers (a formal's value,
// its default, or a constant folded in), and the colour that leaves the program. It lowers no
// expression or statement itself: those are the other parts, named in ml_lower_state.h.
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
    if (ast.returnType.matrix) {
        fail(1, "main returns a colour, not a " + matrixName(ast.returnType.size));
        return false;
    }
    for (const Function& function : ast.functions) functions_[function.name] = &function;
    ast_ = &ast;
    for (const char* output : {"Ci", "Oi", "gl_FragColor"})
        if (isOutput(output)) {
            Value unset;
            unset.size = outputSize(output);
            variables_[output] = unset;
        }
    if (ast.kind == ShaderAst::Imager)
        startImager();
    declareOutputs(ast);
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
        if (param.type.matrix && !param.constant) {
            fail(param.line, "a uniform " + matrixName(param.type.size) + " ('" + param.name +
                                 "') is not one the compiler takes: a formal carries a float, a "
                                 "vector or a texture; make the matrix in the shader from vector "
                                 "uniforms, as " +
                                 matrixName(param.type.size) + "(a, b, c" +
                                 (param.type.size == 4 ? ", d)" : ")"));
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

// An imager works on the scene's picture, which the imager's material reads as the texture
// SCENE at the full-screen square's coordinates: Ci starts as its colour, Oi and alpha as 1.
void Lowering::startImager() {
    SamplerEntry entry;
    entry.formalName = "ml_scene";
    entry.file = "SCENE";
    program_.samplers.push_back(entry);
    Value coordinates;
    interpolantValue("T", 2, coordinates);
    variables_["Ci"] = textureRead(coordinates, int(program_.samplers.size() - 1), 3);
    variables_["Oi"] = sized(scalarLiteral(1), 3, 1);
    variables_["alpha"] = scalarLiteral(1);
}

// A shader's output parameters are variables of its body from the start, so that any branch
// may assign them. One the scene gives no value starts at its default, which takes no register
// when it is known when compiling; the rest read their formal.
void Lowering::declareOutputs(const ShaderAst& ast) {
    for (const Param& param : ast.uniforms) {
        if (!param.output || failed_)
            continue;
        if (param.type.sampler) {
            fail(param.line, "an output parameter cannot be a texture");
            return;
        }
        Value value;
        if (!instance_->formals.count(param.name) && param.init &&
            initialValue(param, "default", value) && value.literal)
            value = sized(value, param.type.size, param.line);
        else if (!instance_->formals.count(param.name) && !param.init)
            value = sized(scalarLiteral(0), param.type.size, param.line);
        else if (!failed_)
            uniformValue(param.name, param.line, value);
        if (!failed_)
            variables_[param.name] = value;
    }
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
        if (param.type.matrix) {
            bool known = init.matrix && init.size == param.type.size;
            for (const Value& part : init.parts) known = known && part.literal;
            if (!known) {
                fail(param.init->line, "the const '" + name + "' takes a " +
                                           matrixName(param.type.size) + " known when compiling");
                return true;
            }
            out = init;
            cache_[name] = out;
            return true;
        }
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
        samplerUniform(name, param, given, line, out);
        return true;
    }
    float values[4] = {0, 0, 0, 0};
    int size = param.type.size;
    if (!uniformNumbers(name, param, given, line, values))
        return true;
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

// A texture uniform: its picture, from the formal or the default, in the sampler list.
void Lowering::samplerUniform(const std::string& name, const Param& param, const FormalValue* given,
                              int line, Value& out) {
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
            return;
        }
    SamplerEntry entry;
    entry.formalName = formalName(name);
    entry.file = file;
    program_.samplers.push_back(entry);
    out.valid = true;
    out.sampler = true;
    out.samplerIndex = int(program_.samplers.size() - 1);
    cache_[name] = out;
}

// The four numbers of a float or vector uniform: the formal given, else its default. False
// with the message when neither fits.
bool Lowering::uniformNumbers(const std::string& name, const Param& param, const FormalValue* given,
                              int line, float (&values)[4]) {
    int size = param.type.size;
    if (given) {
        if (given->kind == FormalValue::String) {
            fail(line, "'" + name + "' is a " + typeName(size) + " and was given a string");
            return false;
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
                    return false;
                if (init.literal)
                    values[3] = init.lit[init.size == 1 ? 0 : 3];
            }
        }
    } else if (param.init) {
        Value init;
        if (!initialValue(param, "default", init))
            return false;
        if (!init.literal) {
            fail(param.init->line, "the default of '" + name + "' must be a constant");
            return false;
        }
        if (init.size != size && init.size != 1) {
            fail(param.init->line, "the default of '" + name + "' is a " + typeName(init.size) +
                                       ", not a " + typeName(size));
            return false;
        }
        for (int k = 0; k < 4; ++k) values[k] = init.lit[init.size == 1 ? 0 : k];
        if (size == 3)
            values[3] = 1;
    }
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
    for (const Param& param : ast.inputs)
        if (param.type.matrix) {
            fail(param.line, "an input of type " + matrixName(param.type.size) +
                                 " is not one the compiler can feed: the interpolants are "
                                 "vectors");
            return false;
        }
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
            if (interpolant.empty() && param.semantic.compare(0, 8, "TEXCOORD") == 0) {
                // Another texture set of the object: the usual second set of a light map.
                fail(param.line, "semantic " + param.semantic +
                                     " is not one the compiler can feed: " + kOnlyFirstTextureSet +
                                     " (TEXCOORD0)");
                return false;
            }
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
    if (discarded_.valid && !(discarded_.literal && discarded_.lit[0] >= 0)) {
        // Both targets' kill reads a whole temporary, every component of it.
        Operand below = operandOf(discarded_);
        for (int& c : below.swizzle) c = below.swizzle[0];
        Value spread = emit(Op::Mov, 4, {below}, discarded_.depth);
        Instr kill;
        kill.op = Op::Kil;
        kill.src[0] = operandOf(spread);
        kill.sourceCount = 1;
        program_.code.push_back(kill);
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
