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

// sin, cos and tan, their inverses, and the components of a point.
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
    if (oneOf(f, {"asin", "acos"})) {
        if (argCount(expr, 1, 1))
            out = arcCosine(args[0], f == "asin", line);
        return true;
    }
    // atan(y, x) in RenderMan and GLSL, atan2(y, x) in HLSL.
    if (f == "atan" || (f == "atan2" && language_ == Language::Hlsl)) {
        size_t low = f == "atan2" ? 2 : 1, high = language_ == Language::Hlsl ? low : 2;
        if (argCount(expr, low, high))
            out = args.size() == 2 ? arcTangent(args[0], args[1], line)
                                   : arcTangent(args[0], Value(), line);
        return true;
    }
    if (f == "sincos") {
        fail(line, "sincos is outside the supported subset: take sin and cos of the angle");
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

// test >= 0 ? yes : no per component, folded when all three are known when compiling.
Value Lowering::whereNonNegative(const Value& test, const Value& yes, const Value& no, int line) {
    int n = std::max({test.size, yes.size, no.size});
    if (test.literal && yes.literal && no.literal) {
        float values[4];
        for (int k = 0; k < 4; ++k) {
            auto at = [k](const Value& v) { return v.lit[v.size == 1 ? 0 : k]; };
            values[k] = at(test) >= 0 ? at(yes) : at(no);
        }
        return literalValue(values, n);
    }
    Operand t, a, b;
    if (!fit(test, n, line, t, "a value") || !fit(yes, n, line, a, "a value") ||
        !fit(no, n, line, b, "a value"))
        return Value();
    return emit(Op::Cmp, n, {t, a, b}, std::max({test.depth, yes.depth, no.depth}));
}

// acos (or asin) of each component by the polynomial of Abramowitz and Stegun, 4.4.45:
// acos |x| = sqrt(1 - |x|) (a0 + a1 |x| + a2 x^2 + a3 |x|^3), off by less than 7e-5, and
// acos -x = pi - acos x.
Value Lowering::arcCosine(const Value& x, bool sine, int line) {
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    if (x.literal) {
        float values[4];
        for (int k = 0; k < 4; ++k) {
            float v = std::min(1.0f, std::max(-1.0f, x.lit[k]));
            values[k] = sine ? std::asin(v) : std::acos(v);
        }
        return literalValue(values, x.size);
    }
    Value magnitude = unary(Op::Sat, unary(Op::Abs, x));
    Value poly = scalarLiteral(-0.0187293f);
    for (float c : {0.0742610f, -0.2121144f, 1.5707288f})
        poly = arith('+', arith('*', poly, magnitude), scalarLiteral(c));
    Value root = perComponent(
        Op::Rcp, perComponent(Op::Rsq, arith('-', scalarLiteral(1), magnitude), x.depth), x.depth);
    Value near = arith('*', root, poly);
    Value angle = whereNonNegative(x, near, arith('-', scalarLiteral(kPi), near), line);
    return sine ? arith('-', scalarLiteral(kPi / 2), angle) : angle;
}

// atan of each component of y, or of y / x in the quadrant of (x, y) when x is given: the
// smaller of the two magnitudes over the larger is within 0 and 1, where the odd polynomial of
// Abramowitz and Stegun, 4.4.47, is off by less than 1e-5; the quadrant folds it out.
Value Lowering::arcTangent(const Value& y, const Value& x, int line) {
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    bool pair = x.valid;
    if (y.literal && (!pair || x.literal)) {
        float values[4];
        for (int k = 0; k < 4; ++k)
            values[k] =
                pair ? std::atan2(y.lit[k], x.lit[x.size == 1 ? 0 : k]) : std::atan(y.lit[k]);
        return literalValue(values, std::max(y.size, pair ? x.size : 1));
    }
    Value across = unary(Op::Abs, y);
    Value along = pair ? unary(Op::Abs, x) : sized(scalarLiteral(1), y.size, line);
    Value low = arith('-', across, along);  // at least 0 where |y| >= |x|
    Value small = whereNonNegative(low, along, across, line);
    Value large = whereNonNegative(low, across, along, line);
    Value t = arith('*', small, perComponent(Op::Rcp, large, large.depth));
    Value square = arith('*', t, t);
    Value poly = scalarLiteral(0.0208351f);
    for (float c : {-0.0851330f, 0.1801410f, -0.3302995f, 0.9998660f})
        poly = arith('+', arith('*', poly, square), scalarLiteral(c));
    Value angle = arith('*', poly, t);
    angle = whereNonNegative(low, arith('-', scalarLiteral(kPi / 2), angle), angle, line);
    if (pair)
        angle = whereNonNegative(x, angle, arith('-', scalarLiteral(kPi), angle), line);
    Value negative = angle;
    negative.op.negate = !negative.op.negate;
    return whereNonNegative(y, angle, negative, line);
}

// cross, distance, faceforward, reflect and refract.
bool Lowering::vectorBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                             Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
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
        if (argCount(expr, 2, 2))
            out = reflected(args[0], args[1], line);
        return true;
    }
    if (f == "refract") {
        if (argCount(expr, 3, 3))
            out = refracted(args[0], args[1], args[2], line);
        return true;
    }
    return false;
}

