// HLSL's own piece of the shape around main: main's inputs with their semantics and the COLOR it
// returns. Everything else HLSL shares with GLSL (ml_front_clike.cpp).
#include <cctype>

#include "melund/ml_front.h"

namespace melund {

namespace {

// A semantic as HLSL reads it, in any case: "texcoord0" is TEXCOORD0.
std::string upperCase(std::string text) {
    for (char& c : text) c = char(std::toupper((unsigned char)c));
    return text;
}

bool isColourOutput(const std::string& semantic) {
    return semantic == "COLOR" || semantic == "COLOR0" || semantic == "SV_TARGET" ||
           semantic == "SV_TARGET0";
}

// Every read of `param.field` in the expression, as the one input it names.
void nameFields(Expr& expr, const std::string& param, const std::vector<Param>& fields) {
    for (auto& child : expr.args) nameFields(*child, param, fields);
    if (expr.kind != Expr::Swizzle || expr.args[0]->kind != Expr::Name ||
        expr.args[0]->name != param)
        return;
    for (const Param& field : fields)
        if (field.name == expr.name) {
            expr.kind = Expr::Name;
            expr.name = param + "." + field.name;
            expr.args.clear();
            return;
        }
}

void nameFields(std::vector<Stmt>& body, const std::string& param,
                const std::vector<Param>& fields) {
    for (Stmt& stmt : body) {
        if (stmt.value)
            nameFields(*stmt.value, param, fields);
        for (auto& argument : stmt.arguments) nameFields(*argument, param, fields);
        nameFields(stmt.body, param, fields);
        nameFields(stmt.elseBody, param, fields);
        nameFields(stmt.init, param, fields);
        nameFields(stmt.step, param, fields);
    }
}

}  // namespace

// struct name { type field : SEMANTIC; ... }; at the struct word. Structures are taken as the
// inputs of main, whose fields are read as its inputs one by one.
bool Parser::parseStruct() {
    next();
    std::string name;
    if (!expectName(name) || !expect("{"))
        return false;
    std::vector<Param>& fields = structs_[name];
    while (!failed_ && !accept("}")) {
        Param field;
        field.line = peek().line;
        if (refuseUnknownType())
            return false;
        if (!peekType(field.type) || field.type.sampler) {
            fail(peek().line, "expected the type of a field, found " + shown(peek()));
            return false;
        }
        next();
        if (!expectName(field.name))
            return false;
        if (accept(":") && !expectName(field.semantic))
            return false;
        field.semantic = upperCase(field.semantic);
        fields.push_back(std::move(field));
        if (!expect(";"))
            return false;
    }
    return !failed_ && expect(";");
}

// HLSL: float4 main(inputs with their semantics) : COLOR, the colour returned, or void main(
// inputs, out float4 c : COLOR) giving it through its out parameter. SV_Target is COLOR.
bool Parser::parseHlslMain(ShaderAst& out, bool isVoid, const TypeInfo& type, int line) {
    if (type.sampler) {
        fail(line, "main must return the colour as float4 or float3 : COLOR");
        return false;
    }
    out.returnType = type;
    mainOutput_.clear();
    while (!failed_ && !accept(")")) {
        if (isWord("in"))
            next();
        bool isOut = isWord("out");
        if (isOut)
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
        auto structure = structs_.find(peek().text);
        if (!isOut && peek().kind == Token::Word && structure != structs_.end()) {
            next();
            if (!expectName(param.name))
                return false;
            for (const Param& field : structure->second) {
                if (field.semantic.empty()) {
                    fail(field.line, "field '" + field.name +
                                         "' of an input of main needs a "
                                         "semantic");
                    return false;
                }
                Param input;
                input.name = param.name + "." + field.name;
                input.type = field.type;
                input.semantic = field.semantic;
                input.line = field.line;
                out.inputs.push_back(std::move(input));
            }
            structInputs_.push_back({param.name, structure->first});
        } else {
            if (refuseUnknownType())
                return false;
            if (!peekType(param.type) || param.type.sampler) {
                fail(peek().line, "expected an input type, found " + shown(peek()));
                return false;
            }
            next();
            if (!expectName(param.name) || !expect(":") || !expectName(param.semantic))
                return false;
            param.semantic = upperCase(param.semantic);
            if (isOut) {
                if (!isVoid || !mainOutput_.empty() || !isColourOutput(param.semantic)) {
                    fail(param.line,
                         "main gives one colour: as float4 main(...) : COLOR, or "
                         "as void main(..., out float4 c : COLOR)");
                    return false;
                }
                mainOutput_ = param.name;
                out.returnType = param.type;
            } else {
                out.inputs.push_back(std::move(param));
            }
        }
        if (isPunct(")"))
            continue;
        if (!expect(","))
            return false;
    }
    if (failed_)
        return false;
    if (isVoid) {
        if (mainOutput_.empty()) {
            fail(line,
                 "main must return the colour as float4 or float3 : COLOR, or give it "
                 "through out float4 c : COLOR");
            return false;
        }
        return true;
    }
    std::string semantic;
    if (!expect(":") || !expectName(semantic))
        return false;
    if (!isColourOutput(upperCase(semantic))) {
        fail(line, "main must return COLOR, not " + semantic);
        return false;
    }
    return true;
}

// After main's body: its struct inputs' fields read as the inputs they are, and an out colour
// given a place before the body and returned after it.
void Parser::finishHlslMain(ShaderAst& out) {
    for (const auto& input : structInputs_)
        nameFields(out.body, input.first, structs_[input.second]);
    if (mainOutput_.empty())
        return;
    std::vector<Stmt>& body = out.body;
    if (!body.empty() && body.back().kind == Stmt::Return && !body.back().value)
        body.pop_back();
    int line = body.empty() ? 1 : body.back().line;
    Stmt declare;
    declare.kind = Stmt::Declare;
    declare.line = line;
    declare.type = out.returnType;
    declare.target = mainOutput_;
    declare.value = make(Expr::Number, line);
    body.insert(body.begin(), std::move(declare));
    Stmt give;
    give.kind = Stmt::Return;
    give.line = line;
    give.value = make(Expr::Name, line);
    give.value->name = mainOutput_;
    body.push_back(std::move(give));
}

}  // namespace melund
