// The words of each language: which name its types (and their sizes), and which a shader writer
// may reach for that the subset refuses, each with what to write instead. Tables and their
// lookups only; where a word may stand is the grammar's business.
#include "melund/ml_front.h"

namespace melund {

// The type a word names in the current language; false for other words.
bool Parser::typeOf(const std::string& word, TypeInfo& type) const {
    struct Row {
        const char* word;
        int size;
        bool sampler;
        bool matrix;
    };
    static const Row kRenderMan[] = {
        {"float", 1, false, false},  {"color", 3, false, false},  {"point", 3, false, false},
        {"vector", 3, false, false}, {"normal", 3, false, false}, {"string", 1, true, false},
    };
    static const Row kGlsl[] = {
        {"float", 1, false, false}, {"vec2", 2, false, false},     {"vec3", 3, false, false},
        {"vec4", 4, false, false},  {"sampler2D", 1, true, false}, {"int", 1, false, false},
        {"bool", 1, false, false},  {"mat3", 3, false, true},      {"mat4", 4, false, true},
    };
    static const Row kHlsl[] = {
        {"float", 1, false, false},   {"float2", 2, false, false},  {"float3", 3, false, false},
        {"float4", 4, false, false},  {"half", 1, false, false},    {"half2", 2, false, false},
        {"half3", 3, false, false},   {"half4", 4, false, false},   {"sampler2D", 1, true, false},
        {"sampler", 1, true, false},  {"int", 1, false, false},     {"bool", 1, false, false},
        {"float3x3", 3, false, true}, {"float4x4", 4, false, true},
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
            type.matrix = rows[k].matrix;
            return true;
        }
    return false;
}

bool Parser::peekType(TypeInfo& type, size_t ahead) const {
    return peek(ahead).kind == Token::Word && typeOf(peek(ahead).text, type);
}

// A word that is no type of the language where a declaration would stand (a word, then the name
// it declares): named as the type it is meant to be, rather than a puzzle about what follows.
bool Parser::refuseUnknownType() {
    TypeInfo type;
    if (peek().kind != Token::Word || peek(1).kind != Token::Word || peekType(type))
        return false;
    if (structs_.count(peek().text))
        fail(peek().line, "a structure is taken only as an input of main");
    else
        fail(peek().line, "'" + peek().text + "' is not a type the compiler takes");
    return true;
}

// Words that a shader writer may reach for and that this compiler does not take: each gets
// a message of its own rather than a puzzling syntax error.
bool Parser::refuseUnsupported() {
    struct Refusal {
        const char* word;
        const char* instead;
    };
    static const Refusal kWords[] = {
        {"do", "write the loop with for or while and a bound known when compiling"},
        {"switch", "write it with if and else"},
        {"case", "case belongs in a switch"},
        {"default", "default belongs in a switch"},
        {"discard", "RenderMan has no discard: set Oi instead"},
        {"struct", "use separate variables"},
        {"mat2", "use vectors and dot products"},
        {"matrix", "use vectors and dot products"},
        {"static", "declare a local variable or a parameter"},
        {"out", "return the value instead"},
        {"inout", "return the value instead"},
        {"output", "return the value instead"},
        {"attribute", "the compiler writes the vertex stage itself"},
        {"gather", "use illuminance or a loop with a known bound"},
        {"extern", "pass the value as a function argument"},
        {"else", "else follows an if"},
    };
    if (peek().kind != Token::Word)
        return false;
    // GLSL and HLSL have do-while and switch, RenderMan neither.
    bool cLike = language_ != Language::RenderMan;
    for (const Refusal& refusal : kWords)
        if (peek().text == refusal.word &&
            !(cLike &&
              (peek().text == "do" || peek().text == "switch" || peek().text == "discard")) &&
            !(!cLike && (peek().text == "case" || peek().text == "default"))) {
            fail(peek().line,
                 "'" + peek().text + "' is outside the supported subset: " + refusal.instead);
            return true;
        }
    return false;
}

}  // namespace melund
