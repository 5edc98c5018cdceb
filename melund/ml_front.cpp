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
    out.lineNames = lineNames_;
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
    error_ = lineName(lineNames_, line) + ": " + message;
}

std::string lineName(const std::vector<std::string>& lineNames, int line) {
    if (line >= 1 && size_t(line) <= lineNames.size())
        return "line " + lineNames[line - 1];
    return "line " + std::to_string(line);
}

bool parseShader(const std::string& source, Language language, ShaderAst& out, std::string& error,
                 const std::string& path, const FileReader& readFile) {
    PreprocessedSource text;
    if (!preprocess(source, path, language, readFile, text, error))
        return false;
    Parser parser(text.text, language, std::move(text.lineNames));
    if (parser.parse(out))
        return true;
    error = parser.error();
    return false;
}

}  // namespace melund
