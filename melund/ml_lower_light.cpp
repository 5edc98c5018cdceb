// Lights: each light shader of the material runs once where the surface first asks for it, its
// illuminate or solar statement gives L and Cl, and illuminance loops and the lighting built-ins
// (diffuse, specular, ambient, phong) sum over the lights. Nothing here reads files or knows the
// targets: it lowers into the same operations as the rest.
#include <algorithm>
#include <cmath>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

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
    // An ambient light has no direction, and the textbook one says so with L = 0; a light that
    // shines declares its own L inside illuminate or solar, which hides this one.
    variables_["L"] = sized(scalarLiteral(0), 3, line);
    running_ = &light;
    declareOutputs(*light.ast);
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
    if (stmt.kind == Stmt::Illuminance)
        illuminance(stmt, args, shape);
    else
        lightShines(stmt, args, shape);
}

// illuminance: its body once for each light of the material that shines from somewhere.
void Lowering::illuminance(const Stmt& stmt, const std::vector<Value>& args, bool shape) {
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
}

// illuminate or solar in a light shader: L and Cl of the light for the surface point.
void Lowering::lightShines(const Stmt& stmt, const std::vector<Value>& args, bool shape) {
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

}  // namespace lowering
}  // namespace melund