// i mirrored about n.
Value Lowering::reflected(const Value& i, const Value& n, int line) {
    Value d = dotValues(i, n, line);
    Value twice = binaryValues('*', d, scalarLiteral(2), line);
    return binaryValues('-', i, binaryValues('*', twice, n, line), line);
}

// i bent through a surface of normal n by the ratio of indices eta by Snell's law; 0 where the
// light is reflected whole.
Value Lowering::refracted(const Value& i, const Value& n, const Value& eta, int line) {
    if (eta.size != 1) {
        fail(line, "refract takes the ratio of indices as a float");
        return Value();
    }
    Value one = scalarLiteral(1), zero = scalarLiteral(0);
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    int depth = std::max({i.depth, n.depth, eta.depth});
    Value d = dotValues(n, i, line);
    Value k = arith('-', one, arith('*', arith('*', eta, eta), arith('-', one, arith('*', d, d))));
    Value root = perComponent(Op::Rcp, perComponent(Op::Rsq, k, depth), depth);
    Value bent =
        arith('-', arith('*', eta, i), arith('*', arith('+', arith('*', eta, d), root), n));
    Value total = compare('<', k, zero, line);
    if (failed_)
        return Value();
    return select(total, sized(zero, bent.size, line), bent, line);
}

// spline([basis,] x, k0, k1, ...): the Catmull-Rom spline through the knots (the first and the
// last only steer the ends: x = 0 gives k1, x = 1 the last but one), or with "linear" the
// broken line through all of them. Every knot is weighed by the basis function of its distance
// from x in knot units, four knots side by side in one vector, so no knot is picked by an
// index the targets do not have.
Value Lowering::spline(const Expr& expr) {
    int line = expr.line;
    size_t first = 0;
    std::string basis = "catmull-rom";
    if (!expr.args.empty() && expr.args[0]->kind == Expr::Name && expr.args[0]->op == 's') {
        basis = expr.args[0]->name;
        first = 1;
    }
    bool linear = basis == "linear";
    if (!linear && basis != "catmull-rom") {
        fail(line, "the spline basis \"" + basis +
                       "\" is not one the compiler takes: use \"catmull-rom\" or \"linear\"");
        return Value();
    }
    size_t fewest = linear ? 2 : 4;
    if (expr.args.size() < first + 1 + fewest) {
        fail(line, "spline takes the value and at least " + std::to_string(fewest) + " knots");
        return Value();
    }
    std::vector<Value> knots;
    Value x;
    for (size_t k = first; k < expr.args.size(); ++k) {
        Value v = expression(*expr.args[k]);
        if (failed_)
            return Value();
        if (k == first)
            x = v;
        else
            knots.push_back(v);
    }
    int size = knots[0].size;
    for (const Value& knot : knots)
        if (knot.sampler || knot.size != size || (size != 1 && size != 3)) {
            fail(line, "the knots of a spline are floats, or colours or points, all of one type");
            return Value();
        }
    if (x.sampler || x.size != 1) {
        fail(line, "spline takes a float where to read the curve");
        return Value();
    }
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    int spans = int(knots.size()) - (linear ? 1 : 3);
    // Known knots are cheaper as each span's coefficients, one constant a span and channel;
    // past a dozen of those the weights of four knots a constant leave more registers free.
    bool known = spans * size <= 12;
    for (const Value& knot : knots) known = known && knot.literal;
    if (known)
        return splineOfKnownKnots(x, knots, spans, linear, line);
    // Where x falls, in knots from the first.
    Value place = arith('+', arith('*', unary(Op::Sat, x), scalarLiteral(float(spans))),
                        scalarLiteral(linear ? 0.0f : 1.0f));
    Value zero = scalarLiteral(0), one = scalarLiteral(1), two = scalarLiteral(2);
    Value sum;
    for (size_t group = 0; group < knots.size(); group += 4) {
        const float index[4] = {float(group), float(group + 1), float(group + 2), float(group + 3)};
        Value distance = unary(Op::Abs, arith('-', sized(place, 4, line), literalValue(index, 4)));
        Value weight;
        if (linear) {
            weight = largest(arith('-', one, distance), 0);
        } else {
            Value square = arith('*', distance, distance);
            Value near = arith(
                '+',
                arith('*',
                      arith('-', arith('*', distance, scalarLiteral(1.5f)), scalarLiteral(2.5f)),
                      square),
                one);
            Value far =
                arith('+',
                      arith('*',
                            arith('-',
                                  arith('*',
                                        arith('+', arith('*', distance, scalarLiteral(-0.5f)),
                                              scalarLiteral(2.5f)),
                                        distance),
                                  scalarLiteral(4)),
                            distance),
                      two);
            weight = whereNonNegative(
                arith('-', one, distance), near,
                whereNonNegative(arith('-', two, distance), far, sized(zero, 4, line), line), line);
        }
        std::vector<Value> channels;
        for (int c = 0; c < size; ++c) {
            std::vector<Value> parts;
            for (size_t k = group; k < group + 4; ++k)
                parts.push_back(k < knots.size() ? component(knots[k], c) : zero);
            Expr shape;
            shape.line = line;
            shape.name = "spline";
            channels.push_back(dotValues(weight, construct(shape, 4, parts), line));
        }
        Value part = channels[0];
        if (size == 3) {
            Expr shape;
            shape.line = line;
            shape.name = "spline";
            part = construct(shape, 3, channels);
        }
        if (failed_)
            return Value();
        sum = sum.valid ? arith('+', sum, part) : part;
    }
    return sum;
}

