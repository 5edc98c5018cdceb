// GLSL's own pieces of the shape around main: the precision statement, which the subset skips,
// and main's empty parameter list. Everything else GLSL shares with HLSL (ml_front_clike.cpp).
#include "melund/ml_front.h"

namespace melund {

// A GLSL precision statement says nothing the subset needs: skipped up to its ';'.
void Parser::skipPrecision() {
    while (!failed_ && !accept(";")) {
        if (peek().kind == Token::End)
            expect(";");
        next();
    }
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

}  // namespace melund
