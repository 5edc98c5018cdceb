// Lexer and parser of the three source languages. They share one statement and expression
// grammar (declarations, assignments, arithmetic, calls, swizzles); what differs is the shape
// around the body (a RenderMan surface with its parameter list, GLSL uniforms and varyings with
// main, HLSL globals with main and its semantics) and the words for types. Anything outside the
// subset stops the reading with a message that names its line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "melund/ml_compiler.h"

namespace melund {
namespace {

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

class Parser {
public:
    Parser(const std::string& source, Language language) : language_(language) { tokenize(source); }

    bool parse(ShaderAst& out) {
        if (!failed_) {
            if (language_ == Language::RenderMan)
                parseRenderMan(out);
            else
                parseCLike(out);
        }
        return !failed_;
    }

    const std::string& error() const { return error_; }

private:
    Language language_;
    std::vector<Token> tokens_;
    size_t at_ = 0;
    bool failed_ = false;
    std::string error_;
    int depth_ = 0;

    void fail(int line, const std::string& message) {
        if (failed_)
            return;
        failed_ = true;
        error_ = "line " + std::to_string(line) + ": " + message;
    }

    // ---- characters to tokens ----
    void tokenize(const std::string& text) {
        int line = 1;
        size_t i = 0;
        const size_t n = text.size();
        bool lineStart = true;
        while (i < n && !failed_) {
            unsigned char c = text[i];
            if (c == '\n') {
                ++line;
                ++i;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && text[i + 1] == '/') {
                while (i < n && text[i] != '\n') ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && text[i + 1] == '*') {
                size_t endAt = text.find("*/", i + 2);
                if (endAt == std::string::npos) {
                    fail(line, "comment not closed");
                    return;
                }
                for (size_t k = i; k < endAt; ++k)
                    if (text[k] == '\n')
                        ++line;
                i = endAt + 2;
                continue;
            }
            if (tokens_.size() >= kMaxTokens) {
                fail(line, "source too long");
                return;
            }
            Token token;
            token.line = line;
            if (c == '#') {
                // A GLSL version line says nothing the subset needs; other directives would.
                size_t endAt = text.find('\n', i);
                std::string directive =
                    text.substr(i, endAt == std::string::npos ? std::string::npos : endAt - i);
                if (!lineStart || directive.compare(0, 8, "#version") != 0 ||
                    language_ != Language::Glsl) {
                    fail(line, "preprocessor directives are outside the supported subset");
                    return;
                }
                i = endAt == std::string::npos ? n : endAt;
                continue;
            }
            lineStart = false;
            if (std::isalpha(c) || c == '_') {
                size_t start = i;
                while (i < n && (std::isalnum((unsigned char)text[i]) || text[i] == '_')) ++i;
                token.kind = Token::Word;
                token.text = text.substr(start, i - start);
            } else if (std::isdigit(c) ||
                       (c == '.' && i + 1 < n && std::isdigit((unsigned char)text[i + 1]))) {
                size_t start = i;
                while (i < n && std::isdigit((unsigned char)text[i])) ++i;
                if (i < n && text[i] == '.') {
                    ++i;
                    while (i < n && std::isdigit((unsigned char)text[i])) ++i;
                }
                if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                    size_t mark = i++;
                    if (i < n && (text[i] == '+' || text[i] == '-'))
                        ++i;
                    if (i < n && std::isdigit((unsigned char)text[i])) {
                        while (i < n && std::isdigit((unsigned char)text[i])) ++i;
                    } else {
                        i = mark;
                    }
                }
                std::string digits = text.substr(start, i - start);
                if (i < n && (text[i] == 'f' || text[i] == 'F'))
                    ++i;
                double value = std::strtod(digits.c_str(), nullptr);
                if (!std::isfinite(value) || std::fabs(value) > 1e30) {
                    fail(line, "number out of range: " + digits);
                    return;
                }
                token.kind = Token::Number;
                token.number = float(value);
                token.text = digits;
            } else if (c == '"') {
                size_t start = ++i;
                while (i < n && text[i] != '"' && text[i] != '\n') ++i;
                if (i >= n || text[i] != '"') {
                    fail(line, "string not closed");
                    return;
                }
                token.kind = Token::String;
                token.text = text.substr(start, i - start);
                ++i;
            } else {
                static const char* const kTwoCharacter[] = {"+=", "-=", "*=", "/="};
                token.kind = Token::Punct;
                token.text = std::string(1, char(c));
                for (const char* pair : kTwoCharacter)
                    if (i + 1 < n && text[i] == pair[0] && text[i + 1] == pair[1])
                        token.text = pair;
                i += token.text.size();
                if (!std::strchr("+-*/=(){}[];,.:<>!&|?^%~", char(c))) {
                    char shown[8];
                    std::snprintf(shown, sizeof shown, "0x%02x", c);
                    fail(line, std::string("unexpected character ") + shown);
                    return;
                }
            }
            tokens_.push_back(token);
        }
        Token end;
        end.line = line;
        tokens_.push_back(end);
    }