// A spline whose knots are known when compiling: each span's cubic (or line) has its four
// coefficients worked out here, the span x falls in picks them, one select a span, and one dot
// product with the powers of the place within the span gives each channel.
Value Lowering::splineOfKnownKnots(const Value& x, const std::vector<Value>& knots, int spans,
                                   bool linear, int line) {
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    int size = knots[0].size;
    Value place = arith('*', unary(Op::Sat, x), scalarLiteral(float(spans)));
    Value span = floorOf(place, line);
    if (!span.literal)
        span = emit(Op::Min, 1, {replicate(span, 0), replicate(scalarLiteral(float(spans - 1)), 0)},
                    span.depth, 1);
    else
        span = scalarLiteral(std::min(span.lit[0], float(spans - 1)));
    Value t = arith('-', place, span);
    Value square = arith('*', t, t);
    Expr shape;
    shape.line = line;
    shape.name = "spline";
    Value powers = construct(shape, 4, {scalarLiteral(1), t, square, arith('*', square, t)});
    std::vector<Value> channels;
    for (int c = 0; c < size && !failed_; ++c) {
        Value picked;
        for (int at = 0; at < spans; ++at) {
            auto k = [&](int i) { return knots[at + i].lit[c]; };
            float coefficients[4] = {k(0), k(1) - k(0), 0, 0};
            if (!linear) {
                coefficients[0] = k(1);
                coefficients[1] = 0.5f * (k(2) - k(0));
                coefficients[2] = k(0) - 2.5f * k(1) + 2 * k(2) - 0.5f * k(3);
                coefficients[3] = -0.5f * k(0) + 1.5f * k(1) - 1.5f * k(2) + 0.5f * k(3);
            }
            Value these = literalValue(coefficients, 4);
            picked = at == 0 ? these
                             : whereNonNegative(arith('-', span, scalarLiteral(at - 0.5f)), these,
                                                picked, line);
        }
        channels.push_back(dotValues(picked, powers, line));
    }
    if (failed_)
        return Value();
    return size == 1 ? channels[0] : construct(shape, 3, channels);
}

