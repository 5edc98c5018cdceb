/*
 * Implements the parse-and-capture helpers and the text forms of parsed scripts. LogCapture points
 * the debug log at test.log inside its own temporary folder and reads it back with carriage
 * returns dropped. parseScript hands a script to vnt_parse, takes ownership of the parser it
 * returns and copies the log afterwards, so a capture must exist before the parse. treeText and
 * statementText walk expression trees and statement lists recursively into compact strings that
 * tests compare.
 */
#include "tests/script/script_test_support.h"

#include <cstdio>

#include "foundation/debug_log.h"

LogCapture::LogCapture() {
    // Closing first ends any log still open, so every later line goes only to this capture's file.
    DebugLog::close();
    // The relative name lands in folder_, which the member initialisation has already made current
    // before this body runs.
    DebugLog::open("test.log");
}

LogCapture::~LogCapture() {
    // Runs before folder_ is destroyed, so the log file is released before its folder goes away.
    DebugLog::close();
}

std::string LogCapture::text() const {
    std::string raw = folder_.read("test.log");
    std::string text;
    // Dropping every '\r' turns "\r\n" into "\n"; a lone '\r' disappears as well.
    for (char c : raw)
        if (c != '\r')
            text += c;
    return text;
}

ParseOutcome parseScript(const std::string& text, LogCapture& capture) {
    ParseOutcome outcome;
    CParser* parser = nullptr;
    outcome.result = vnt_parse(&parser, text.c_str());
    // The outcome owns whatever parser came back, whatever the result was; a null one leaves it
    // empty.
    outcome.parser.reset(parser);
    // Read after the parse so that the copy holds every line the parse logged.
    outcome.log = capture.text();
    return outcome;
}

ParseOutcome parseScript(const std::string& text) {
    LogCapture capture;
    return parseScript(text, capture);
}

namespace {

const char* operatorSpelling(int op) {
    static const char* const kSpellings[] = {"",    "()",  "[]",  "|",   "&",   "==",  "!=",  "<",
                                             "<=",  ">",   ">=",  "!",   "neg", "^",   "sin", "cos",
                                             "tan", "sqr", "log", "exp", "abs", "int", "flt", "str",
                                             "+",   "-",   "*",   "/",   "%"};
    // An op outside 0..kOpRemainder gives "?" instead of reading past the table.
    return op >= 0 && op <= kOpRemainder ? kSpellings[op] : "?";
}

}  // namespace

std::string treeText(const CParam* node) {
    if (node == nullptr)
        return "null";
    // Prefix form with absent children left out: a "+" node over 2 and 3 gives "(+ 2 3)", and a
    // node with only a left child gives "(neg 5)".
    if (node->op != kOpNone) {
        std::string text = std::string("(") + operatorSpelling(node->op);
        if (node->left != nullptr)
            text += " " + treeText(node->left);
        if (node->right != nullptr)
            text += " " + treeText(node->right);
        return text + ")";
    }
    char number[64];
    switch (node->kind) {
        case kParamInt:
            return std::to_string(node->value.i);
        case kParamFloat:
            // %g drops trailing zeros: 2.5 prints as "2.5" and 25.0 as "25".
            snprintf(number, sizeof number, "%g", node->value.f);
            return number;
        case kParamText:
            return std::string("\"") + node->value.s + "\"";
        case kParamVariable:
            return node->value.var->name;
        default:
            return "?";
    }
}

std::string statementText(const CStatement* statement) {
    std::string text;
    for (; statement != nullptr; statement = statement->next) {
        if (!text.empty())
            text += " ";
        const CommandRow* row = commandRow(statement->id);
        // An assignment has no table row, so it is shown as "=".
        text += row != nullptr ? row->name : (statement->id == CMD_ASSIGN ? "=" : "?");
        text += "(";
        for (const CParam* p = statement->firstParam; p != nullptr; p = p->next) {
            if (p != statement->firstParam)
                text += ",";
            text += treeText(p);
        }
        text += ")";
        // A body is rendered recursively inside braces right after the parameters, as
        // "NAME(a){INNER()}".
        if (statement->body != nullptr)
            text += "{" + statementText(statement->body) + "}";
    }
    return text;
}
