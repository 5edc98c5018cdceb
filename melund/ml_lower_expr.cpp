// Expressions and operators of the lowering: names, indexing and swizzles of the tree, the
// arithmetic operators with their literal folding, constructors, casts, dot and cross, and the
// comparisons. Calls, built-in or not, go to their own parts; values are held as ml_lower_value.cpp
// holds them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

// Dispatches on the node's kind; once a failure is recorded, every call returns an invalid value
// without lowering more.
Value Lowering::expression(const Expr& expr) {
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
            // A matrix is negated by multiplying each of its parts by -1.
            if (value.matrix)
                return matrixEach('*', value, scalarLiteral(-1), expr.line);
            // A literal flips its stored numbers; any other value flips its operand's negate
            // modifier, so negation costs no instruction.
            if (value.literal) {
                for (float& v : value.lit) v = -v;
            } else {
                value.op.negate = !value.op.negate;
            }
            // -1 is not a truth value, nor its comparison's outcome.
            value.boolean = value.tested = false;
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
        case Expr::Not: {
            Value value = expression(*expr.args[0]);
            if (failed_)
                return none;
            value = truth(value, expr.line);
            if (failed_)
                return none;
            // !x is 1 - truth(x): 1 becomes 0 and 0 becomes 1.
            Value out = binaryValues('-', scalarLiteral(1), value, expr.line);
            out.boolean = true;
            // When truth kept a tested comparison, the same test is kept with the opposite sign
            // condition, so !(a < b) can again be read as one test.
            if (value.tested) {
                out.tested = true;
                out.test = value.test;
                out.whenNonNegative = !value.whenNonNegative;
            }
            return out;
        }
        case Expr::Select: {
            // Both branches are lowered, and so emitted, whatever the condition; select() then
            // picks between them.
            Value condition = expression(*expr.args[0]);
            Value yes = expression(*expr.args[1]);
            Value no = expression(*expr.args[2]);
            if (failed_)
                return none;
            condition = truth(condition, expr.line);
            if (failed_)
                return none;
            return select(condition, yes, no, expr.line);
        }
    }
    return none;
}

// Names are looked up in order: a string fails, then variables_, the cache of interpolants, PI,
// true and false, uniforms, Os, the inputs, then s and t; a variable shadows every later kind.
Value Lowering::name(const Expr& expr) {
    if (expr.op == 's') {
        fail(expr.line,
             "a string is a texture name or the space of a typecast such as "
             "color \"rgb\" (1, 0, 0)");
        return Value();
    }
    auto found = variables_.find(expr.name);
    if (found != variables_.end()) {
        // A variable declared without a value records a failure, and its invalid value is still
        // returned.
        if (!found->second.valid)
            fail(expr.line, "'" + expr.name + "' is read before it is given a value");
        return found->second;
    }
    // cache_ holds interpolants already read, so each input name yields the same value each time.
    auto cached = cache_.find(expr.name);
    if (cached != cache_.end())
        return cached->second;
    Value value;
    if (language_ == Language::RenderMan && expr.name == "PI")
        return scalarLiteral(kPi);
    if (language_ != Language::RenderMan && (expr.name == "true" || expr.name == "false")) {
        value = scalarLiteral(expr.name == "true" ? 1 : 0);
        value.boolean = true;
        return value;
    }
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
        // An input is read once and cached under its name.
        interpolantValue(input->second.first, input->second.second, value);
        cache_[expr.name] = value;
        return value;
    }
    // s and t are components 0 and 1 of the 2-component interpolant T, each read as a float.
    if (language_ == Language::RenderMan && (expr.name == "s" || expr.name == "t")) {
        Value coordinates;
        interpolantValue("T", 2, coordinates);
        value = coordinates;
        value.size = 1;
        int k = expr.name == "s" ? 0 : 1;
        // All four swizzle lanes name the component, so s reads T's x in every lane and t its y.
        for (int& c : value.op.swizzle) c = k;
        return value;
    }
    fail(expr.line, "unknown name '" + expr.name + "'");
    return Value();
}