// noise, snoise and cellnoise of a float, of two floats or of a point, one value (or, where the
// value is cast to or stored in a colour, point or vector, three) read from the material's noise
// volume: gradient noise from 0 to 1 with mean 0.5 that repeats every kNoiseCells units. snoise
// is the same from -1 to 1; cellnoise is constant over each unit cell, the noise at its middle.
Value Lowering::noise(const Expr& expr, const std::vector<Value>& args, int size) {
    int line = expr.line;
    const std::string& f = expr.name;
    if (!argCount(expr, 1, 2))
        return Value();
    for (const Value& arg : args)
        if (arg.size != (args.size() == 2 ? 1 : arg.size) || (arg.size != 1 && arg.size != 3)) {
            fail(line, f + " takes a float, two floats or a point");
            return Value();
        }
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    // Where in the volume: the lattice's units over its size; a float or a pair of floats
    // reads a plane of it away from the lattice points, where gradient noise is always 0.5.
    std::vector<Value> parts;
    for (const Value& arg : args)
        for (int c = 0; c < arg.size; ++c) parts.push_back(component(arg, c));
    const float away[2] = {0.37f, 0.61f};
    while (parts.size() < 3) parts.push_back(scalarLiteral(away[parts.size() - 1]));
    Expr shape;
    shape.line = line;
    shape.name = f;
    Value place = construct(shape, 3, parts);
    if (f == "cellnoise")
        place = arith('+', floorOf(place, line), scalarLiteral(0.5f));
    place = arith('*', place, scalarLiteral(1.0f / kNoiseCells));
    if (failed_)
        return Value();
    if (noiseSampler_ < 0) {
        SamplerEntry entry;
        entry.formalName = "ml_noise";
        entry.file = kNoiseTexture;
        entry.volume = true;
        program_.samplers.push_back(entry);
        noiseSampler_ = int(program_.samplers.size() - 1);
    }
    // Three values from three places far apart in the volume, for a colour or a point.
    const float offsets[3][3] = {
        {0, 0, 0}, {0.4137f, 0.2291f, 0.7719f}, {0.8563f, 0.6683f, 0.3347f}};
    std::vector<Value> channels;
    for (int k = 0; k < size; ++k) {
        Value at = k == 0 ? place : unary(Op::Frc, arith('+', place, literalValue(offsets[k], 3)));
        if (failed_)
            return Value();
        Value texel = textureRead(at, noiseSampler_, 3);
        channels.push_back(component(texel, 0));
    }
    Value out = size == 1 ? channels[0] : construct(shape, 3, channels);
    if (f == "snoise")
        out = arith('-', arith('*', out, scalarLiteral(2)), scalarLiteral(1));
    return out;
}

