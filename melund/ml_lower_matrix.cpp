// The matrices of GLSL (mat3, mat4) and HLSL (float3x3, float4x4): a matrix is held as the
// vectors its index gives, GLSL's columns and HLSL's rows, each an ordinary value. Both
// languages build a matrix from those vectors in order, so the one form serves both; only
// their products differ, and each is a sum of vectors scaled by components or a dot product
// with each vector.
#include <algorithm>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

std::string Lowering::matrixName(int size) const {
    std::string n = std::to_string(size);
    return language_ == Language::Hlsl ? "float" + n + "x" + n : "mat" + n;
}

Value Lowering::matrixOf(const std::vector<Value>& parts) {
    Value out;
    out.matrix = true;
    out.size = int(parts.size());
    out.parts = parts;
    out.valid = true;
    for (const Value& part : parts) {
        out.valid = out.valid && part.valid;
        out.depth = std::max(out.depth, part.depth);
    }
    return out;
}

bool Lowering::matrixSize(const std::string& word, int& size) const {
    if (language_ == Language::RenderMan)
        return false;
    for (int n = 3; n <= 4; ++n)
        if (word == matrixName(n)) {
            size = n;
            return true;
        }
    return false;
}

Value Lowering::matrixConstruct(const Expr& expr, int size, const std::vector<Value>& args) {
    for (const Value& arg : args)
        if (arg.sampler) {
            fail(expr.line, "a texture cannot make a " + matrixName(size));
            return Value();
        }
    std::vector<Value> parts;
    if (args.size() == 1 && args[0].matrix) {
        // From another matrix: its upper left, and in GLSL the identity around a smaller one.
        const Value& from = args[0];
        if (from.size < size && language_ == Language::Hlsl) {
            fail(expr.line,
                 "a " + matrixName(from.size) + " cannot make a larger " + matrixName(size));
            return Value();
        }
        for (int k = 0; k < size; ++k) {
            std::vector<Value> pieces;
            for (int c = 0; c < size; ++c)
                pieces.push_back(k < from.size && c < from.size ? component(from.parts[k], c)
                                                                : scalarLiteral(k == c ? 1 : 0));
            parts.push_back(construct(expr, size, pieces));
        }
        return failed_ ? Value() : matrixOf(parts);
    }
    if (args.size() == 1 && args[0].size == 1) {
        // GLSL puts a single value on the diagonal; HLSL's cast of one spreads it everywhere.
        for (int k = 0; k < size; ++k) {
            std::vector<Value> pieces;
            for (int c = 0; c < size; ++c)
                pieces.push_back(language_ == Language::Hlsl || k == c ? args[0]
                                                                       : scalarLiteral(0));
            parts.push_back(construct(expr, size, pieces));
        }
        return failed_ ? Value() : matrixOf(parts);
    }
    // Components in order, filling the first vector, then the next.
    std::vector<Value> components;
    for (const Value& arg : args) {
        if (arg.matrix) {
            fail(expr.line, "a " + matrixName(size) +
                                " is made of vectors and floats, or of one "
                                "matrix alone");
            return Value();
        }
        for (int c = 0; c < arg.size; ++c) components.push_back(component(arg, c));
    }
    if (int(components.size()) != size * size) {
        fail(expr.line, expr.name + " needs " + std::to_string(size * size) + " components, got " +
                            std::to_string(components.size()));
        return Value();
    }
    for (int k = 0; k < size; ++k) {
        std::vector<Value> pieces(components.begin() + k * size,
                                  components.begin() + (k + 1) * size);
        parts.push_back(construct(expr, size, pieces));
    }
    return failed_ ? Value() : matrixOf(parts);
}

Value Lowering::matrixEach(char op, const Value& left, const Value& right, int line) {
    const Value& shape = left.matrix ? left : right;
    for (const Value* side : {&left, &right})
        if (!side->matrix && side->size != 1) {
            fail(line, "cannot combine a " + matrixName(shape.size) + " with a " +
                           typeName(side->size) + " element by element");
            return Value();
        }
    if (left.matrix && right.matrix && left.size != right.size) {
        fail(line,
             "cannot combine a " + matrixName(left.size) + " with a " + matrixName(right.size));
        return Value();
    }
    std::vector<Value> parts;
    for (int k = 0; k < shape.size && !failed_; ++k)
        parts.push_back(binaryValues(op, left.matrix ? left.parts[k] : left,
                                     right.matrix ? right.parts[k] : right, line));
    return failed_ ? Value() : matrixOf(parts);
}