Value Lowering::index(const Expr& expr) {
    const Expr& base = *expr.args[0];
    // Only gl_TexCoord[0] exists: it is the 4-component interpolant T.
    if (language_ == Language::Glsl && base.kind == Expr::Name && base.name == "gl_TexCoord") {
        if (expr.number != 0) {
            fail(expr.line, "gl_TexCoord[" + std::to_string(int(expr.number)) +
                                "] is not one the compiler can feed: " + kOnlyFirstTextureSet +
                                " (gl_TexCoord[0])");
            return Value();
        }
        Value value;
        interpolantValue("T", 4, value);
        return value;
    }
    // A component: texture(t)[1], v[0].
    Value value = expression(base);
    if (failed_)
        return Value();
    // The index is the number held on the node, taken as an int.
    int k = int(expr.number);
    // A matrix index gives the part kept at k; k must be below the matrix's size.
    if (value.matrix) {
        if (k >= value.size) {
            fail(expr.line,
                 "index " + std::to_string(k) + " is past the end of a " + matrixName(value.size));
            return Value();
        }
        return value.parts[k];
    }
    // In RenderMan an indexed texture name is still a sampler, now with a starting channel of 0 to
    // 3.
    if (value.sampler && language_ == Language::RenderMan) {
        // texture(name[1], s, t): the read starts at that channel of the picture.
        if (k > 3) {
            fail(expr.line, "a texture's channels are 0 to 3, not " + std::to_string(k));
            return Value();
        }
        value.channel = k;
        return value;
    }
    if (value.sampler) {
        fail(expr.line, "a texture is read with " +
                            std::string(language_ == Language::Glsl ? "texture2D" : "tex2D") +
                            ", not indexed");
        return Value();
    }
    // A vector index must be below its size: v[3] of a 3-vector fails.
    if (k >= value.size) {
        fail(expr.line,
             "index " + std::to_string(k) + " is past the end of a " + typeName(value.size));
        return Value();
    }
    return component(value, k);
}

Value Lowering::swizzle(const Expr& expr) {
    Value value = expression(*expr.args[0]);
    if (failed_)
        return Value();
    int components[4];
    // swizzleLetters fills one component number per letter.
    if (!swizzleLetters(expr.name, components)) {
        fail(expr.line, "'." + expr.name + "' is not a swizzle");
        return Value();
    }
    if (value.sampler) {
        fail(expr.line, "a texture has no components");
        return Value();
    }
    if (value.matrix) {
        fail(expr.line,
             "a " + matrixName(value.size) + " is indexed, not swizzled: m[1]." + expr.name);
        return Value();
    }
    int count = int(expr.name.size());
    // Each letter must name a component the value has: .z of a 2-vector fails.
    for (int k = 0; k < count; ++k)
        if (components[k] >= value.size) {
            fail(expr.line, "'." + expr.name + "' reads past the end of a " + typeName(value.size));
            return Value();
        }
    Value out = value;
    out.size = count;
    // Lanes past the swizzle's length repeat its last letter, and lit and op.swizzle are remapped
    // together so a literal and an operand read alike: .xy of a value read as (p, q, r, s) reads
    // as (p, q, q, q).
    for (int k = 0; k < 4; ++k) {
        int from = components[k < count ? k : count - 1];
        out.lit[k] = value.lit[from];
        out.op.swizzle[k] = value.op.swizzle[from];
    }
    return out;
}

