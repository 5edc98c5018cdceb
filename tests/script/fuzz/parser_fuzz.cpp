// libFuzzer target of the script parser: any text, parsed, then every parameter evaluated and
// read in each of the three types, the way the commands read them. An include names its own
// text, so the fuzzer can nest include files (and make them include themselves) without files.
// The text is parsed twice: the accessors' reads of the one tree must equal the tree walker's
// (Evaluate) reads of the other, or the target stops.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/debug_log.h"
#include "script/expression.h"
#include "script/parser.h"

namespace {

char* includeNamesItsText(const char* name) {
    size_t length = strlen(name);
    char* text = static_cast<char*>(malloc(length + 1));
    memcpy(text, name, length + 1);
    return text;
}

bool sameFloat(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// statement and walked are the same statements of two parses of one text.
void readEveryParameter(CStatement* statement, CStatement* walked) {
    for (; statement != nullptr; statement = statement->next, walked = walked->next) {
        if (walked == nullptr || walked->paramCount != statement->paramCount)
            __builtin_trap();
        for (int i = 0; i <= statement->paramCount; ++i) {
            CParam* tree = GetParam(walked, i);
            Evaluate(tree);
            const int asInt = GetParamInt(statement, i);
            if (tree != nullptr && asInt != tree->AsInt())
                __builtin_trap();
            const double asFloat = GetParamFloat(statement, i);
            if (tree != nullptr && !sameFloat(asFloat, tree->AsFloat()))
                __builtin_trap();
            const std::string asText = GetParamText(statement, i);
            if (tree != nullptr && asText != tree->AsText())
                __builtin_trap();
        }
        readEveryParameter(statement->body, walked->body);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = [] {
        DebugLog::open("/dev/null");
        setIncludeReader(includeNamesItsText);
        return true;
    }();
    (void)prepared;

    std::string text(reinterpret_cast<const char*>(data), size);
    CParser* parser = nullptr;
    vnt_parse(&parser, text.c_str());
    if (parser == nullptr)
        return 0;
    CParser* twin = nullptr;
    vnt_parse(&twin, text.c_str());
    if (twin == nullptr)
        __builtin_trap();
    readEveryParameter(parser->firstStatement, twin->firstStatement);
    // Evaluated nodes evaluate again, after the same change to the variables of both parses.
    for (CParser* each : {parser, twin}) {
        for (unsigned i = 0; i < each->variables.count; ++i)
            setvar(each, each->variables.data[i]->name, "12.5", 0);
    }
    readEveryParameter(parser->firstStatement, twin->firstStatement);
    delete twin;
    for (unsigned i = 0; i < parser->variables.count; ++i) {
        CVariable* variable = parser->variables.data[i];
        variable->SetText(variable->GetText(0), 0);
    }
    delete parser;
    return 0;
}