// fresnel(I, N, eta, Kr, Kt [, R, T]): the share of light a surface reflects and the share it
// lets through by Fresnel's formula for unpolarised light, and the reflected and refracted
// directions. eta is the ratio of the index on I's side to the index beyond the surface, as
// for refract; all of the light is reflected where it cannot pass.
void Lowering::fresnel(const Expr& expr) {
    int line = expr.line;
    if (!argCount(expr, 5, 7))
        return;
    std::vector<Value> args;
    for (size_t k = 0; k < 3; ++k) {
        args.push_back(expression(*expr.args[k]));
        if (failed_)
            return;
    }
    const Value &incident = args[0], &normal = args[1], &eta = args[2];
    if (incident.size != 3 || normal.size != 3 || eta.size != 1 || incident.sampler ||
        normal.sampler) {
        fail(line, "fresnel takes a vector, a normal and the ratio of indices as a float");
        return;
    }
    const char* shapes[] = {"Kr", "Kt", "R", "T"};
    for (size_t k = 3; k < expr.args.size(); ++k) {
        const Expr& target = *expr.args[k];
        int wanted = k < 5 ? 1 : 3;
        auto found = target.kind == Expr::Name ? variables_.find(target.name) : variables_.end();
        if (found == variables_.end() || found->second.size != wanted) {
            fail(line, std::string("fresnel gives ") + shapes[k - 3] + " into a " +
                           (wanted == 1 ? "float" : "vector") + " variable");
            return;
        }
    }
    auto arith = [&](char op, const Value& a, const Value& b) {
        return binaryValues(op, a, b, line);
    };
    Value one = scalarLiteral(1), zero = scalarLiteral(0);
    Value cosine = arith('*', dotValues(normalized(incident, line), normalized(normal, line), line),
                         scalarLiteral(-1));
    Value ratio = arith('/', one, eta);
    Value square =
        arith('-', arith('+', arith('*', ratio, ratio), arith('*', cosine, cosine)), one);
    Value g = perComponent(Op::Rcp, perComponent(Op::Rsq, largest(square, 0), eta.depth),
                           std::max(square.depth, eta.depth));
    Value a = arith('/', arith('-', g, cosine), arith('+', g, cosine));
    Value b = arith('/', arith('-', arith('*', cosine, arith('+', g, cosine)), one),
                    arith('+', arith('*', cosine, arith('-', g, cosine)), one));
    Value kr = arith('*', arith('*', arith('*', a, a), scalarLiteral(0.5f)),
                     arith('+', one, arith('*', b, b)));
    if (failed_)
        return;
    kr = select(compare('<', square, zero, line), one, kr, line);
    Value results[4] = {kr, arith('-', one, kr), Value(), Value()};
    if (expr.args.size() > 5)
        results[2] = reflected(incident, normal, line);
    if (expr.args.size() > 6)
        results[3] = refracted(incident, normal, eta, line);
    if (failed_)
        return;
    for (size_t k = 3; k < expr.args.size(); ++k) variables_[expr.args[k]->name] = results[k - 3];
}