// Any operator other than +, - and * divides.
float Lowering::apply(char op, float a, float b) {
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

namespace {

// Every component of the value's size is the number (a literal only).
bool allComponents(const Value& v, float number) {
    // Only literals qualify, and only the first size components are compared.
    if (!v.literal)
        return false;
    for (int k = 0; k < v.size; ++k)
        if (v.lit[k] != number)
            return false;
    return true;
}

}  // namespace

Value Lowering::binaryValues(char op, const Value& left, const Value& right, int line) {
    // Textures fail and matrices go to matrixArithmetic; two vectors must share a size, while a
    // float may pair with any size and is spread to it.
    if (left.sampler || right.sampler) {
        fail(line, "a texture cannot take part in arithmetic");
        return Value();
    }
    if (left.matrix || right.matrix)
        return matrixArithmetic(op, left, right, line);
    if (left.size != right.size && left.size != 1 && right.size != 1) {
        fail(line, "cannot combine a " + typeName(left.size) + " with a " + typeName(right.size));
        return Value();
    }
    int size = std::max(left.size, right.size);
    int depth = std::max(left.depth, right.depth);
    // Two literals fold unless the first divisor component is 0; the folded value is kept only if
    // all four lanes are finite, so an overflow such as 1e30 * 1e30, or a divisor with a zero
    // component, falls through to be emitted or to fail in quotient.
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
    // x * 1, x + 0, x - 0 and x / 1 are x; x * 0 is 0 (no value here is infinite).
    auto spread = [&](const Value& v) { return sized(v, size, line); };
    if ((op == '*' || op == '/') && allComponents(right, 1))
        return spread(left);
    if (op == '*' && allComponents(left, 1))
        return spread(right);
    if ((op == '+' || op == '-') && allComponents(right, 0))
        return spread(left);
    if (op == '+' && allComponents(left, 0))
        return spread(right);
    if (op == '*' && (allComponents(left, 0) || allComponents(right, 0)))
        return sized(scalarLiteral(0), size, line);
    Operand a, b;
    // fit() gives each side as an operand of the result's size, spreading a float.
    if (!fit(left, size, line, a, "an operand") || !fit(right, size, line, b, "an operand"))
        return Value();
    if (op == '/')
        return quotient(left, right, a, size, depth, line);
    Op code = op == '+' ? Op::Add : op == '-' ? Op::Sub : Op::Mul;
    if (code != Op::Mul) {
        // A sum with a product in it is one mad; the product's own instruction goes when
        // nothing else reads it.
        unsigned read = (1u << size) - 1;
        Operand x, y;
        if (factorsOf(b, read, x, y)) {
            // a - x*y is a + (-x)*y: the subtraction flips x's negate modifier, which Mad then
            // reads.
            x.negate = x.negate != (code == Op::Sub);
            return emit(Op::Mad, size, {x, y, a}, depth);
        }
        if (factorsOf(a, read, x, y)) {
            // x*y - b is x*y + (-b): here the addend b carries the sign.
            b.negate = b.negate != (code == Op::Sub);
            return emit(Op::Mad, size, {x, y, b}, depth);
        }
    }
    return emit(code, size, {a, b}, depth);
}

// left / right: a product with the inverse, folded when the divisor is known.
Value Lowering::quotient(const Value& left, const Value& right, const Operand& a, int size,
                         int depth, int line) {
    // A known divisor becomes a known multiplier, so v / 4 is v * 0.25; any zero component fails
    // the compile.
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
        // A float divisor's inverse is read replicated from its first component.
        if (right.size == 1)
            scale = replicate(literalValue(inverse, 1), 0);
        return emit(Op::Mul, size, {a, scale}, depth);
    }
    // An unknown divisor gets Rcp per component; 1 / x is that inverse itself, spread to the size.
    Value inverse = perComponent(Op::Rcp, right, right.depth);
    if (allComponents(left, 1))
        return sized(inverse, size, line);
    Operand scale;
    fit(inverse, size, line, scale, "a divisor");
    return emit(Op::Mul, size, {a, scale}, depth);
}

// The factors of the product an operand reads, swizzled as the operand reads it.
bool Lowering::factorsOf(const Operand& operand, unsigned read, Operand& x, Operand& y) const {
    // Only a temporary whose producer_ entry is a Mul is a product; anything else has no factors
    // here.
    if (operand.kind != Operand::Temp)
        return false;
    auto found = producer_.find(operand.index);
    if (found == producer_.end() || found->second.op != Op::Mul)
        return false;
    const Instr& product = found->second;
    x = product.src[0];
    y = product.src[1];
    // Each lane the operand reads must have been written by the product's mask, and the factors'
    // swizzles are composed with the operand's: reading the product as .yx swaps the factors'
    // lanes too.
    for (int c = 0; c < 4; ++c) {
        int from = operand.swizzle[c];
        if ((read & (1u << c)) && !(product.mask & (1u << from)))
            return false;
        x.swizzle[c] = product.src[0].swizzle[from];
        y.swizzle[c] = product.src[1].swizzle[from];
    }
    // The operand's negate moves onto x alone, since -(x*y) is (-x)*y.
    x.negate = x.negate != operand.negate;
    return true;
}

