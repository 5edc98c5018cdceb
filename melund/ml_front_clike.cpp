// The shape GLSL and HLSL share around main: the globals (uniforms, consts, GLSL varyings) with
// their values, the functions besides main, and main once. What main's parameter list looks like
// is each language's own (ml_front_glsl.cpp, ml_front_hlsl.cpp); the body is read by the shared
// statements.
#include "melund/ml_front.h"

namespace melund {

// Declarations and main, to the end of the source.
void Parser::parseCLike(ShaderAst& out) {
    bool haveMain = false;
    out.kind = ShaderAst::Surface;
    while (!failed_ && peek().kind != Token::End) {
        int line = peek().line;
        if (accept(";"))
            continue;
        if (language_ == Language::Glsl && isWord("precision")) {
            skipPrecision();
            continue;
        }
        bool isVarying = false;
        bool isUniform = false;
        // A global const (HLSL: static const) is a value of the shader's own.
        bool isConstant = false;
        if (language_ == Language::Hlsl && isWord("static") && isWord("const", 1))
            next();
        if (isWord("const")) {
            next();
            isConstant = true;
        }
        if (!isConstant && isWord("uniform")) {
            next();
            isUniform = true;
        } else if (!isConstant && isWord("varying") && language_ == Language::Glsl) {
            next();
            isVarying = true;
        }
        if (language_ == Language::Hlsl && !isConstant && !isUniform && isWord("struct")) {
            if (!parseStruct())
                return;
            continue;
        }
        if (refuseUnsupported())
            return;
        TypeInfo type;
        bool isVoid = isWord("void");
        if (!isVoid && !peekType(type)) {
            if (!refuseUnknownType())
                fail(line, "expected a declaration, found " + shown(peek()));
            return;
        }
        next();
        std::string name;
        if (!expectName(name))
            return;
        if (isPunct("(")) {
            if (isUniform || isVarying) {
                fail(line, "a function cannot be uniform or varying");
                return;
            }
            if (name != "main") {
                if (!parseFunction(out, isVoid, type, name, line))
                    return;
                continue;
            }
            if (haveMain) {
                fail(line, "main is defined twice");
                return;
            }
            haveMain = true;
            if (!parseMain(out, isVoid, type, line))
                return;
            continue;
        }
        if (isVoid) {
            fail(line, "a variable cannot be void");
            return;
        }
        if (!parseGlobals(out, name, type, line, isVarying, isConstant))
            return;
    }
    if (!failed_ && !haveMain)
        fail(peek().line, "the shader has no main");
}

// The variables of one global declaration after its first name, up to its ';': uniforms
// and consts with their values, or GLSL varyings.
bool Parser::parseGlobals(ShaderAst& out, std::string name, const TypeInfo& type, int line,
                          bool isVarying, bool isConstant) {
    for (;;) {
        Param param;
        param.name = name;
        param.type = type;
        param.line = line;
        if (isPunct("[")) {
            fail(line, "arrays are outside the supported subset");
            return false;
        }
        if (isVarying) {
            if (type.sampler) {
                fail(line, "a texture cannot be varying");
                return false;
            }
            out.inputs.push_back(std::move(param));
        } else {
            if (!parseDeclaredValue(param))
                return false;
            if (isConstant && (!param.init || type.sampler)) {
                fail(line, "a const takes a value: const float k = 0.5;");
                return false;
            }
            param.constant = isConstant;
            out.uniforms.push_back(std::move(param));
        }
        if (accept(";"))
            return true;
        if (!expect(",") || !expectName(name))
            return false;
    }
}

// main's parameter list, by its language, then its body; the name is read, '(' is next.
bool Parser::parseMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line) {
    next();  // (
    if (language_ == Language::Glsl) {
        if (!parseGlslMain(isVoid, line))
            return false;
    } else if (!parseHlslMain(out, isVoid, type, line)) {
        return false;
    }
    if (!parseBody(out.body))
        return false;
    if (language_ == Language::Hlsl)
        finishHlslMain(out);
    return true;
}

}  // namespace melund
