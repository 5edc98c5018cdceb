// Calls: the dispatch of a call expression to a user function, a constructor or cast, the
// texture lookup, a built-in or a lighting function, the functions of one operation (dot, mix,
// clamp, min, max, abs, pow), and the inlining of a user function at its call site: the programs
// have no calls, so a function's body is lowered again at each call. The built-ins themselves
// are in ml_lower_builtin.cpp, the lighting ones in ml_lower_light.cpp.
#include <algorithm>
#include <cmath>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

// Tries the kinds of call in a fixed order, so an earlier kind wins a shared name: refused and
// space-changing calls, fresnel and spline, argument lowering, noise, user functions, int and
// bool, matrices, HLSL mul, constructors and casts, the texture lookup, normalize and length, the
// built-ins and lighting functions, and last the single operations.
Value Lowering::call(const Expr& expr) {
    // A name in functions_ is a user function and skips refused() and spaceChange(); those checks,
    // and the RenderMan special cases below, apply only to names functions_ lacks.
    if (!functions_.count(expr.name) && refused(expr))
        return Value();
    Value changed;
    if (!functions_.count(expr.name) && spaceChange(expr, changed))
        return changed;
    const std::string& f = expr.name;
    // wantedSize_ is the size asked of this expression; it is kept in wanted for noise and set to
    // 1 while arguments are lowered, so the arguments don't inherit it.
    int wanted = wantedSize_;
    wantedSize_ = 1;
    int castSize = 0;
    // A cast lowers its first argument with the cast's size as wantedSize_; the loop puts 1 back
    // after each argument, so only the first one sees it.
    if (expr.op == 'c' && constructorSize(f, castSize))
        wantedSize_ = castSize;
    auto user = functions_.find(f);
    // fresnel and spline take the whole unlowered expression, before any argument is lowered here.
    if (user == functions_.end() && language_ == Language::RenderMan && f == "fresnel") {
        fresnel(expr);
        return nothing();
    }
    if (user == functions_.end() && language_ == Language::RenderMan && f == "spline")
        return spline(expr);
    std::vector<Value> args;
    for (size_t k = 0; k < expr.args.size(); ++k) {
        const Expr& arg = *expr.args[k];
        // The filter's name and width after filterstep's values: the targets have no filter.
        if (user == functions_.end() && language_ == Language::RenderMan && f == "filterstep" &&
            arg.kind == Expr::Name && arg.op == 's')
            break;
        // An argument in the place of an output parameter is the caller's variable itself, taken
        // by outputArgument, not a lowered expression.
        bool output = user != functions_.end() && k < user->second->params.size() &&
                      user->second->params[k].output;
        args.push_back(output ? outputArgument(arg) : expression(arg));
        wantedSize_ = 1;
        // The first argument that fails ends the call with an invalid value.
        if (failed_)
            return Value();
    }
    // noise gives a 3-vector only when the caller wanted 3 components, else a float.
    if (user == functions_.end() && language_ == Language::RenderMan &&
        oneOf(f, {"noise", "snoise", "cellnoise"}))
        return noise(expr, args, wanted == 3 ? 3 : 1);
    if (user != functions_.end())
        return inlineCall(*user->second, expr, args);
    if (f == "(") {
        fail(expr.line,
             "a list of values in ( ) needs its type before it, as in "
             "color (1, 0, 0)");
        return Value();
    }
    // int and bool are conversions only outside RenderMan; there they fall through to the later
    // checks.
    if (language_ != Language::RenderMan && (f == "int" || f == "bool"))
        return numberConversion(expr, args);
    int order = 0;
    if (matrixSize(f, order))
        return matrixConstruct(expr, order, args);
    if (language_ == Language::Hlsl && f == "mul")
        return mul(expr, args);
    // Past the matrix constructors and HLSL mul, no call takes a matrix, so any matrix argument
    // fails here.
    for (const Value& arg : args)
        if (arg.matrix) {
            fail(expr.line, "a " + matrixName(arg.size) + " is not an argument " + f +
                                " takes: index it for a vector");
            return Value();
        }
    int size = 0;
    if (constructorSize(expr.name, size)) {
        // A space given with the constructor must be one knownSpace accepts; hsv and hsl are then
        // converted after the components are built, while any other accepted space leaves them as
        // built.
        if (!expr.space.empty() && !knownSpace(expr))
            return Value();
        // 'c' marks a cast, which takes only the first argument; otherwise the arguments are
        // joined into the constructor's size.
        Value made = expr.op == 'c' ? cast(args[0], size, expr) : construct(expr, size, args);
        if (expr.space == "hsv" || expr.space == "hsl")
            return fromColourSpace(expr.space, made, expr.line);
        return made;
    }
    bool isTexture = (language_ == Language::RenderMan && f == "texture") ||
                     (language_ == Language::Glsl && f == "texture2D") ||
                     (language_ == Language::Hlsl && f == "tex2D");
    // Each language has its own lookup name; it takes one to three arguments and is the only call
    // a sampler argument may reach.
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
    // depth is the largest depth among the arguments and goes to the built-ins and single
    // operations as the depth of what they emit.
    for (const Value& arg : args) depth = std::max(depth, arg.depth);
    if (f == "normalize") {
        if (!argCount(expr, 1, 1))
            return Value();
        const Value& v = args[0];
        // A float or 2-vector fails: normalize works on 3 or 4 components.
        if (v.size < 3) {
            fail(expr.line, "normalize takes a 3-vector or 4-vector");
            return Value();
        }
        return normalized(v, expr.line);
    }
    if (f == "length") {
        if (!argCount(expr, 1, 1))
            return Value();
        return lengthOf(args[0], expr.line);
    }
    Value extra;
    // Only when one of these returns true is extra the result; otherwise the call goes on to
    // operationCall.
    if (builtIn(expr, args, depth, extra) || lightingBuiltIn(expr, args, extra))
        return extra;
    return operationCall(expr, args, depth);
}