// A vector that is its own normalisation: v times the inverse root of v . v.
bool Lowering::isUnit(const Value& value) const {
    // The value must be a temporary read with its own lanes in order, made by a Mul writing
    // exactly its size.
    if (value.literal || value.op.kind != Operand::Temp)
        return false;
    for (int c = 0; c < value.size; ++c)
        if (value.op.swizzle[c] != c)
            return false;
    auto product = producer_.find(value.op.index);
    if (product == producer_.end() || product->second.op != Op::Mul ||
        product->second.mask != (1u << value.size) - 1)
        return false;
    // Either source of the Mul may be the vector; the other must be an unnegated temporary from
    // Rsq of a Dp3 or Dp4 whose two sources are the same operand, and that operand must be the
    // vector with or without its negate.
    for (int k = 0; k < 2; ++k) {
        const Operand& v = product->second.src[k];
        const Operand& scale = product->second.src[1 - k];
        if (scale.kind != Operand::Temp || scale.negate)
            continue;
        auto root = producer_.find(scale.index);
        if (root == producer_.end() || root->second.op != Op::Rsq ||
            root->second.src[0].kind != Operand::Temp)
            continue;
        auto square = producer_.find(root->second.src[0].index);
        if (square == producer_.end() || square->second.op != (value.size == 3 ? Op::Dp3 : Op::Dp4))
            continue;
        const Operand& a = square->second.src[0];
        const Operand& b = square->second.src[1];
        // Operands are compared through operandKey over only the lanes the value uses.
        unsigned all = (1u << value.size) - 1;
        std::string key = operandKey(v, all);
        Operand plain = v;
        plain.negate = false;
        if (operandKey(a, all) == operandKey(b, all) &&
            (operandKey(a, all) == key || operandKey(a, all) == operandKey(plain, all)))
            return true;
    }
    return false;
}

// The text of a string literal, or of a string parameter as the scene gives it (else its
// default); false for any other expression.
bool Lowering::stringText(const Expr& expr, std::string& text) {
    // Only names count: a literal string is its text as it stands, and a sampler uniform not
    // hidden by a variable is the text the instance's formals give it, or else its default when
    // that is a string literal.
    if (expr.kind != Expr::Name)
        return false;
    if (expr.op == 's') {
        text = expr.name;
        return true;
    }
    auto found = uniforms_.find(expr.name);
    if (variables_.count(expr.name) || found == uniforms_.end() || !found->second->type.sampler)
        return false;
    auto formal = instance_->formals.find(expr.name);
    const Expr* init = found->second->init.get();
    if (formal != instance_->formals.end())
        text = formal->second.text;
    else
        text = init && init->kind == Expr::Name && init->op == 's' ? init->name : "";
    return true;
}

Value Lowering::binary(const Expr& expr) {
    std::string leftText, rightText;
    // == and != of two strings fold to a literal truth value, as both texts are known when
    // compiling.
    if ((expr.op == 'e' || expr.op == 'n') && stringText(*expr.args[0], leftText) &&
        stringText(*expr.args[1], rightText)) {
        // Strings are the scene's names, known when compiling: the comparison is folded.
        Value same = scalarLiteral((leftText == rightText) == (expr.op == 'e') ? 1 : 0);
        same.boolean = true;
        return same;
    }
    Value left = expression(*expr.args[0]);
    Value right = expression(*expr.args[1]);
    if (failed_)
        return Value();
    // The operator codes: < and >, l for <=, g for >=, e for ==, n for !=, and & and | the logical
    // ones; . is dot and ^ cross.
    if (std::strchr("<>lgen&|", expr.op))
        return compare(expr.op, left, right, expr.line);
    if (expr.op == '.')
        return dotValues(left, right, expr.line);
    if (expr.op == '^')
        return cross(left, right, expr.line);
    return binaryValues(expr.op, left, right, expr.line);
}

Value Lowering::cross(const Value& a, const Value& b, int line) {
    if (a.size != 3 || b.size != 3) {
        fail(line, "the cross product takes two 3-vectors");
        return Value();
    }
    // a.yzx * b.zxy - a.zxy * b.yzx: the x component is a.y*b.z - a.z*b.y.
    Value first = binaryValues('*', swizzled(a, 1, 2, 0), swizzled(b, 2, 0, 1), line);
    Value second = binaryValues('*', swizzled(a, 2, 0, 1), swizzled(b, 1, 2, 0), line);
    return binaryValues('-', first, second, line);
}