    // ---- token helpers ----
    const Token& peek(size_t ahead = 0) const {
        size_t k = at_ + ahead;
        return k < tokens_.size() ? tokens_[k] : tokens_.back();
    }
    Token next() {
        Token token = peek();
        if (at_ < tokens_.size() - 1)
            ++at_;
        return token;
    }
    bool isPunct(const char* text, size_t ahead = 0) const {
        return peek(ahead).kind == Token::Punct && peek(ahead).text == text;
    }
    bool isWord(const char* text, size_t ahead = 0) const {
        return peek(ahead).kind == Token::Word && peek(ahead).text == text;
    }
    bool accept(const char* punct) {
        if (!isPunct(punct))
            return false;
        next();
        return true;
    }
    static std::string shown(const Token& token) {
        switch (token.kind) {
            case Token::End:
                return "the end of the source";
            case Token::String:
                return "\"" + token.text + "\"";
            default:
                return "'" + token.text + "'";
        }
    }
    bool expect(const char* punct) {
        if (accept(punct))
            return true;
        fail(peek().line, std::string("expected '") + punct + "', found " + shown(peek()));
        return false;
    }
    bool expectName(std::string& name) {
        if (peek().kind != Token::Word) {
            fail(peek().line, "expected a name, found " + shown(peek()));
            return false;
        }
        name = next().text;
        return true;
    }

    // The type a word names in the current language; false for other words.
    bool typeOf(const std::string& word, TypeInfo& type) const {
        struct Row {
            const char* word;
            int size;
            bool sampler;
        };
        static const Row kRenderMan[] = {
            {"float", 1, false},  {"color", 3, false},  {"point", 3, false},
            {"vector", 3, false}, {"normal", 3, false}, {"string", 1, true},
        };
        static const Row kGlsl[] = {
            {"float", 1, false}, {"vec2", 2, false},     {"vec3", 3, false},
            {"vec4", 4, false},  {"sampler2D", 1, true},
        };
        static const Row kHlsl[] = {
            {"float", 1, false},  {"float2", 2, false}, {"float3", 3, false},
            {"float4", 4, false}, {"half", 1, false},   {"half2", 2, false},
            {"half3", 3, false},  {"half4", 4, false},  {"sampler2D", 1, true},
            {"sampler", 1, true},
        };
        const Row* rows = kRenderMan;
        size_t count = sizeof kRenderMan / sizeof kRenderMan[0];
        if (language_ == Language::Glsl) {
            rows = kGlsl;
            count = sizeof kGlsl / sizeof kGlsl[0];
        } else if (language_ == Language::Hlsl) {
            rows = kHlsl;
            count = sizeof kHlsl / sizeof kHlsl[0];
        }
        for (size_t k = 0; k < count; ++k)
            if (word == rows[k].word) {
                type.size = rows[k].size;
                type.sampler = rows[k].sampler;
                return true;
            }
        return false;
    }
    bool peekType(TypeInfo& type, size_t ahead = 0) const {
        return peek(ahead).kind == Token::Word && typeOf(peek(ahead).text, type);
    }