// int and bool of GLSL and HLSL.
Value Lowering::numberConversion(const Expr& expr, const std::vector<Value>& args) {
    const std::string& f = expr.name;
    // Numbers are held as floats: int drops the fraction towards zero, bool is x != 0.
    if (!argCount(expr, 1, 1))
        return Value();
    const Value& x = args[0];
    if (x.size != 1) {
        fail(expr.line, f + "() takes a single value");
        return Value();
    }
    // bool goes through truth(); int keeps the whole part, so int(-2.7) is -2.
    if (f == "bool")
        return truth(x, expr.line);
    return truncated(x, expr.line);
}

// Each component with its fraction dropped towards zero.
Value Lowering::truncated(const Value& x, int line) {
    // A literal is folded per stored component: trunc(-2.7) is -2, trunc(2.7) is 2.
    if (x.literal) {
        float whole[4];
        for (int c = 0; c < 4; ++c) whole[c] = std::trunc(x.lit[c]);
        return literalValue(whole, x.size);
    }
    // Otherwise |x| - frac(|x|) is the whole part of the magnitude, and Cmp picks it where x >= 0
    // and its negation elsewhere: x = -2.7 gives |x| 2.7, fraction 0.7, whole 2, and the result
    // -2.
    Value magnitude = unary(Op::Abs, x);
    Value whole = binaryValues('-', magnitude, unary(Op::Frc, magnitude), line);
    Value negative = whole;
    negative.op.negate = !negative.op.negate;
    return emit(Op::Cmp, x.size, {operandOf(x), operandOf(whole), operandOf(negative)}, x.depth);
}

