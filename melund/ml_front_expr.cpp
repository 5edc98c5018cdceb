// Expressions, as the three languages share them: the select, the binary levels, signs,
// swizzles, constant indices, typecasts, calls and names. The few differences (RenderMan's dot
// and cross and its typecasts with a space, HLSL's casts) are asked of the language where they
// arise. This builds the tree and bounds its nesting and height; it gives names and calls no
// meaning, which is the lowering's.
#include <algorithm>
#include <cmath>

#include "melund/ml_front.h"

namespace melund {

std::unique_ptr<Expr> Parser::make(Expr::Kind kind, int line) {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->line = line;
    return expr;
}

// Sets the node's height from its children; false (and the message) when it is too tall.
bool Parser::measure(Expr& node) {
    for (const auto& child : node.args) node.height = std::max(node.height, child->height + 1);
    if (node.height <= kMaxHeight)
        return true;
    fail(node.line, "expression nested too deeply");
    return false;
}

// A typecast: the call of the type's name on one value.
std::unique_ptr<Expr> Parser::castOf(const Token& type, std::unique_ptr<Expr> value) {
    auto call = make(Expr::Call, type.line);
    call->name = type.text;
    call->op = 'c';
    call->args.push_back(std::move(value));
    return measure(*call) ? std::move(call) : nullptr;
}

std::unique_ptr<Expr> Parser::parseExpression() {
    if (++depth_ > kMaxDepth) {
        fail(peek().line, "expression nested too deeply");
        --depth_;
        return nullptr;
    }
    auto result = parseTernary();
    --depth_;
    return failed_ ? nullptr : std::move(result);
}

std::unique_ptr<Expr> Parser::parseTernary() {
    auto condition = parseLevel(0);
    if (!condition || !isPunct("?"))
        return condition;
    int line = next().line;
    auto yes = parseExpression();
    if (!yes || !expect(":"))
        return nullptr;
    auto no = parseExpression();
    if (!no)
        return nullptr;
    auto node = make(Expr::Select, line);
    node->args.push_back(std::move(condition));
    node->args.push_back(std::move(yes));
    node->args.push_back(std::move(no));
    return measure(*node) ? std::move(node) : nullptr;
}

// From the loosest: ||, &&, == !=, < > <= >=, + -, * /, and in RenderMan . (dot) and then
// ^ (cross), which bind tighter than the products.
std::unique_ptr<Expr> Parser::parseLevel(int level) {
    struct Operator {
        const char* text;
        char code;
    };
    static const std::vector<std::vector<Operator>> kLevels = {
        {{"||", '|'}},
        {{"&&", '&'}},
        {{"==", 'e'}, {"!=", 'n'}},
        {{"<", '<'}, {">", '>'}, {"<=", 'l'}, {">=", 'g'}},
        {{"+", '+'}, {"-", '-'}},
        {{"*", '*'}, {"/", '/'}},
        {{".", '.'}},
        {{"^", '^'}},
    };
    int last = language_ == Language::RenderMan ? int(kLevels.size()) - 1 : 5;
    auto operand = [&] { return level == last ? parseUnary() : parseLevel(level + 1); };
    auto matching = [&]() -> char {
        for (const Operator& op : kLevels[level])
            if (isPunct(op.text))
                return op.code;
        return 0;
    };
    auto left = operand();
    while (left && matching()) {
        char code = matching();
        Token op = next();
        auto right = operand();
        if (!right)
            return nullptr;
        auto node = make(Expr::Binary, op.line);
        node->op = code;
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        if (!measure(*node))
            return nullptr;
        left = std::move(node);
    }
    return left;
}

std::unique_ptr<Expr> Parser::parseUnary() {
    bool prefix = isPunct("--") || isPunct("++") || isPunct("!") || isPunct("-") || isPunct("+");
    if (prefix) {
        Token op = next();
        if (++depth_ > kMaxDepth) {
            fail(op.line, "expression nested too deeply");
            return nullptr;
        }
        auto operand = parseUnary();
        --depth_;
        // Two signs before a value cancel, as does a plus.
        if (!operand || op.text == "+" || op.text == "--" || op.text == "++")
            return operand;
        auto node = make(op.text == "!" ? Expr::Not : Expr::Negate, op.line);
        node->args.push_back(std::move(operand));
        return measure(*node) ? std::move(node) : nullptr;
    }
    return parsePostfix();
}

std::unique_ptr<Expr> Parser::parsePostfix() {
    auto expr = parsePrimary();
    while (expr) {
        if (isPunct(".") && language_ != Language::RenderMan) {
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
            if (node->number != std::floor(node->number) || node->number < 0 || node->number > 7) {
                fail(line, "an index is a whole number from 0");
                return nullptr;
            }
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

std::unique_ptr<Expr> Parser::parsePrimary() {
    const Token& token = peek();
    if (token.kind == Token::Number) {
        auto node = make(Expr::Number, token.line);
        node->number = next().number;
        return node;
    }
    if (token.kind == Token::String && language_ == Language::RenderMan &&
        isPunct("(", 0) == false && depth_ > 1 && (isPunct(",", 1) || isPunct(")", 1))) {
        // A string argument of a call; the lowering says what becomes of it.
        auto node = make(Expr::Name, token.line);
        node->name = next().text;
        node->op = 's';
        return node;
    }
    if (token.kind == Token::String && language_ == Language::RenderMan) {
        fail(token.line,
             "a string is a texture name or the space of a typecast such as "
             "color \"rgb\" (1, 0, 0)");
        return nullptr;
    }
    TypeInfo cast;
    if (language_ == Language::RenderMan && token.kind == Token::Word && typeOf(token.text, cast) &&
        !cast.sampler && (peek(1).kind == Token::String || peek(1).kind == Token::Word))
        return parseTypecast();
    TypeInfo castType;
    if (language_ == Language::Hlsl && isPunct("(") && peekType(castType, 1) && !castType.sampler &&
        isPunct(")", 2))
        return parseHlslCast();
    if (isPunct("("))
        return parseParenthesised();
    if (token.kind == Token::Word)
        return parseNameOrCall();
    fail(token.line, "expected a value, found " + shown(token));
    return nullptr;
}

// A RenderMan typecast, at its type's word: a space string before a constructor, or a type
// before a value.
std::unique_ptr<Expr> Parser::parseTypecast() {
    Token word = next();
    std::string space;
    if (peek().kind == Token::String) {
        space = next().text;
        if (!isPunct("(")) {
            fail(word.line, "a space string is followed by the components in ( )");
            return nullptr;
        }
        auto node = parsePrimary();
        if (!node)
            return nullptr;
        auto call = make(Expr::Call, word.line);
        call->name = word.text;
        call->space = space;
        if (node->kind == Expr::Call && node->name == "(")
            call->args = std::move(node->args);
        else
            call->args.push_back(std::move(node));
        return measure(*call) ? std::move(call) : nullptr;
    }
    auto value = parsePostfix();
    if (!value)
        return nullptr;
    return castOf(word, std::move(value));
}

// (float3)c in HLSL: the cast of the value that follows, at its '('.
std::unique_ptr<Expr> Parser::parseHlslCast() {
    next();
    Token word = next();
    next();
    if (++depth_ > kMaxDepth) {
        fail(word.line, "expression nested too deeply");
        return nullptr;
    }
    auto value = parseUnary();
    --depth_;
    if (!value)
        return nullptr;
    return castOf(word, std::move(value));
}

// A value in parentheses, or in RenderMan the list of a typecast's components.
std::unique_ptr<Expr> Parser::parseParenthesised() {
    int line = next().line;
    auto inner = parseExpression();
    if (!inner)
        return nullptr;
    if (language_ == Language::RenderMan && isPunct(",")) {
        // (a, b, c) after a space string: kept as a list for the typecast.
        auto list = make(Expr::Call, line);
        list->name = "(";
        list->args.push_back(std::move(inner));
        while (accept(",")) {
            if (list->args.size() >= 8) {
                fail(line, "too many components");
                return nullptr;
            }
            auto item = parseExpression();
            if (!item)
                return nullptr;
            list->args.push_back(std::move(item));
        }
        if (!expect(")") || !measure(*list))
            return nullptr;
        return list;
    }
    if (!expect(")"))
        return nullptr;
    return inner;
}

// A name, or the call of a function, a constructor or a built-in.
std::unique_ptr<Expr> Parser::parseNameOrCall() {
    if (refuseUnsupported())
        return nullptr;
    Token word = next();
    if (isPunct("(")) {
        next();
        auto node = make(Expr::Call, word.line);
        node->name = word.text;
        if (!accept(")")) {
            for (;;) {
                if (node->args.size() >= kMaxArguments) {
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

}  // namespace melund
