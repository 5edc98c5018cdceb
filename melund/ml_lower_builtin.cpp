// The built-in functions of the three languages: maths, texture reads, colour spaces and the
// space changes of points and vectors. Each one is lowered into operations on values; the
// lighting built-ins, which need the material's lights, are in ml_lower_light.cpp.
#include <algorithm>
#include <cmath>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

bool Lowering::knownSpace(const Expr& expr) {
    static const char* const kColourSpaces[] = {"rgb", "hsv", "hsl"};
    static const char* const kPointSpaces[] = {"current", "camera", "shader", "object", "world"};
    bool colour = expr.name == "color";
    bool point = expr.name == "point" || expr.name == "vector" || expr.name == "normal";
    for (const char* space : kColourSpaces)
        if (colour && expr.space == space)
            return true;
    for (const char* space : kPointSpaces)
        if (point && expr.space == space)
            return true;
    fail(expr.line, "the space \"" + expr.space + "\" of a " + expr.name +
                        " is outside the supported subset: " +
                        (colour ? "give the colour in \"rgb\", \"hsv\" or \"hsl\""
                                : "give it in \"current\", \"camera\", \"shader\", "
                                  "\"object\" or \"world\""));
    return false;
}

// A colour given as hue, saturation and value or lightness (the hue in turns, red at 0)
// in rgb: the hue's distance from each primary's place picks how much of it there is.
Value Lowering::fromColourSpace(const std::string& space, const Value& c, int line) {
    if (!c.valid || c.size != 3)
        return c;
    const float offsets[4] = {1, 2 / 3.0f, 1 / 3.0f, 0};
    Value hue = binaryValues('+', component(c, 0), literalValue(offsets, 3), line);
    Value place = unary(
        Op::Abs, binaryValues('-', binaryValues('*', unary(Op::Frc, hue), scalarLiteral(6), line),
                              scalarLiteral(3), line));
    Value primaries = unary(Op::Sat, binaryValues('-', place, scalarLiteral(1), line));
    Value saturation = component(c, 1), third = component(c, 2);
    if (failed_)
        return Value();
    if (space == "hsv") {
        // v * mix(1, primaries, s)
        Value towards = binaryValues('-', primaries, scalarLiteral(1), line);
        return binaryValues(
            '*', third,
            binaryValues('+', scalarLiteral(1), binaryValues('*', saturation, towards, line), line),
            line);
    }
    // l + s (primaries - 1/2) (1 - |2 l - 1|)
    Value spread = binaryValues(
        '-', scalarLiteral(1),
        unary(Op::Abs, binaryValues('-', binaryValues('*', third, scalarLiteral(2), line),
                                    scalarLiteral(1), line)),
        line);
    Value chroma = binaryValues('*', saturation, spread, line);
    return binaryValues(
        '+', third,
        binaryValues('*', binaryValues('-', primaries, scalarLiteral(0.5f), line), chroma, line),
        line);
}

bool Lowering::oneOf(const std::string& word, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (word == name)
            return true;
    return false;
}

// sin or cos of a value, per component, each angle once (trigDone_ keeps what was made).
Value Lowering::trig(Op op, const Value& x) {
    if (x.sampler || !x.valid)
        return x;
    if (x.literal) {
        float values[4];
        for (int k = 0; k < 4; ++k)
            values[k] = op == Op::Sin ? std::sin(x.lit[k]) : std::cos(x.lit[k]);
        return literalValue(values, x.size);
    }
    const Operand& a = x.op;
    std::string key = std::to_string(int(op)) + ":" + std::to_string(int(a.kind)) + ":" +
                      std::to_string(a.index) + ":" + (a.negate ? "-" : "+");
    for (int c = 0; c < x.size; ++c) key += char('0' + a.swizzle[c]);
    auto done = trigDone_.find(key);
    if (done != trigDone_.end())
        return done->second;
    Value out = emit(op, x.size, {a}, x.depth);
    trigDone_[key] = out;
    return out;
}

// The standard functions that expand into arithmetic. False for a name that is none.
bool Lowering::builtIn(const Expr& expr, const std::vector<Value>& args, int depth, Value& out) {
    return angleBuiltIn(expr, args, depth, out) || vectorBuiltIn(expr, args, depth, out) ||
           stepBuiltIn(expr, args, depth, out) || roundingBuiltIn(expr, args, depth, out) ||
           powerBuiltIn(expr, args, depth, out);
}