// step, filterstep, smoothstep and sign.
bool Lowering::stepBuiltIn(const Expr& expr, const std::vector<Value>& args, int depth,
                           Value& out) {
    const std::string& f = expr.name;
    int line = expr.line;
    Value one = scalarLiteral(1), zero = scalarLiteral(0), two = scalarLiteral(2);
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
    if (f == "filterstep" && language_ == Language::RenderMan) {
        // The targets give no derivatives, so no filter width of their own: a step, or with
        // the range x covers the smoothstep across that range. The filter's name and width
        // that may follow change nothing.
        if (args.size() < 2) {
            argCount(expr, 2, 2);
            return true;
        }
        const Value &edge = args[0], &from = args[1];
        if (args.size() == 2) {
            out = whereNonNegative(arith('-', from, edge), one, zero, line);
            return true;
        }
        const Value& to = args[2];
        Value half = arith('*', unary(Op::Abs, arith('-', to, from)), scalarLiteral(0.5f));
        Value middle = arith('*', arith('+', from, to), scalarLiteral(0.5f));
        Value t = arith('/', arith('-', arith('+', middle, half), edge), arith('*', half, two));
        if (failed_)
            return true;
        t = unary(Op::Sat, t);
        out = arith('*', arith('*', t, t), arith('-', scalarLiteral(3), arith('*', t, two)));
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
    if (program_.samplers[sampler.samplerIndex].cube) {
        fail(expr.line, "'" + program_.samplers[sampler.samplerIndex].formalName +
                            "' is read as a cube map by environment, so " + expr.name +
                            " cannot read it as a picture");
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
    return textureRead(coordinates, sampler.samplerIndex, language_ == Language::RenderMan ? 3 : 4,
                       sampler.channel);
}

// environment(name, R): the colour of the cube map `name` in the direction R, its picture
// faces given by the scene. A texture parameter read this way is a cube map for the whole
// material, so it cannot be read as a picture too.
Value Lowering::environment(const Expr& expr, const std::vector<Value>& args) {
    if (!argCount(expr, 2, 2))
        return Value();
    const Value& sampler = args[0];
    if (!sampler.sampler) {
        fail(expr.line, "environment needs a texture as its first argument");
        return Value();
    }
    if (args[1].sampler || args[1].size != 3) {
        fail(expr.line, "environment reads in a direction: a point, vector or normal");
        return Value();
    }
    SamplerEntry& entry = program_.samplers[sampler.samplerIndex];
    for (const Instr& instr : program_.code)
        if (instr.op == Op::Tex && instr.sampler == sampler.samplerIndex && !instr.cube) {
            fail(expr.line, "'" + entry.formalName +
                                "' is read as a picture by texture, so environment cannot read "
                                "it as a cube map");
            return Value();
        }
    entry.cube = true;
    return textureRead(args[1], sampler.samplerIndex, 3, sampler.channel);
}

// One read of a texture unit at the coordinates, as a value of `size` components from the
// channel given on.
Value Lowering::textureRead(const Value& coordinates, int unit, int size, int channel) {
    Instr instr;
    instr.op = Op::Tex;
    instr.volume = program_.samplers[unit].volume;
    instr.cube = program_.samplers[unit].cube;
    instr.dst = newTemp();
    instr.src[0] = operandOf(coordinates);
    instr.sourceCount = 1;
    instr.sampler = unit;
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
    Value read = tempValue(instr.dst, size, depth);
    for (int c = 0; c < 4; ++c) read.op.swizzle[c] = std::min(channel + c, 3);
    return read;
}

// Functions of the languages that the targets cannot compute: refused before their
// arguments are looked at.
bool Lowering::refused(const Expr& expr) {
    const std::string& f = expr.name;
    int line = expr.line;
    if (language_ == Language::RenderMan && oneOf(f, {"noise", "snoise", "cellnoise"}))
        return false;
    if (oneOf(f,
              {"noise", "cellnoise", "pnoise", "snoise", "noise1", "noise2", "noise3", "noise4"})) {
        fail(line, f + " is outside the supported subset: the targets cannot compute it "
                       "within one pass, and the material scripts give a shader 2D "
                       "pictures only, no noise texture; read a noise picture with a 2D "
                       "texture lookup, a texture parameter named after the picture");
        return true;
    }
    if (oneOf(f, {"shadow", "bump", "textureCube", "texCUBE", "texture3D", "tex3D"})) {
        fail(line, f + " is outside the supported subset: the programs read 2D textures "
                       "only; read a picture with the 2D texture lookup");
        return true;
    }
    return false;
}

// Built-ins of the languages that no target here computes: said so, rather than taken for a
// function the shader forgot to define. False for other names.
bool Lowering::notTaken(const Expr& expr) {
    const std::string& f = expr.name;
    const char* why = nullptr;
    if (language_ == Language::RenderMan) {
        if (oneOf(f, {"Du", "Dv", "Deriv", "area", "filterwidth", "calculatenormal"}))
            why = "the targets give no derivatives across the surface";
        else if (oneOf(f, {"depth", "incident", "opposite", "lightsource", "surface",
                           "displacement", "atmosphere", "attribute", "option", "rendererinfo",
                           "textureinfo", "trace"}))
            why = "it asks the renderer for what the programs are not given";
        else if (oneOf(f, {"printf", "format", "concat", "match"}))
            why = "strings are only the scene's names, known when compiling";
        else if (f == "random")
            why = "the targets have no random numbers";
        else if (oneOf(f, {"rotate", "ptlined"}))
            why = "write it with the vector built-ins";
    } else if (oneOf(f, {"dFdx", "dFdy", "fwidth", "ddx", "ddy"})) {
        why = "the targets give no derivatives across the surface";
    }
    if (!why)
        return false;
    fail(expr.line, "'" + f + "' is not a built-in the compiler takes: " + why);
    return true;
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
    auto object = [](const std::string& space) { return space == "object" || space == "shader"; };
    // The surface point in the object's own space is what the vertex stage is given; it hands
    // it on as an interpolant of its own. Other values would need the scene's matrices.
    const Expr& given = *expr.args.back();
    bool surfacePoint = f == "transform" && given.kind == Expr::Name && given.name == "P" &&
                        !variables_.count("P") && !running_;
    if (surfacePoint && ours(from) && object(to)) {
        interpolantValue("Pobj", 3, out);
        return true;
    }
    bool known = colour ? to == "rgb" && (from == "rgb" || from == "hsv" || from == "hsl")
                        : ours(to) && ours(from);
    if (!known && !colour && (object(to) || object(from) || to == "world" || from == "world")) {
        fail(expr.line, f + " from \"" + from + "\" to \"" + to +
                            "\" is outside the supported subset: the compiler is given no "
                            "matrices of the scene; it takes transform(\"object\", P) and "
                            "transform(\"shader\", P), the surface point in the object's own "
                            "space, which the vertex stage hands on");
        return true;
    }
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