bool Lowering::constructorSize(const std::string& word, int& size) const {
    struct Row {
        Language language;
        const char* word;
        int size;
    };
    // Each language's vector and float types with their sizes; a name from another language is not
    // found.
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

Value Lowering::construct(const Expr& expr, int size, const std::vector<Value>& args) {
    // A single float fills every component: vec3(0.5) is (0.5, 0.5, 0.5).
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
    // Otherwise the components must add up to the size: vec4(v3, 1) has 4, while vec4(v2, 1) fails
    // with 3.
    if (total != size) {
        fail(expr.line, expr.name + " needs " + std::to_string(size) + " components, got " +
                            std::to_string(total));
        return Value();
    }
    // A float made from its one argument is that argument.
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
            // Each argument must read its source's lanes in turn from where the last left off:
            // vec2(p.x, p.y) qualifies, vec2(p.y, p.x) does not.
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
    // All literal: the components are laid end to end into one literal.
    if (allLiteral) {
        float values[4];
        int at = 0;
        for (const Value& arg : args)
            for (int k = 0; k < arg.size; ++k) values[at++] = arg.lit[k];
        return literalValue(values, size);
    }
    // Otherwise each argument is moved into its lanes of one new temporary: vec3(f, v) writes .x
    // from f and .yz from v's first two lanes.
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
        // Lanes outside the mask repeat the swizzle of the first written lane, as the mask leaves
        // them unwritten.
        for (int c = 0; c < 4; ++c)
            if (!(mask & (1u << c)))
                placed.swizzle[c] = placed.swizzle[at];
        emitInto(temp, mask, Op::Mov, {placed});
        at += arg.size;
        depth = std::max(depth, arg.depth);
    }
    return tempValue(temp, size, depth);
}

bool Lowering::argCount(const Expr& expr, size_t low, size_t high) {
    if (expr.args.size() >= low && expr.args.size() <= high)
        return true;
    // The message gives a range only when low and high differ, as in "dot takes 2 arguments".
    fail(expr.line, expr.name + " takes " + std::to_string(low) +
                        (low == high ? "" : " to " + std::to_string(high)) + " arguments");
    return false;
}

// The dot product of two values of one size into component x of a new temporary.
Value Lowering::dotValues(const Value& a, const Value& b, int line) {
    // A float pairs with any size and is spread by fit; otherwise the sizes must match.
    int size = std::max(a.size, b.size);
    if (a.size != b.size && a.size != 1 && b.size != 1) {
        fail(line, "dot of a " + typeName(a.size) + " and a " + typeName(b.size));
        return Value();
    }
    int depth = std::max(a.depth, b.depth);
    Operand x, y;
    if (!fit(a, size, line, x, "an operand") || !fit(b, size, line, y, "an operand"))
        return Value();
    // Floats multiply; 2-vectors multiply, then add their two products; 3 and 4 components use Dp3
    // and Dp4.
    if (size == 1)
        return emit(Op::Mul, 1, {x, y}, depth);
    if (size == 2) {
        Value products = emit(Op::Mul, 2, {x, y}, depth);
        return emit(Op::Add, 1, {replicate(products, 0), replicate(products, 1)}, depth, 1);
    }
    return emit(size == 3 ? Op::Dp3 : Op::Dp4, 1, {x, y}, depth, 1);
}

Value Lowering::lengthOf(const Value& v, int line) {
    // The length of a float is its absolute value; otherwise it is 1 / rsq(v . v): v = (3, 4, 0)
    // gives 25, then 0.2, then 5.
    if (v.size == 1)
        return emit(Op::Abs, 1, {operandOf(v)}, v.depth);
    Value square = dotValues(v, v, line);
    Value inverse = emit(Op::Rsq, 1, {replicate(square, 0)}, v.depth, 1);
    return emit(Op::Rcp, 1, {replicate(inverse, 0)}, v.depth, 1);
}

// A typecast: a float spreads, a float of a colour or vector is its first component.
Value Lowering::cast(const Value& value, int size, const Expr& expr) {
    if (value.sampler) {
        fail(expr.line, "a texture cannot be cast");
        return Value();
    }
    // Same size is unchanged, a float spreads, a cast to float takes component 0, and narrowing
    // keeps the leading components, so a 4-vector cast to 3 keeps x, y, z; widening a vector
    // fails.
    if (value.size == size)
        return value;
    if (value.size == 1)
        return sized(value, size, expr.line);
    if (size == 1)
        return component(value, 0);
    if (size < value.size) {
        Value out = value;
        out.size = size;
        return out;
    }
    fail(expr.line, "cannot cast a " + typeName(value.size) + " to a " + typeName(size));
    return Value();
}