// The largest whole number at most each component of x.
Value Lowering::floorOf(const Value& x, int line) {
    if (x.literal) {
        float values[4];
        for (int k = 0; k < 4; ++k) values[k] = std::floor(x.lit[k]);
        return literalValue(values, x.size);
    }
    Value fraction = emit(Op::Frc, x.size, {operandOf(x)}, x.depth);
    return binaryValues('-', x, fraction, line);
}

// sin, cos and tan, the refused inverses, and the components of a point.
bool Lowering::angleBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                            Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (oneOf(f, {"sin", "cos", "tan"})) {
        if (!argCount(expr, 1, 1))
            return true;
        if (f == "tan")
            out = arith('/', trig(Op::Sin, args[0]), trig(Op::Cos, args[0]));
        else
            out = trig(f == "sin" ? Op::Sin : Op::Cos, args[0]);
        return true;
    }
    if (oneOf(f, {"asin", "acos", "atan", "atan2", "sincos"})) {
        fail(line, f + " is outside the supported subset but for values known when "
                       "compiling: the targets have no inverse of sin, cos and tan; read "
                       "the curve from a texture, or use a polynomial of it");
        return true;
    }
    if (oneOf(f, {"xcomp", "ycomp", "zcomp"})) {
        if (!argCount(expr, 1, 1))
            return true;
        if (args[0].size != 3) {
            fail(line, f + " takes a point, vector or normal");
            return true;
        }
        out = component(args[0], f[0] - 'x');
        return true;
    }
    if (f == "comp") {
        if (!argCount(expr, 2, 2))
            return true;
        if (!args[1].literal || args[1].lit[0] < 0 || int(args[1].lit[0]) >= args[0].size) {
            fail(line, "comp needs a component number known when compiling");
            return true;
        }
        out = component(args[0], int(args[1].lit[0]));
        return true;
    }
    return false;
}

// cross, distance, faceforward, reflect and refract.
bool Lowering::vectorBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                             Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    Value one = scalarLiteral(1), zero = scalarLiteral(0);
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (f == "cross") {
        if (argCount(expr, 2, 2))
            out = cross(args[0], args[1], line);
        return true;
    }
    if (f == "distance") {
        if (argCount(expr, 2, 2))
            out = lengthOf(arith('-', args[0], args[1]), line);
        return true;
    }
    if (f == "faceforward") {
        // N turned to face against I (or against Nref when given).
        if (!argCount(expr, 2, 3))
            return true;
        const Value& n = args[0];
        Value towards = dotValues(args.size() == 3 ? args[2] : n, args[1], line);
        Value flipped = n;
        if (flipped.literal)
            for (float& v : flipped.lit) v = -v;
        else
            flipped.op.negate = !flipped.op.negate;
        if (towards.literal) {
            out = towards.lit[0] < 0 ? n : flipped;
            return true;
        }
        Operand a, b;
        if (fit(flipped, n.size, line, a, "a normal") && fit(n, n.size, line, b, "a normal"))
            out = emit(Op::Cmp, n.size, {replicate(towards, 0), a, b},
                       std::max(towards.depth, n.depth));
        return true;
    }
    if (f == "reflect") {
        if (!argCount(expr, 2, 2))
            return true;
        Value d = dotValues(args[0], args[1], line);
        out = arith('-', args[0], arith('*', arith('*', d, scalarLiteral(2)), args[1]));
        return true;
    }
    if (f == "refract") {
        if (!argCount(expr, 3, 3))
            return true;
        const Value &i = args[0], &n = args[1], &eta = args[2];
        if (eta.size != 1) {
            fail(line, "refract takes the ratio of indices as a float");
            return true;
        }
        Value d = dotValues(n, i, line);
        Value k =
            arith('-', one, arith('*', arith('*', eta, eta), arith('-', one, arith('*', d, d))));
        Value root = perComponent(Op::Rcp, perComponent(Op::Rsq, k, depth), depth);
        Value bent =
            arith('-', arith('*', eta, i), arith('*', arith('+', arith('*', eta, d), root), n));
        Value total = compare('<', k, zero, line);
        out = select(total, sized(zero, bent.size, line), bent, line);
        return true;
    }
    return false;
}