    // Words that a shader writer may reach for and that this compiler does not take: each gets
    // a message of its own rather than a puzzling syntax error.
    bool refuseUnsupported() {
        static const char* const kWords[] = {
            "if",     "else",    "for",         "while",      "do",        "break",    "continue",
            "switch", "discard", "illuminance", "illuminate", "solar",     "struct",   "int",
            "bool",   "mat2",    "mat3",        "mat4",       "float4x4",  "float3x3", "matrix",
            "const",  "static",  "out",         "inout",      "attribute", "gather",   "extern",
        };
        if (peek().kind != Token::Word)
            return false;
        for (const char* word : kWords)
            if (peek().text == word) {
                fail(peek().line, "'" + peek().text + "' is outside the supported subset");
                return true;
            }
        return false;
    }

    // ---- expressions ----
    std::unique_ptr<Expr> make(Expr::Kind kind, int line) {
        auto expr = std::make_unique<Expr>();
        expr->kind = kind;
        expr->line = line;
        return expr;
    }

    // Sets the node's height from its children; false (and the message) when it is too tall.
    bool measure(Expr& node) {
        for (const auto& child : node.args) node.height = std::max(node.height, child->height + 1);
        if (node.height <= kMaxHeight)
            return true;
        fail(node.line, "expression nested too deeply");
        return false;
    }

    std::unique_ptr<Expr> parseExpression() {
        if (++depth_ > kMaxDepth) {
            fail(peek().line, "expression nested too deeply");
            --depth_;
            return nullptr;
        }
        auto result = parseLevel(0);
        --depth_;
        return failed_ ? nullptr : std::move(result);
    }