// An operation of one source, folded when the value is known when compiling.
Value Lowering::unary(Op op, const Value& x) {
    // An unknown value is one instruction; a literal folds Frc as v - floor(v) (-2.7 gives 0.3),
    // Abs as |v|, and any other op as a clamp to 0..1.
    if (!x.literal)
        return emit(op, x.size, {operandOf(x)}, x.depth);
    float values[4];
    for (int k = 0; k < 4; ++k) {
        float v = x.lit[k];
        values[k] = op == Op::Frc   ? v - std::floor(v)
                    : op == Op::Abs ? std::fabs(v)
                                    : std::min(1.0f, std::max(0.0f, v));
    }
    return literalValue(values, x.size);
}

// a OP b for the comparisons and logical operators, as 0 or 1.
Value Lowering::compare(char op, const Value& a, const Value& b, int line) {
    // Both sides must be single values, not textures.
    if (a.sampler || b.sampler || a.size != 1 || b.size != 1) {
        fail(line,
             "comparisons and logical operators take single values; compare the "
             "components one by one");
        return Value();
    }
    if (op == '&' || op == '|') {
        // && and || work on truth values: with 0 and 1, Min is and, Max is or.
        Value x = truth(a, line), y = truth(b, line);
        if (failed_)
            return Value();
        if (x.literal && y.literal)
            return scalarLiteral(op == '&' ? float(x.lit[0] != 0 && y.lit[0] != 0)
                                           : float(x.lit[0] != 0 || y.lit[0] != 0));
        // One side known: a && 1 and a || 0 are a; a && 0 is 0, a || 1 is 1.
        for (const Value* known : {&x, &y}) {
            const Value& other = known == &x ? y : x;
            if (!known->literal)
                continue;
            bool set = known->lit[0] != 0;
            if (set == (op == '&'))
                return other;
            Value out = scalarLiteral(set ? 1.0f : 0.0f);
            out.boolean = true;
            return out;
        }
        Value out = emit(op == '&' ? Op::Min : Op::Max, 1, {replicate(x, 0), replicate(y, 0)},
                         std::max(x.depth, y.depth));
        out.boolean = true;
        return out;
    }
    // Two literals fold; the codes are l for <=, g for >=, e for ==, and anything else !=.
    if (a.literal && b.literal) {
        float x = a.lit[0], y = b.lit[0];
        bool r = op == '<'   ? x < y
                 : op == '>' ? x > y
                 : op == 'l' ? x <= y
                 : op == 'g' ? x >= y
                 : op == 'e' ? x == y
                             : x != y;
        Value out = scalarLiteral(r ? 1.0f : 0.0f);
        out.boolean = true;
        return out;
    }
    int depth = std::max(a.depth, b.depth);
    Value one = scalarLiteral(1), zero = scalarLiteral(0);
    Value out;
    // Cmp gives its second source where its first is >= 0 and its third elsewhere, so == gives 1
    // at equality and != gives 0; for a = 3, b = 5 the test is -4, giving 0 for ==.
    if (op == 'e' || op == 'n') {
        // -(a - b)^2 >= 0 only where a equals b.
        Value d = binaryValues('-', a, b, line);
        Value square = binaryValues('*', d, d, line);
        Operand test = replicate(square, 0);
        test.negate = !test.negate;
        out =
            emit(Op::Cmp, 1,
                 {test, replicate(op == 'e' ? one : zero, 0), replicate(op == 'e' ? zero : one, 0)},
                 depth);
        out.test = test;
        out.whenNonNegative = op == 'e';
    } else {
        // a >= b and a < b from a - b; a <= b and a > b from b - a.
        bool fromLeft = op == 'g' || op == '<';
        Value d = fromLeft ? binaryValues('-', a, b, line) : binaryValues('-', b, a, line);
        bool whenNonNegative = op == 'g' || op == 'l';
        if (failed_)
            return Value();
        out = emit(Op::Cmp, 1,
                   {replicate(d, 0), replicate(whenNonNegative ? one : zero, 0),
                    replicate(whenNonNegative ? zero : one, 0)},
                   depth);
        // The test operand and its sign condition are kept with tested, so the Not case can invert
        // the comparison as one test.
        out.test = replicate(d, 0);
        out.whenNonNegative = whenNonNegative;
    }
    out.boolean = true;
    out.tested = true;
    return out;
}

}  // namespace lowering
}  // namespace melund