// step, smoothstep and sign.
bool Lowering::stepBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                           Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    Value one = scalarLiteral(1), zero = scalarLiteral(0);
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (oneOf(f, {"step"})) {
        if (!argCount(expr, 2, 2))
            return true;
        Value d = arith('-', args[1], args[0]);
        if (failed_)
            return true;
        if (d.literal) {
            float values[4];
            for (int k = 0; k < 4; ++k) values[k] = d.lit[k] >= 0 ? 1.0f : 0.0f;
            out = literalValue(values, d.size);
            return true;
        }
        out = emit(Op::Cmp, d.size, {operandOf(d), replicate(one, 0), replicate(zero, 0)}, depth);
        return true;
    }
    if (f == "smoothstep") {
        if (!argCount(expr, 3, 3))
            return true;
        Value range = arith('-', args[1], args[0]);
        Value t = arith('/', arith('-', args[2], args[0]), range);
        if (failed_)
            return true;
        if (!t.literal) {
            t = emit(Op::Sat, t.size, {operandOf(t)}, depth);
        } else {
            for (float& v : t.lit) v = std::min(1.0f, std::max(0.0f, v));
        }
        out = arith('*', arith('*', t, t),
                    arith('-', scalarLiteral(3), arith('*', t, scalarLiteral(2))));
        return true;
    }
    if (f == "sign") {
        if (!argCount(expr, 1, 1))
            return true;
        Value x = args[0];
        Value negative = x;
        negative.op.negate = !negative.op.negate;
        for (float& v : negative.lit) v = -v;
        Operand o1 = replicate(one, 0), o0 = replicate(zero, 0);
        if (x.literal) {
            float values[4];
            for (int k = 0; k < 4; ++k) values[k] = float((x.lit[k] > 0) - (x.lit[k] < 0));
            out = literalValue(values, x.size);
            return true;
        }
        Value up = emit(Op::Cmp, x.size, {operandOf(x), o1, o0}, depth);
        Value down = emit(Op::Cmp, x.size, {operandOf(negative), o1, o0}, depth);
        out = arith('-', up, down);
        return true;
    }
    return false;
}

// floor, ceil, fract and mod, each from the fraction of a value.
bool Lowering::roundingBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                               Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (f == "floor") {
        if (argCount(expr, 1, 1))
            out = floorOf(args[0], line);
        return true;
    }
    if (f == "ceil") {
        if (!argCount(expr, 1, 1))
            return true;
        Value negative = arith('*', args[0], scalarLiteral(-1));
        out = arith('*', floorOf(negative, line), scalarLiteral(-1));
        return true;
    }
    if (oneOf(f, {"fract", "frac"})) {
        if (argCount(expr, 1, 1))
            out = arith('-', args[0], floorOf(args[0], line));
        return true;
    }
    if (f == "mod") {
        if (argCount(expr, 2, 2))
            out = arith('-', args[0],
                        arith('*', args[1], floorOf(arith('/', args[0], args[1]), line)));
        return true;
    }
    return false;
}

// Roots, powers, logarithms and the angle units.
bool Lowering::powerBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                            Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (oneOf(f, {"sqrt", "inversesqrt", "rsqrt"})) {
        if (!argCount(expr, 1, 1))
            return true;
        Value inverse = perComponent(Op::Rsq, args[0], depth);
        out = f == "sqrt" ? perComponent(Op::Rcp, inverse, depth) : inverse;
        return true;
    }
    if (oneOf(f, {"exp", "exp2"})) {
        if (!argCount(expr, 1, 1))
            return true;
        Value power = f == "exp" ? arith('*', args[0], scalarLiteral(1.44269504f)) : args[0];
        out = perComponent(Op::Ex2, power, depth);
        return true;
    }
    if (oneOf(f, {"log", "log2"})) {
        if (!argCount(expr, 1, f == "log" && language_ == Language::RenderMan ? 2 : 1))
            return true;
        Value bits = perComponent(Op::Lg2, args[0], depth);
        if (args.size() == 2)
            out = arith('/', bits, perComponent(Op::Lg2, args[1], depth));
        else
            out = f == "log" ? arith('*', bits, scalarLiteral(0.69314718f)) : bits;
        return true;
    }
    if (f == "radians" || f == "degrees") {
        if (argCount(expr, 1, 1))
            out = arith('*', args[0], scalarLiteral(f == "radians" ? kPi / 180 : 180 / kPi));
        return true;
    }
    if (f == "pow" && (args.size() == 2 && (args[0].size > 1 || args[1].size > 1))) {
        int n = std::max(args[0].size, args[1].size);
        Operand a, b;
        if (!fit(args[0], n, line, a, "an operand") || !fit(args[1], n, line, b, "an operand"))
            return true;
        int temp = newTemp();
        for (int k = 0; k < n; ++k) {
            Operand x = a, y = b;
            for (int c = 0; c < 4; ++c) {
                x.swizzle[c] = a.swizzle[k];
                y.swizzle[c] = b.swizzle[k];
            }
            emitInto(temp, 1u << k, Op::Pow, {x, y});
        }
        out = tempValue(temp, n, depth);
        return true;
    }
    return false;
}

