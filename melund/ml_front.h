// The parser of the three source languages, one class spread over the files of the front by
// concern: the lexer, the words of each language, the expressions and statements the languages
// share, and each language's shape around the body. The files named beside the declarations
// below hold them; only they include this header. Everyone else reads a source through
// parseShader (ml_compiler.h).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "melund/ml_compiler.h"

namespace melund {

// One token of the source, with the line it is on.
struct Token {
    enum Kind { End, Word, Number, String, Punct } kind = End;
    std::string text;
    float number = 0;
    int line = 1;
};

// Deep nesting in hostile text must not exhaust the stack, neither while parsing nor while the
// tree is lowered or freed: nested parentheses and the height of the tree are both bounded.
constexpr int kMaxDepth = 64;
constexpr int kMaxHeight = 256;
constexpr size_t kMaxTokens = 1u << 20;
// A call's arguments: a spline takes as many knots as the writer gives it.
constexpr size_t kMaxArguments = 64;

// The source after its directives: one line for each line the writer wrote, and where each
// came from (empty when no file was included).
struct PreprocessedSource {
    std::string text;
    std::vector<std::string> lineNames;
};

// Directives, comments and macros out of the source (ml_front_preprocess.cpp). False with
// "line N: message" in error.
bool preprocess(const std::string& source, const std::string& path, Language language,
                const FileReader& readFile, PreprocessedSource& out, std::string& error);

class Parser {
public:
    Parser(const std::string& source, Language language, std::vector<std::string> lineNames)
        : language_(language), lineNames_(std::move(lineNames)) {
        tokenize(source);
    }
    bool parse(ShaderAst& out);
    const std::string& error() const { return error_; }

private:
    // What every part reads and moves: the tokens and the cursor over them, the first failure,
    // and how deep the expressions and statements are nested.
    Language language_;
    std::vector<std::string> lineNames_;
    std::vector<Token> tokens_;
    size_t at_ = 0;
    bool failed_ = false;
    std::string error_;
    int depth_ = 0;

    // The entry and the first message (ml_front.cpp).
    void fail(int line, const std::string& message);

    // Characters to tokens, and the cursor over them (ml_front_lexer.cpp).
    void tokenize(const std::string& text);
    bool readToken(const std::string& text, size_t& i, Token& token);
    bool readNumber(const std::string& text, size_t& i, Token& token);
    const Token& peek(size_t ahead = 0) const;
    Token next();
    bool isPunct(const char* text, size_t ahead = 0) const;
    bool isWord(const char* text, size_t ahead = 0) const;
    bool accept(const char* punct);
    static std::string shown(const Token& token);
    bool expect(const char* punct);
    bool expectName(std::string& name);

    // The words of each language (ml_front_words.cpp).
    bool typeOf(const std::string& word, TypeInfo& type) const;
    bool peekType(TypeInfo& type, size_t ahead = 0) const;
    bool refuseUnsupported();
    bool refuseUnknownType();

    // Expressions (ml_front_expr.cpp).
    std::unique_ptr<Expr> make(Expr::Kind kind, int line);
    bool measure(Expr& node);
    std::unique_ptr<Expr> castOf(const Token& type, std::unique_ptr<Expr> value);
    std::unique_ptr<Expr> parseExpression();
    std::unique_ptr<Expr> parseTernary();
    std::unique_ptr<Expr> parseLevel(int level);
    std::unique_ptr<Expr> parseUnary();
    std::unique_ptr<Expr> parsePostfix();
    std::unique_ptr<Expr> parsePrimary();
    std::unique_ptr<Expr> parseTypecast();
    std::unique_ptr<Expr> parseHlslCast();
    std::unique_ptr<Expr> parseParenthesised();
    std::unique_ptr<Expr> parseNameOrCall();

    // Statements, locals, and the functions besides main (ml_front_stmt.cpp).
    bool parseBody(std::vector<Stmt>& body);
    bool parseSubStatement(std::vector<Stmt>& body);
    bool parseCondition(Stmt& stmt);
    void parseStatement(std::vector<Stmt>& body);
    void parseDoWhile(Stmt& stmt, std::vector<Stmt>& body);
    void parseFor(Stmt& stmt, std::vector<Stmt>& body);
    void parseLightLoop(Stmt& stmt, std::vector<Stmt>& body, int line);
    bool parseCases(Stmt& stmt);
    bool parseSimple(std::vector<Stmt>& body, bool ended);
    bool parseDeclarations(std::vector<Stmt>& body, bool ended, const TypeInfo& type, int line);
    bool parseFunction(ShaderAst& out, bool isVoid, const TypeInfo& type, const std::string& name,
                       int line);
    bool parseDeclaredValue(Param& param);

    // RenderMan's shape around the body (ml_front_renderman.cpp).
    void parseRenderMan(ShaderAst& out);
    void parseRenderManParams(ShaderAst& out);

    // The shape GLSL and HLSL share around main (ml_front_clike.cpp).
    void parseCLike(ShaderAst& out);
    bool parseGlobals(ShaderAst& out, std::string name, const TypeInfo& type, int line,
                      bool isVarying, bool isConstant);
    bool parseMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line);

    // GLSL's own pieces of it (ml_front_glsl.cpp).
    void skipPrecision();
    bool parseGlslMain(bool isVoid, int line);

    // HLSL's own pieces of it (ml_front_hlsl.cpp): structures, main's inputs and its colour.
    std::map<std::string, std::vector<Param>> structs_;
    std::vector<std::pair<std::string, std::string>> structInputs_;  // main's input, its type
    std::string mainOutput_;  // main's out parameter, when it gives its colour through one
    bool parseStruct();
    bool parseHlslMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line);
    void finishHlslMain(ShaderAst& out);
};

}  // namespace melund
