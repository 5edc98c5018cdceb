// Characters to tokens, and the cursor the grammar reads them with. Spaces, comments and the
// GLSL version line go no further than here. The lexer knows no grammar and no meaning of a
// word: whether a word names a type, a refused keyword or a variable is for ml_front_words.cpp
// and the grammar to say.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "melund/ml_front.h"

namespace melund {

// The whole source to tokens, the end's last. After a failure the tokens stop where it
// was, and parse() reads none of them.
void Parser::tokenize(const std::string& text) {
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
            // The preprocessor took every directive but GLSL's version line, which says
            // nothing the compiler needs; a '#' elsewhere is out of place.
            size_t endAt = text.find('\n', i);
            std::string directive =
                text.substr(i, endAt == std::string::npos ? std::string::npos : endAt - i);
            if (!lineStart || directive.compare(0, 8, "#version") != 0 ||
                language_ != Language::Glsl) {
                fail(line, "'#' stands only at the start of a directive's line");
                return;
            }
            i = endAt == std::string::npos ? n : endAt;
            continue;
        }
        lineStart = false;
        if (!readToken(text, i, token))
            return;
        tokens_.push_back(token);
    }
    Token end;
    end.line = line;
    tokens_.push_back(end);
}

// One word, number, string or punctuation mark from text[i], which is none of the spaces,
// comments or directives; i moves past it. False (and the message) for what is none of these.
bool Parser::readToken(const std::string& text, size_t& i, Token& token) {
    const size_t n = text.size();
    const int line = token.line;
    unsigned char c = text[i];
    if (std::isalpha(c) || c == '_') {
        size_t start = i;
        while (i < n && (std::isalnum((unsigned char)text[i]) || text[i] == '_')) ++i;
        token.kind = Token::Word;
        token.text = text.substr(start, i - start);
    } else if (std::isdigit(c) ||
               (c == '.' && i + 1 < n && std::isdigit((unsigned char)text[i + 1]))) {
        return readNumber(text, i, token);
    } else if (c == '"') {
        size_t start = ++i;
        while (i < n && text[i] != '"' && text[i] != '\n') ++i;
        if (i >= n || text[i] != '"') {
            fail(line, "string not closed");
            return false;
        }
        token.kind = Token::String;
        token.text = text.substr(start, i - start);
        ++i;
    } else {
        static const char* const kTwoCharacter[] = {
            "+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "&&", "||", "++", "--"};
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
            return false;
        }
    }
    return true;
}

// Digits with an optional fraction, exponent and float suffix.
bool Parser::readNumber(const std::string& text, size_t& i, Token& token) {
    const size_t n = text.size();
    const int line = token.line;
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
        return false;
    }
    token.kind = Token::Number;
    token.number = float(value);
    token.text = digits;
    return true;
}

// The cursor: the token some way ahead (the end's, past the last), the step on, and the
// checks that take a token or say what stands there instead.
const Token& Parser::peek(size_t ahead) const {
    size_t k = at_ + ahead;
    return k < tokens_.size() ? tokens_[k] : tokens_.back();
}

Token Parser::next() {
    Token token = peek();
    if (at_ < tokens_.size() - 1)
        ++at_;
    return token;
}

bool Parser::isPunct(const char* text, size_t ahead) const {
    return peek(ahead).kind == Token::Punct && peek(ahead).text == text;
}

bool Parser::isWord(const char* text, size_t ahead) const {
    return peek(ahead).kind == Token::Word && peek(ahead).text == text;
}

bool Parser::accept(const char* punct) {
    if (!isPunct(punct))
        return false;
    next();
    return true;
}

std::string Parser::shown(const Token& token) {
    switch (token.kind) {
        case Token::End:
            return "the end of the source";
        case Token::String:
            return "\"" + token.text + "\"";
        default:
            return "'" + token.text + "'";
    }
}

bool Parser::expect(const char* punct) {
    if (accept(punct))
        return true;
    fail(peek().line, std::string("expected '") + punct + "', found " + shown(peek()));
    return false;
}

bool Parser::expectName(std::string& name) {
    if (peek().kind != Token::Word) {
        fail(peek().line, "expected a name, found " + shown(peek()));
        return false;
    }
    name = next().text;
    return true;
}

}  // namespace melund