Value Lowering::texture(const Expr& expr, const std::vector<Value>& args) {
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
    Value read = tempValue(instr.dst, language_ == Language::RenderMan ? 3 : 4, depth);
    for (int c = 0; c < 4; ++c) read.op.swizzle[c] = std::min(sampler.channel + c, 3);
    return read;
}

// Functions of the languages that the targets cannot compute: refused before their
// arguments are looked at.
bool Lowering::refused(const Expr& expr) {
    const std::string& f = expr.name;
    int line = expr.line;
    if (oneOf(f,
              {"noise", "cellnoise", "pnoise", "snoise", "noise1", "noise2", "noise3", "noise4"})) {
        fail(line, f + " is outside the supported subset: the targets cannot compute it "
                       "within one pass, and the material scripts give a shader 2D "
                       "pictures only, no noise texture; read a noise picture with a 2D "
                       "texture lookup, a texture parameter named after the picture");
        return true;
    }
    if (oneOf(f,
              {"environment", "shadow", "bump", "textureCube", "texCUBE", "texture3D", "tex3D"})) {
        fail(line, f + " is outside the supported subset: the programs read 2D textures "
                       "only; read a picture with the 2D texture lookup");
        return true;
    }
    return false;
}

// transform, vtransform and ntransform between "current" and "camera", the one space the
// compiler works in, leave the value as it is; ctransform to "rgb" turns a colour from
// "rgb", "hsv" or "hsl". Other spaces need matrices of the scene the compiler is not given.
// False for other calls.
bool Lowering::spaceChange(const Expr& expr, Value& out) {
    const std::string& f = expr.name;
    bool colour = f == "ctransform";
    if (language_ != Language::RenderMan ||
        !(colour || f == "transform" || f == "vtransform" || f == "ntransform"))
        return false;
    size_t strings = 0;
    while (strings < expr.args.size() && expr.args[strings]->kind == Expr::Name &&
           expr.args[strings]->op == 's')
        ++strings;
    if (expr.args.size() != strings + 1 || strings < 1 || strings > 2) {
        fail(expr.line,
             f + " takes one or two space names and a value, as in " + f + "(\"current\", x)");
        return true;
    }
    const std::string to = expr.args[strings - 1]->name;
    const std::string from = strings == 2 ? expr.args[0]->name : (colour ? "rgb" : "current");
    auto ours = [](const std::string& space) { return space == "current" || space == "camera"; };
    bool known = colour ? to == "rgb" && (from == "rgb" || from == "hsv" || from == "hsl")
                        : ours(to) && ours(from);
    if (!known) {
        fail(expr.line, f + " from \"" + from + "\" to \"" + to +
                            "\" is outside the supported subset: " +
                            (colour ? "colours go to \"rgb\" from \"rgb\", \"hsv\" or \"hsl\""
                                    : "the compiler is given no matrices of the scene and works in "
                                      "\"current\" (\"camera\") space alone, so use the value as "
                                      "it is"));
        return true;
    }
    Value value = expression(*expr.args.back());
    if (failed_)
        return true;
    if (value.sampler || value.size != 3) {
        fail(expr.line, f + " takes a " + (colour ? "colour" : "point, vector or normal"));
        return true;
    }
    out = colour && from != "rgb" ? fromColourSpace(from, value, expr.line) : value;
    return true;
}

// An operation of one component applied to each component of a value.
Value Lowering::perComponent(Op op, const Value& value, int depth) {
    if (value.size == 1)
        return emit(op, 1, {replicate(value, 0)}, depth, 1);
    int temp = newTemp();
    for (int k = 0; k < value.size; ++k) emitInto(temp, 1u << k, op, {replicate(value, k)});
    return tempValue(temp, value.size, depth);
}

}  // namespace lowering
}  // namespace melund