    // Level 0 joins terms with + and -, level 1 factors with * and /.
    std::unique_ptr<Expr> parseLevel(int level) {
        static const char* const kOperators[2][2] = {{"+", "-"}, {"*", "/"}};
        auto operand = [&] { return level == 0 ? parseLevel(1) : parseUnary(); };
        auto left = operand();
        while (left && (isPunct(kOperators[level][0]) || isPunct(kOperators[level][1]))) {
            Token op = next();
            auto right = operand();
            if (!right)
                return nullptr;
            auto node = make(Expr::Binary, op.line);
            node->op = op.text[0];
            node->args.push_back(std::move(left));
            node->args.push_back(std::move(right));
            if (!measure(*node))
                return nullptr;
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Expr> parseUnary() {
        if (isPunct("-") || isPunct("+")) {
            Token op = next();
            if (++depth_ > kMaxDepth) {
                fail(op.line, "expression nested too deeply");
                return nullptr;
            }
            auto operand = parseUnary();
            --depth_;
            if (!operand || op.text == "+")
                return operand;
            auto node = make(Expr::Negate, op.line);
            node->args.push_back(std::move(operand));
            return measure(*node) ? std::move(node) : nullptr;
        }
        return parsePostfix();
    }

    std::unique_ptr<Expr> parsePostfix() {
        auto expr = parsePrimary();
        while (expr) {
            if (isPunct(".")) {
                if (language_ == Language::RenderMan) {
                    fail(peek().line,
                         "the '.' operator is outside the supported subset; use dot()");
                    return nullptr;
                }
                int line = next().line;
                std::string letters;
                if (!expectName(letters))
                    return nullptr;
                auto node = make(Expr::Swizzle, line);
                node->name = letters;
                node->args.push_back(std::move(expr));
                if (!measure(*node))
                    return nullptr;
                expr = std::move(node);
            } else if (isPunct("[")) {
                int line = next().line;
                if (peek().kind != Token::Number) {
                    fail(line, "only a constant index is supported");
                    return nullptr;
                }
                auto node = make(Expr::Index, line);
                node->number = next().number;
                node->args.push_back(std::move(expr));
                if (!expect("]") || !measure(*node))
                    return nullptr;
                expr = std::move(node);
            } else {
                break;
            }
        }
        return expr;
    }

    std::unique_ptr<Expr> parsePrimary() {
        const Token& token = peek();
        if (token.kind == Token::Number) {
            auto node = make(Expr::Number, token.line);
            node->number = next().number;
            return node;
        }
        if (token.kind == Token::String && language_ == Language::RenderMan) {
            fail(token.line, "string values are only supported as texture parameters");
            return nullptr;
        }
        if (isPunct("(")) {
            next();
            auto inner = parseExpression();
            if (!inner || !expect(")"))
                return nullptr;
            return inner;
        }
        if (token.kind == Token::Word) {
            if (refuseUnsupported())
                return nullptr;
            Token word = next();
            if (isPunct("(")) {
                next();
                auto node = make(Expr::Call, word.line);
                node->name = word.text;
                if (!accept(")")) {
                    for (;;) {
                        if (node->args.size() >= 8) {
                            fail(word.line, "too many arguments to " + word.text);
                            return nullptr;
                        }
                        auto argument = parseExpression();
                        if (!argument)
                            return nullptr;
                        node->args.push_back(std::move(argument));
                        if (accept(")"))
                            break;
                        if (!expect(","))
                            return nullptr;
                    }
                }
                return measure(*node) ? std::move(node) : nullptr;
            }
            auto node = make(Expr::Name, word.line);
            node->name = word.text;
            return node;
        }
        fail(token.line, "expected a value, found " + shown(token));
        return nullptr;
    }

    // ---- statements ----
    bool parseBody(std::vector<Stmt>& body) {
        if (!expect("{"))
            return false;
        while (!failed_ && !isPunct("}")) {
            if (peek().kind == Token::End) {
                fail(peek().line, "the shader body is not closed with '}'");
                return false;
            }
            if (isPunct("{")) {
                fail(peek().line, "nested blocks are outside the supported subset");
                return false;
            }
            if (accept(";"))
                continue;
            parseStatement(body);
        }
        return !failed_ && expect("}");
    }

    void parseStatement(std::vector<Stmt>& body) {
        if (refuseUnsupported())
            return;
        TypeInfo type;
        int line = peek().line;
        if (isWord("return")) {
            next();
            Stmt stmt;
            stmt.kind = Stmt::Return;
            stmt.line = line;
            stmt.value = parseExpression();
            if (stmt.value && expect(";"))
                body.push_back(std::move(stmt));
            return;
        }
        if (language_ != Language::RenderMan && (isWord("uniform") || isWord("varying"))) {
            fail(line, "'" + peek().text + "' belongs outside main");
            return;
        }
        if (peekType(type) && peek(1).kind == Token::Word) {
            next();
            if (type.sampler) {
                fail(line, "a texture can only be a shader parameter");
                return;
            }
            for (;;) {
                Stmt stmt;
                stmt.kind = Stmt::Declare;
                stmt.line = peek().line;
                stmt.type = type;
                if (!expectName(stmt.target))
                    return;
                if (accept("=")) {
                    stmt.value = parseExpression();
                    if (!stmt.value)
                        return;
                }
                body.push_back(std::move(stmt));
                if (accept(";"))
                    return;
                if (!expect(","))
                    return;
            }
        }
        Stmt stmt;
        stmt.kind = Stmt::Assign;
        stmt.line = line;
        if (!expectName(stmt.target))
            return;
        if (accept(".")) {
            if (language_ == Language::RenderMan) {
                fail(line, "the '.' operator is outside the supported subset; use dot()");
                return;
            }
            if (!expectName(stmt.mask))
                return;
        }
        if (isPunct("[")) {
            fail(line, "assigning to an element is outside the supported subset");
            return;
        }
        if (peek().kind == Token::Punct &&
            (peek().text == "=" || peek().text == "+=" || peek().text == "-=" ||
             peek().text == "*=" || peek().text == "/=")) {
            stmt.op = next().text[0];
        } else {
            fail(peek().line, "expected an assignment, found " + shown(peek()));
            return;
        }
        stmt.value = parseExpression();
        if (stmt.value && expect(";"))
            body.push_back(std::move(stmt));
    }

    // A parameter or uniform initialiser, or a RenderMan parameter default.
    bool parseDeclaredValue(Param& param) {
        if (!accept("="))
            return true;
        if (param.type.sampler) {
            if (peek().kind == Token::String) {
                // A default texture name: kept as a string call so the lowering can read it.
                auto node = make(Expr::Name, peek().line);
                node->name = next().text;
                node->op = 's';
                param.init = std::move(node);
                return true;
            }
            fail(peek().line, "a texture parameter takes a string");
            return false;
        }
        param.init = parseExpression();
        return param.init != nullptr;
    }

    // ---- RenderMan: surface NAME ( params ) { body } ----
    void parseRenderMan(ShaderAst& out) {
        if (isWord("surface")) {
            out.kind = ShaderAst::Surface;
        } else if (isWord("light")) {
            out.kind = ShaderAst::Light;
        } else if (isWord("atmosphere") || isWord("volume")) {
            out.kind = ShaderAst::Atmosphere;
        } else if (peek().kind == Token::Word &&
                   (peek().text == "displacement" || peek().text == "imager")) {
            fail(peek().line, "'" + peek().text + "' shaders are outside the supported subset");
            return;
        } else {
            fail(peek().line, "expected 'surface' or 'light', found " + shown(peek()));
            return;
        }
        next();
        if (!expectName(out.name) || !expect("("))
            return;
        while (!failed_ && !accept(")")) {
            while (isWord("uniform") || isWord("varying")) next();
            if (isWord("output")) {
                fail(peek().line, "output parameters are outside the supported subset");
                return;
            }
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
        if (failed_)
            return;
        if (out.kind != ShaderAst::Surface) {
            // Lights and atmospheres take no part in the programs: their parameters are read,
            // their body is only matched for braces.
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

    // ---- GLSL and HLSL: declarations and main ----
    void parseCLike(ShaderAst& out) {
        bool haveMain = false;
        out.kind = ShaderAst::Surface;
        while (!failed_ && peek().kind != Token::End) {
            int line = peek().line;
            if (accept(";"))
                continue;
            if (language_ == Language::Glsl && isWord("precision")) {
                while (!failed_ && !accept(";")) {
                    if (peek().kind == Token::End)
                        expect(";");
                    next();
                }
                continue;
            }
            bool isVarying = false;
            bool isUniform = false;
            if (isWord("uniform")) {
                next();
                isUniform = true;
            } else if (isWord("varying") && language_ == Language::Glsl) {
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
                if (name != "main" || isUniform || isVarying) {
                    fail(line, "functions other than main are outside the supported subset");
                    return;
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
            for (;;) {
                Param param;
                param.name = name;
                param.type = type;
                param.line = line;
                if (isPunct("[")) {
                    fail(line, "arrays are outside the supported subset");
                    return;
                }
                if (isVarying) {
                    if (type.sampler) {
                        fail(line, "a texture cannot be varying");
                        return;
                    }
                    out.inputs.push_back(std::move(param));
                } else {
                    if (!parseDeclaredValue(param))
                        return;
                    out.uniforms.push_back(std::move(param));
                }
                if (accept(";"))
                    break;
                if (!expect(",") || !expectName(name))
                    return;
            }
        }
        if (!failed_ && !haveMain)
            fail(peek().line, "the shader has no main");
    }

    bool parseMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line) {
        next();  // (
        if (language_ == Language::Glsl) {
            if (!isVoid) {
                fail(line, "main must be void");
                return false;
            }
            if (isWord("void"))
                next();
            if (!expect(")"))
                return false;
        } else {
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
        }
        return parseBody(out.body);
    }
};

}  // namespace

bool parseShader(const std::string& source, Language language, ShaderAst& out, std::string& error) {
    Parser parser(source, language);
    if (parser.parse(out))
        return true;
    error = parser.error();
    return false;
}

}  // namespace melund