// The functions of one operation or two: dot, mix or lerp, clamp, saturate, min, max, abs and
// pow of floats; anything else is an unknown function.
Value Lowering::operationCall(const Expr& expr, const std::vector<Value>& args, int depth) {
    const std::string& f = expr.name;
    if (f == "dot") {
        if (!argCount(expr, 2, 2))
            return Value();
        return dotValues(args[0], args[1], expr.line);
    }
    // HLSL names the blend lerp, the other languages mix.
    bool isMix = (language_ == Language::Hlsl) ? f == "lerp" : f == "mix";
    if (isMix) {
        if (!argCount(expr, 3, 3))
            return Value();
        // The blend is sized to the wider of the two operands; fit() widens a float, so mix(v3, 0,
        // t) blends each component with 0.
        int n = std::max(args[0].size, args[1].size);
        Operand a, b, t;
        if (!fit(args[0], n, expr.line, a, "an operand") ||
            !fit(args[1], n, expr.line, b, "an operand") ||
            !fit(args[2], n, expr.line, t, "the blend"))
            return Value();
        // Lrp takes the blend first, so the sources are t, b, a: the result is a at t = 0 and b at
        // t = 1.
        return emit(Op::Lrp, n, {t, b, a}, depth);
    }
    if (f == "clamp") {
        if (!argCount(expr, 3, 3))
            return Value();
        int n = args[0].size;
        // Unlike allComponents, this compares all four stored components, not only the first size
        // of them.
        auto all = [](const Value& v, float number) {
            if (!v.literal)
                return false;
            for (float c : v.lit)
                if (c != number)
                    return false;
            return true;
        };
        // clamp(x, 0, 1) of an unknown x is one Sat; any other bounds become a Max with the low
        // bound, then a Min with the high bound.
        if (all(args[1], 0) && all(args[2], 1) && !args[0].literal)
            return emit(Op::Sat, n, {operandOf(args[0])}, depth);
        Operand x, low, high;
        if (!fit(args[0], n, expr.line, x, "an operand") ||
            !fit(args[1], n, expr.line, low, "a bound") ||
            !fit(args[2], n, expr.line, high, "a bound"))
            return Value();
        Value raised = emit(Op::Max, n, {x, low}, depth);
        return emit(Op::Min, n, {operandOf(raised), high}, depth);
    }
    if (f == "clip" && language_ == Language::Hlsl) {
        // clip(x): the pixel is discarded where a component of x is below 0.
        if (!argCount(expr, 1, 1))
            return Value();
        // The smallest component, found by a chain of scalar Min, is below 0 exactly when some
        // component is, so one discard test covers them all; the call's own value is a literal 0.
        Value least = component(args[0], 0);
        for (int c = 1; c < args[0].size; ++c)
            least = emit(Op::Min, 1, {operandOf(least), operandOf(component(args[0], c))}, depth);
        discardWhere(least, expr.line);
        return scalarLiteral(0);
    }
    if (f == "fmod" && language_ == Language::Hlsl) {
        // a - b * trunc(a / b): the remainder takes the sign of a.
        if (!argCount(expr, 2, 2))
            return Value();
        // fmod(-7, 2): quotient -3.5, truncated -3, then -7 - 2 * -3 = -1. A failed quotient, such
        // as a literal zero divisor, stops before the rest is built.
        Value quotient = binaryValues('/', args[0], args[1], expr.line);
        if (failed_)
            return Value();
        Value whole = truncated(quotient, expr.line);
        return binaryValues('-', args[0], binaryValues('*', args[1], whole, expr.line), expr.line);
    }
    if (f == "saturate" && language_ == Language::Hlsl) {
        if (!argCount(expr, 1, 1))
            return Value();
        // saturate keeps the argument's size and is one Sat over all its components.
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
        // pow takes floats only; each is read as its first component replicated.
        if (args[0].size != 1 || args[1].size != 1) {
            fail(expr.line, "pow takes values of one size or a float");
            return Value();
        }
        return emit(Op::Pow, 1, {replicate(args[0], 0), replicate(args[1], 0)}, depth, 1);
    }
    // notTaken() gets the first say on a name none of the cases took; only otherwise is it an
    // unknown function.
    if (notTaken(expr))
        return Value();
    fail(expr.line, "unknown function '" + f + "': define it before the shader uses it");
    return Value();
}

// What a call of a void function gives.
Value Lowering::nothing() {
    // A valid literal with the default fields, so a caller testing valid sees no failure.
    Value none;
    none.valid = true;
    none.literal = true;
    return none;
}

// The value an output parameter starts with: the caller's variable, which may have none yet.
Value Lowering::outputArgument(const Expr& arg) {
    // Only a plain name bound in variables_ qualifies; its value may still be invalid when the
    // variable has none yet, and inlineCall passes such a value through unsized.
    auto found = arg.kind == Expr::Name ? variables_.find(arg.name) : variables_.end();
    if (found != variables_.end())
        return found->second;
    fail(arg.line, "an output parameter takes a variable of the caller");
    return Value();
}

