// Statements, as the three languages share them: blocks, if, the loops, switch, return,
// RenderMan's light loops, locals, assignments and calls, and the functions besides main with
// their parameters and initial values. What surrounds the body is each language's shape
// (ml_front_renderman.cpp, ml_front_clike.cpp); nothing here reads it.
#include "melund/ml_front.h"

namespace melund {

// Reads a braced block into body, sending each statement through parseStatement, which comes back
// here for nested blocks. The nesting is counted in depth_ against kMaxDepth. It returns false on
// any failure, and statements already appended stay in body.
bool Parser::parseBody(std::vector<Stmt>& body) {
    if (!expect("{"))
        return false;
    if (++depth_ > kMaxDepth) {
        fail(peek().line, "blocks nested too deeply");
        return false;
    }
    // The End check is what stops an unclosed body: without it the loop would keep calling
    // parseStatement at the end of input.
    while (!failed_ && !isPunct("}")) {
        if (peek().kind == Token::End) {
            fail(peek().line, "the shader body is not closed with '}'");
            return false;
        }
        parseStatement(body);
    }
    --depth_;
    // The closing '}' is consumed only after depth_ is restored and only when nothing inside
    // failed.
    return !failed_ && expect("}");
}

// One statement as the body of if, else, a loop or a light loop.
bool Parser::parseSubStatement(std::vector<Stmt>& body) {
    // Unbraced bodies such as `if (a) while (b) if (c) x = 1;` never pass through parseBody, so
    // depth is counted here as well to bound that chain.
    if (++depth_ > kMaxDepth) {
        fail(peek().line, "statements nested too deeply");
        return false;
    }
    parseStatement(body);
    --depth_;
    return !failed_;
}

// Shared by if, while, do and switch: the parenthesised expression is stored in stmt.value, which
// for a switch is the value the case labels are read against.
bool Parser::parseCondition(Stmt& stmt) {
    if (!expect("("))
        return false;
    stmt.value = parseExpression();
    return stmt.value && expect(")");
}

// Dispatches on the token at the cursor. Each branch appends at most one Stmt to body, and only
// when all of its parts were read.
void Parser::parseStatement(std::vector<Stmt>& body) {
    // A lone ';' is an empty statement and adds nothing.
    if (accept(";"))
        return;
    // HLSL's [unroll] and [loop] ask for what every loop is here: unrolled.
    while (language_ == Language::Hlsl && isPunct("[") && peek(1).kind == Token::Word) {
        // Reads any number of bracketed attributes before the statement. For `[unroll(4)]` the
        // tokens '[', unroll, '(', 4, ')' and ']' are consumed in turn; the count must be a number
        // and is then dropped.
        std::string attribute = peek(1).text;
        if (attribute != "unroll" && attribute != "loop") {
            fail(peek().line, "'[" + attribute + "]' is not an attribute the compiler takes");
            return;
        }
        next();
        next();
        if (accept("(")) {
            if (peek().kind != Token::Number) {
                fail(peek().line, "expected the number of turns, found " + shown(peek()));
                return;
            }
            next();
            if (!expect(")"))
                return;
        }
        if (!expect("]"))
            return;
    }
    // When this reports true the word at the cursor has been refused and the statement is
    // abandoned.
    if (refuseUnsupported())
        return;
    // The line is taken before any token is consumed, so the statement reports the line of its
    // first word.
    int line = peek().line;
    Stmt stmt;
    stmt.line = line;
    if (isPunct("{")) {
        stmt.kind = Stmt::Block;
        if (parseBody(stmt.body))
            body.push_back(std::move(stmt));
        return;
    }
    if (isWord("if")) {
        next();
        stmt.kind = Stmt::If;
        // The inner statement looks for its own else first, so `if (a) if (b) x = 1; else y = 2;`
        // gives the else to the inner if.
        if (!parseCondition(stmt) || !parseSubStatement(stmt.body))
            return;
        if (isWord("else")) {
            next();
            if (!parseSubStatement(stmt.elseBody))
                return;
        }
        body.push_back(std::move(stmt));
        return;
    }
    if (isWord("while")) {
        next();
        stmt.kind = Stmt::While;
        if (parseCondition(stmt) && parseSubStatement(stmt.body))
            body.push_back(std::move(stmt));
        return;
    }
    if (isWord("do")) {
        parseDoWhile(stmt, body);
        return;
    }
    if (isWord("switch")) {
        next();
        stmt.kind = Stmt::Switch;
        if (parseCondition(stmt) && parseCases(stmt))
            body.push_back(std::move(stmt));
        return;
    }
    if (isWord("for")) {
        parseFor(stmt, body);
        return;
    }
    // In RenderMan, discard is not a keyword and falls through to parseSimple as an ordinary name.
    if (language_ != Language::RenderMan && isWord("discard")) {
        next();
        stmt.kind = Stmt::Discard;
        if (expect(";"))
            body.push_back(std::move(stmt));
        return;
    }
    if (isWord("break") || isWord("continue")) {
        // next() consumes the word, and its text picks the kind.
        stmt.kind = next().text == "break" ? Stmt::Break : Stmt::Continue;
        if (expect(";"))
            body.push_back(std::move(stmt));
        return;
    }
    if (isWord("return")) {
        next();
        stmt.kind = Stmt::Return;
        // A bare `return;` leaves stmt.value null.
        if (!isPunct(";")) {
            stmt.value = parseExpression();
            if (!stmt.value)
                return;
        }
        if (expect(";"))
            body.push_back(std::move(stmt));
        return;
    }
    if (language_ == Language::RenderMan &&
        (isWord("illuminance") || isWord("illuminate") || isWord("solar"))) {
        parseLightLoop(stmt, body, line);
        return;
    }
    // Anything else must be a declaration, an assignment, an increment or a call ended by ';'.
    parseSimple(body, true);
}

// do statement while (condition);
void Parser::parseDoWhile(Stmt& stmt, std::vector<Stmt>& body) {
    next();
    stmt.kind = Stmt::While;
    // A do loop is a While with bodyFirst set, so the body runs before the first test of the
    // condition.
    stmt.bodyFirst = true;
    if (!parseSubStatement(stmt.body))
        return;
    if (!isWord("while")) {
        fail(peek().line, "expected 'while' after the body of do, found " + shown(peek()));
        return;
    }
    next();
    if (parseCondition(stmt) && expect(";"))
        body.push_back(std::move(stmt));
}

// for (init; condition; step) statement
void Parser::parseFor(Stmt& stmt, std::vector<Stmt>& body) {
    next();
    stmt.kind = Stmt::For;
    if (!expect("("))
        return;
    // The init takes its own ';' (ended is true), and an empty init is just the ';'. For `for (int
    // i = 0; i < 4; i++)` the init is Declare i, the value is i < 4 and the step is Assign i with
    // op '+' and value 1.
    if (!accept(";") && !parseSimple(stmt.init, true))
        return;
    // An empty condition leaves stmt.value null.
    if (!isPunct(";")) {
        stmt.value = parseExpression();
        if (!stmt.value)
            return;
    }
    if (!expect(";"))
        return;
    // The step is read with ended false because ')' follows it rather than ';'.
    if (!isPunct(")") && !parseSimple(stmt.step, false))
        return;
    if (expect(")") && parseSubStatement(stmt.body))
        body.push_back(std::move(stmt));
}

// illuminance, illuminate or solar (arguments) statement: RenderMan's loops over lights.
void Parser::parseLightLoop(Stmt& stmt, std::vector<Stmt>& body, int line) {
    // The word is kept both to choose the kind and for the error message.
    std::string word = next().text;
    stmt.kind = word == "illuminance"  ? Stmt::Illuminance
                : word == "illuminate" ? Stmt::Illuminate
                                       : Stmt::Solar;
    if (!expect("("))
        return;
    while (!accept(")")) {
        if (stmt.arguments.size() >= 4) {
            fail(line, word + " takes at most 3 arguments");
            return;
        }
        auto argument = parseExpression();
        if (!argument)
            return;
        stmt.arguments.push_back(std::move(argument));
        // After each argument, either ')' follows and is left for the loop's accept, or a ',' is
        // required.
        if (!isPunct(")") && !expect(","))
            return;
    }
    if (parseSubStatement(stmt.body))
        body.push_back(std::move(stmt));
}

// The braces of a switch: runs of case labels, each with the statements up to the next
// label. A break that ends a run is where the run stops; without one it falls through.
bool Parser::parseCases(Stmt& stmt) {
    if (!expect("{"))
        return false;
    if (++depth_ > kMaxDepth) {
        fail(peek().line, "blocks nested too deeply");
        return false;
    }
    // seenDefault spans every group, so a second default anywhere in the switch fails.
    bool seenDefault = false;
    while (!failed_ && !accept("}")) {
        Stmt group;
        group.kind = Stmt::Block;
        group.line = peek().line;
        // Consecutive labels share one group: `case 1: case 2: a = 0; break;` gives one group with
        // two labels in arguments.
        while (isWord("case") || isWord("default")) {
            if (next().text == "default") {
                if (seenDefault) {
                    fail(group.line, "a switch has one default");
                    return false;
                }
                seenDefault = group.isDefault = true;
            } else {
                auto label = parseExpression();
                if (!label)
                    return false;
                group.arguments.push_back(std::move(label));
            }
            if (!expect(":"))
                return false;
        }
        // Statements before any label, or a stray token in the braces, end up here.
        if (group.arguments.empty() && !group.isDefault) {
            fail(peek().line, "expected case or default in the switch, found " + shown(peek()));
            return false;
        }
        // Statements are read up to the next label or the closing brace, and go into the current
        // group.
        while (!failed_ && !isWord("case") && !isWord("default") && !isPunct("}")) {
            if (peek().kind == Token::End) {
                fail(peek().line, "the switch is not closed with '}'");
                return false;
            }
            parseStatement(group.body);
        }
        // Only a break that is the group's last statement ends the run, and it is dropped because
        // the end of the group does its work. `case 1: a = 1; break;` gives body [a = 1] with
        // fallsThrough false, while `case 2: a = 2;` falls through. A break nested inside an if
        // stays in the body.
        group.fallsThrough = group.body.empty() || group.body.back().kind != Stmt::Break;
        if (!group.fallsThrough)
            group.body.pop_back();
        stmt.body.push_back(std::move(group));
    }
    --depth_;
    return !failed_;
}

// A declaration, an assignment, an increment or a call, as a statement or in a for header;
// `ended` takes the ';' that ends it.
bool Parser::parseSimple(std::vector<Stmt>& body, bool ended) {
    int line = peek().line;
    // Outside RenderMan, uniform and varying are refused on locals.
    if (language_ != Language::RenderMan && (isWord("uniform") || isWord("varying"))) {
        fail(line, "'" + peek().text + "' belongs outside main");
        return false;
    }
    // Locals may say how they vary or that they stay; neither changes what they compute.
    while ((language_ == Language::RenderMan && (isWord("uniform") || isWord("varying"))) ||
           (language_ != Language::RenderMan && isWord("const")))
        next();
    TypeInfo type;
    // A type followed by a name marks a declaration; any other start goes on to the increment,
    // call and assignment forms.
    if (peekType(type) && peek(1).kind == Token::Word)
        return parseDeclarations(body, ended, type, line);
    if (refuseUnknownType())
        return false;
    Stmt stmt;
    stmt.kind = Stmt::Assign;
    stmt.line = line;
    // A prefix increment is stored as an assignment of 1: `++i` becomes target i, op '+', value 1,
    // the same as `i += 1`.
    if (isPunct("++") || isPunct("--")) {
        char op = next().text[0];
        if (!expectName(stmt.target))
            return false;
        stmt.op = op;
        stmt.value = make(Expr::Number, line);
        stmt.value->number = 1;
        body.push_back(std::move(stmt));
        return !ended || expect(";");
    }
    // A name followed by '(' is a call kept for its effects; parseExpression reads the whole call.
    if (peek().kind == Token::Word && isPunct("(", 1)) {
        stmt.kind = Stmt::Evaluate;
        stmt.value = parseExpression();
        if (!stmt.value)
            return false;
        body.push_back(std::move(stmt));
        return !ended || expect(";");
    }
    if (!expectName(stmt.target))
        return false;
    // A component mask such as `v.xy = w` stores "xy" in stmt.mask; RenderMan values are refused
    // instead.
    if (accept(".")) {
        if (language_ == Language::RenderMan) {
            fail(line, "a RenderMan value has no components to assign: use setcomp()");
            return false;
        }
        if (!expectName(stmt.mask))
            return false;
    }
    if (isPunct("[")) {
        fail(line, "assigning to an element is outside the supported subset");
        return false;
    }
    // A postfix increment is stored the same way as a prefix one.
    if (isPunct("++") || isPunct("--")) {
        stmt.op = next().text[0];
        stmt.value = make(Expr::Number, line);
        stmt.value->number = 1;
        body.push_back(std::move(stmt));
        return !ended || expect(";");
    }
    if (peek().kind == Token::Punct &&
        (peek().text == "=" || peek().text == "+=" || peek().text == "-=" || peek().text == "*=" ||
         peek().text == "/=")) {
        // The op is the first character of the token: '=' for plain assignment, and '+', '-', '*'
        // or '/' for the compound forms.
        stmt.op = next().text[0];
    } else {
        fail(peek().line, "expected an assignment, found " + shown(peek()));
        return false;
    }
    stmt.value = parseExpression();
    if (!stmt.value)
        return false;
    body.push_back(std::move(stmt));
    // With ended false, as in a for step, the cursor is left on the ')' for parseFor.
    return !ended || expect(";");
}

// One or more locals of the type at the cursor, each with an optional value.
bool Parser::parseDeclarations(std::vector<Stmt>& body, bool ended, const TypeInfo& type,
                               int line) {
    // Consumes the type token, leaving the cursor on the first name.
    next();
    if (type.sampler) {
        fail(line, "a texture can only be a shader parameter");
        return false;
    }
    // Each name becomes its own Declare: `float a = 1, b;` yields two statements, and b has a null
    // value.
    for (;;) {
        Stmt stmt;
        stmt.kind = Stmt::Declare;
        stmt.line = peek().line;
        stmt.type = type;
        if (!expectName(stmt.target))
            return false;
        if (isPunct("[")) {
            fail(line, "arrays are outside the supported subset: use separate variables");
            return false;
        }
        if (accept("=")) {
            stmt.value = parseExpression();
            if (!stmt.value)
                return false;
        }
        body.push_back(std::move(stmt));
        // A ',' continues with another name of the same type; anything else ends the declaration.
        if (!isPunct(","))
            return !ended || expect(";");
        next();
    }
}

// A function besides main: its type and name are read, the '(' is next.
bool Parser::parseFunction(ShaderAst& out, bool isVoid, const TypeInfo& type,
                           const std::string& name, int line) {
    Function function;
    function.name = name;
    function.returnType = type;
    function.returnsVoid = isVoid;
    function.line = line;
    if (type.sampler) {
        fail(line, "a function cannot return a texture");
        return false;
    }
    // The name is checked only against functions already stored, and a function is stored only
    // after its body is read.
    for (const Function& other : out.functions)
        if (other.name == name) {
            fail(line, "function '" + name + "' is defined twice");
            return false;
        }
    if (!expect("("))
        return false;
    // GLSL's `f(void)` means no parameters: the void is skipped so the ')' ends the list.
    if (language_ == Language::Glsl && isWord("void") && isPunct(")", 1))
        next();
    while (!failed_ && !accept(")")) {
        // `in` is the default direction and is dropped.
        if (isWord("in"))
            next();
        bool output = false;
        // Qualifiers may come in any order. RenderMan's output, or out and inout elsewhere, set
        // output; inout is recorded the same as out.
        for (;;) {
            bool renderMan = language_ == Language::RenderMan;
            if (renderMan && (isWord("uniform") || isWord("varying"))) {
                next();
            } else if (renderMan ? isWord("output") : (isWord("out") || isWord("inout"))) {
                next();
                output = true;
            } else {
                break;
            }
        }
        if (refuseUnsupported())
            return false;
        TypeInfo paramType;
        if (refuseUnknownType())
            return false;
        // Texture types are refused as function parameters.
        if (!peekType(paramType) || paramType.sampler) {
            fail(peek().line, "expected a parameter type, found " + shown(peek()));
            return false;
        }
        next();
        for (;;) {
            Param param;
            param.type = paramType;
            param.line = peek().line;
            param.output = output;
            if (!expectName(param.name))
                return false;
            function.params.push_back(std::move(param));
            // RenderMan lists names of one type with ',' and ends a type with ';'.
            if (language_ == Language::RenderMan && isPunct(",") && peek(1).kind == Token::Word &&
                !peekType(paramType, 1)) {
                // In RenderMan, `float a, b; color c` reads b with float because the word after
                // the ',' is not a type. A type after the ',' instead starts a new group through
                // the ',' accepted below.
                next();
                continue;
            }
            break;
        }
        // The ')' is left for the while's accept.
        if (isPunct(")"))
            continue;
        // Between parameter groups either ';' or ',' is taken, so `(float a; color c)` and `(float
        // a, float b)` both read.
        if (!accept(";") && !expect(","))
            return false;
    }
    if (failed_ || !parseBody(function.body))
        return false;
    out.functions.push_back(std::move(function));
    return true;
}

// A parameter or uniform initialiser, or a RenderMan parameter default.
bool Parser::parseDeclaredValue(Param& param) {
    // Without '=' there is no initial value and param.init stays empty.
    if (!accept("="))
        return true;
    if (param.type.sampler) {
        // A texture default is a string, stored as a Name node whose op 's' marks the name as the
        // string's text rather than a variable.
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
    // Any other type takes a full expression, and a failed parse leaves init null and returns
    // false.
    param.init = parseExpression();
    return param.init != nullptr;
}

}  // namespace melund