Value Lowering::combination(const Value& coefficients, const std::vector<Value>& vectors,
                            int line) {
    if (coefficients.matrix || coefficients.size != int(vectors.size())) {
        fail(line, "a " + matrixName(int(vectors.size())) + " is multiplied with a " +
                       (coefficients.matrix ? matrixName(coefficients.size)
                                            : typeName(coefficients.size)) +
                       ", not a vector of its size");
        return Value();
    }
    Value sum = binaryValues('*', component(coefficients, 0), vectors[0], line);
    for (size_t k = 1; k < vectors.size() && !failed_; ++k)
        sum = binaryValues(
            '+', sum, binaryValues('*', component(coefficients, int(k)), vectors[k], line), line);
    return failed_ ? Value() : sum;
}

Value Lowering::dotsWith(const std::vector<Value>& vectors, const Value& v, int line) {
    if (v.matrix || v.size != int(vectors.size())) {
        fail(line, "a " + matrixName(int(vectors.size())) + " is multiplied with a " +
                       (v.matrix ? matrixName(v.size) : typeName(v.size)) +
                       ", not a vector of its size");
        return Value();
    }
    std::vector<Value> dots;
    for (const Value& vector : vectors) {
        dots.push_back(dotValues(vector, v, line));
        if (failed_)
            return Value();
    }
    Expr shape;
    shape.line = line;
    shape.name = typeName(v.size);
    return construct(shape, v.size, dots);
}

Value Lowering::matrixArithmetic(char op, const Value& left, const Value& right, int line) {
    // GLSL's * of a matrix is the product of linear algebra, with the columns its vectors;
    // HLSL's * is element by element, and its products are mul's.
    if (op != '*' || language_ == Language::Hlsl || left.size == 1 || right.size == 1)
        return matrixEach(op, left, right, line);
    if (left.matrix && !right.matrix)
        return combination(right, left.parts, line);
    if (!left.matrix)
        return dotsWith(right.parts, left, line);
    return eachCombination(right, left, line);
}

Value Lowering::eachCombination(const Value& coefficients, const Value& vectors, int line) {
    if (coefficients.size != vectors.size) {
        fail(line, "cannot multiply a " + matrixName(coefficients.size) + " with a " +
                       matrixName(vectors.size));
        return Value();
    }
    std::vector<Value> parts;
    for (const Value& part : coefficients.parts) {
        parts.push_back(combination(part, vectors.parts, line));
        if (failed_)
            return Value();
    }
    return matrixOf(parts);
}

// HLSL's mul, with its rows the matrix's vectors: mul(v, M) sums the rows scaled by v's
// components, mul(M, v) takes the dot product of v with each row.
Value Lowering::mul(const Expr& expr, const std::vector<Value>& args) {
    if (!argCount(expr, 2, 2))
        return Value();
    const Value& a = args[0];
    const Value& b = args[1];
    if (a.sampler || b.sampler) {
        fail(expr.line, "a texture can only be read with the texture lookup");
        return Value();
    }
    if (!a.matrix && !b.matrix) {
        if (a.size == 1 || b.size == 1)
            return binaryValues('*', a, b, expr.line);
        if (a.size != b.size) {
            fail(expr.line, "mul of a " + typeName(a.size) + " and a " + typeName(b.size));
            return Value();
        }
        return dotValues(a, b, expr.line);
    }
    if (a.size == 1 || b.size == 1)
        return matrixEach('*', a, b, expr.line);
    if (!a.matrix)
        return combination(a, b.parts, expr.line);
    if (!b.matrix)
        return dotsWith(a.parts, b, expr.line);
    return eachCombination(a, b, expr.line);
}

}  // namespace lowering
}  // namespace melund
