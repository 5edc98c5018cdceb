// RenderMan's shape around the body: the functions before the shader, its kind (surface, light,
// atmosphere), its name and parameter list with the defaults. The body is read by the shared
// statements; this file does not look inside it, except to match an atmosphere's braces.
#include "melund/ml_front.h"

namespace melund {

// surface NAME ( params ) { body }, after the functions it calls.
void Parser::parseRenderMan(ShaderAst& out) {
    // Functions come before the shader.
    for (;;) {
        TypeInfo type;
        bool isVoid = isWord("void");
        if (!(isVoid || peekType(type)) || peek(1).kind != Token::Word || !isPunct("(", 2))
            break;
        int line = next().line;
        std::string name = next().text;
        if (!parseFunction(out, isVoid, type, name, line))
            return;
    }
    if (isWord("surface")) {
        out.kind = ShaderAst::Surface;
    } else if (isWord("light")) {
        out.kind = ShaderAst::Light;
    } else if (isWord("atmosphere") || isWord("volume")) {
        out.kind = ShaderAst::Atmosphere;
    } else if (isWord("imager")) {
        out.kind = ShaderAst::Imager;
    } else if (peek().kind == Token::Word && peek().text == "displacement") {
        fail(peek().line, "'" + peek().text + "' shaders are outside the supported subset");
        return;
    } else {
        fail(peek().line, "expected 'surface' or 'light', found " + shown(peek()));
        return;
    }
    next();
    if (!expectName(out.name) || !expect("("))
        return;
    parseRenderManParams(out);
    if (failed_)
        return;
    if (out.kind == ShaderAst::Atmosphere) {
        // Atmospheres take no part in the programs: their parameters are read, their body
        // is only matched for braces.
        if (!expect("{"))
            return;
        int open = 1;
        while (open > 0) {
            if (peek().kind == Token::End) {
                fail(peek().line, "the shader body is not closed with '}'");
                return;
            }
            Token token = next();
            if (token.kind == Token::Punct && token.text == "{")
                ++open;
            if (token.kind == Token::Punct && token.text == "}")
                --open;
        }
    } else if (!parseBody(out.body)) {
        return;
    }
    if (peek().kind != Token::End)
        fail(peek().line, "unexpected " + shown(peek()) + " after the shader");
}

// The shader's parameters up to the ')': each type with its names and their defaults.
void Parser::parseRenderManParams(ShaderAst& out) {
    while (!failed_ && !accept(")")) {
        bool output = false;
        while (isWord("uniform") || isWord("varying") || isWord("output"))
            output = next().text == "output" || output;
        TypeInfo type;
        if (!peekType(type)) {
            fail(peek().line, "expected a parameter type, found " + shown(peek()));
            return;
        }
        next();
        for (;;) {
            Param param;
            param.type = type;
            param.line = peek().line;
            param.output = output;
            if (!expectName(param.name) || !parseDeclaredValue(param))
                return;
            out.uniforms.push_back(std::move(param));
            if (!accept(","))
                break;
        }
        if (accept(";"))
            continue;
        if (!isPunct(")")) {
            fail(peek().line, "expected ';' or ')', found " + shown(peek()));
            return;
        }
    }
}

}  // namespace melund