Value Lowering::inlineCall(const Function& function, const Expr& expr,
                           const std::vector<Value>& args) {
    // calling_ holds the functions being inlined now, so a name already in it is recursion; the
    // set's size is the depth of the nesting.
    if (calling_.count(function.name)) {
        fail(expr.line, "function '" + function.name +
                            "' calls itself: recursion is outside the supported subset, "
                            "as the targets have no calls; write it as a loop");
        return Value();
    }
    if (int(calling_.size()) >= kMaxInlineDepth) {
        fail(expr.line, "functions call each other too deeply");
        return Value();
    }
    // The count must match exactly: there are no default arguments.
    if (args.size() != function.params.size()) {
        fail(expr.line,
             function.name + " takes " + std::to_string(function.params.size()) + " arguments");
        return Value();
    }
    calling_.insert(function.name);
    ++functionDepth_;
    // Locals of the caller are not the function's: only its parameters and the shader's.
    std::map<std::string, Value> callers = variables_;
    std::map<std::string, Value> visible;
    // Only the shader outputs Ci, Oi and gl_FragColor are carried into the body; uniforms and
    // inputs still reach it through name()'s later lookups, not variables_.
    for (const char* output : {"Ci", "Oi", "gl_FragColor"})
        if (variables_.count(output))
            visible[output] = variables_[output];
    variables_ = visible;
    std::vector<std::map<std::string, Hidden>> outerScopes;
    // The caller's scopes are set aside so the body's declarations can't see or disturb them; the
    // counts of enclosing ifs, loops and switch are reset for the same reason, and all are
    // restored after the body.
    outerScopes.swap(scopes_);
    int outerIfs = dynamicIfs_, outerLoops = loops_, outerSwitch = switchLoops_;
    dynamicIfs_ = 0;
    loops_ = 0;
    switchLoops_ = -1;
    openScope();
    for (size_t k = 0; k < args.size() && !failed_; ++k) {
        const Param& param = function.params[k];
        // An output parameter must match the variable's size and kind exactly, as its value is
        // written back to that variable; input arguments are instead resized to the parameter's
        // type.
        if (param.output &&
            (args[k].size != param.type.size || args[k].matrix != param.type.matrix))
            fail(expr.line, "the output parameter '" + param.name + "' of " + function.name +
                                " takes a " + typeName(param.type.size) + " variable");
        else
            declare(param.name,
                    args[k].valid ? sized(args[k], param.type.size, expr.line, param.type.matrix)
                                  : args[k],
                    expr.line);
    }
    // functionResult_ is cleared so the return of an earlier call is not taken for this one's.
    functionResult_ = Value();
    if (!failed_)
        for (const Stmt& stmt : function.body) {
            // stopped() ends the walk of the body early.
            if (stopped())
                break;
            statement(stmt);
        }
    // The last values of the output parameters, before their scope closes.
    std::vector<std::pair<std::string, Value>> given;
    for (size_t k = 0; k < args.size() && !failed_; ++k)
        if (function.params[k].output)
            given.emplace_back(expr.args[k]->name, variables_[function.params[k].name]);
    closeScope();
    // returning_ is cleared so the caller's own statements continue after this call.
    returning_ = false;
    Value result = functionResult_;
    std::map<std::string, Value> after = variables_;
    scopes_.swap(outerScopes);
    // The caller's variables come back first, then the shader outputs as the body left them, then
    // the output parameters, so an output parameter given Ci ends with the parameter's last value.
    variables_ = callers;
    for (const char* output : {"Ci", "Oi", "gl_FragColor"})
        if (after.count(output))
            variables_[output] = after[output];
    for (const auto& output : given) variables_[output.first] = output.second;
    dynamicIfs_ = outerIfs;
    loops_ = outerLoops;
    switchLoops_ = outerSwitch;
    --functionDepth_;
    calling_.erase(function.name);
    if (failed_)
        return Value();
    // A void function gives nothing() whatever its body did; any other must have set
    // functionResult_ by a return.
    if (function.returnsVoid)
        return nothing();
    if (!result.valid) {
        fail(expr.line, "function '" + function.name + "' ends without returning a value");
        return Value();
    }
    // The result is resized to the declared return type.
    return sized(result, function.returnType.size, expr.line, function.returnType.matrix);
}

}  // namespace lowering
}  // namespace melund
