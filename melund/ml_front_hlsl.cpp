// HLSL's own piece of the shape around main: main's inputs with their semantics and the COLOR it
// returns. Everything else HLSL shares with GLSL (ml_front_clike.cpp).
#include "melund/ml_front.h"

namespace melund {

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

}  // namespace melund
