// Lexer and parser of the three source languages. They share one statement and expression
// grammar (declarations, assignments, arithmetic, calls, swizzles); what differs is the shape
// around the body (a RenderMan surface with its parameter list, GLSL uniforms and varyings with
// main, HLSL globals with main and its semantics) and the words for types. Anything outside the
// subset stops the reading with a message that names its line.
//
// This file is the entry: it picks the shape by the language and hands back the first message.
// It reads no token itself; the parts of the parser are in the files ml_front.h lists.
#include "melund/ml_front.h"

namespace melund {

bool Parser::parse(ShaderAst& out) {
    if (!failed_) {
        if (language_ == Language::RenderMan)
            parseRenderMan(out);
        else
            parseCLike(out);
    }
    return !failed_;
}

void Parser::fail(int line, const std::string& message) {
    if (failed_)
        return;
    failed_ = true;
    error_ = "line " + std::to_string(line) + ": " + message;
}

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
        if (refuseUnsupported())
            return;
        TypeInfo type;
        bool isVoid = isWord("void");
        if (!isVoid && !peekType(type)) {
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

// A GLSL precision statement says nothing the subset needs: skipped up to its ';'.
void Parser::skipPrecision() {
    while (!failed_ && !accept(";")) {
        if (peek().kind == Token::End)
            expect(";");
        next();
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
    return parseBody(out.body);
}

// GLSL: void main() or void main(void).
bool Parser::parseGlslMain(bool isVoid, int line) {
    if (!isVoid) {
        fail(line, "main must be void");
        return false;
    }
    if (isWord("void"))
        next();
    return expect(")");
}

// HLSL: float4 main(inputs with their semantics) : COLOR, the colour returned.
bool Parser::parseHlslMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line) {
    if (isVoid || type.sampler) {
        fail(line, "main must return the colour as float4 or float3 : COLOR");
        return false;
    }
    out.returnType = type;
    while (!failed_ && !accept(")")) {
        if (isWord("in"))
            next();
        if (isWord("uniform")) {
            fail(peek().line,
                 "uniform parameters of main are outside the supported "
                 "subset; declare them as globals");
            return false;
        }
        if (refuseUnsupported())
            return false;
        Param param;
        param.line = peek().line;
        if (!peekType(param.type) || param.type.sampler) {
            fail(peek().line, "expected an input type, found " + shown(peek()));
            return false;
        }
        next();
        if (!expectName(param.name) || !expect(":") || !expectName(param.semantic))
            return false;
        out.inputs.push_back(std::move(param));
        if (isPunct(")"))
            continue;
        if (!expect(","))
            return false;
    }
    if (failed_)
        return false;
    std::string semantic;
    if (!expect(":") || !expectName(semantic))
        return false;
    if (semantic != "COLOR" && semantic != "COLOR0") {
        fail(line, "main must return COLOR, not " + semantic);
        return false;
    }
    return true;
}

bool parseShader(const std::string& source, Language language, ShaderAst& out, std::string& error) {
    Parser parser(source, language);
    if (parser.parse(out))
        return true;
    error = parser.error();
    return false;
}

}  // namespace melund
