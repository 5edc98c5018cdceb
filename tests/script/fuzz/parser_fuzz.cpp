// libFuzzer target of the script parser: any text, parsed, then every parameter evaluated and
// read in each of the three types, the way the commands read them. An include names its own
// text, so the fuzzer can nest include files (and make them include themselves) without files.
#include <cstddef>
#include <cstdint>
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

void readEveryParameter(CStatement* statement) {
    for (; statement != nullptr; statement = statement->next) {
        for (int i = 0; i <= statement->paramCount; ++i) {
            GetParamInt(statement, i);
            GetParamFloat(statement, i);
            GetParamText(statement, i);
        }
        readEveryParameter(statement->body);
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
    readEveryParameter(parser->firstStatement);
    readEveryParameter(parser->firstStatement);  // evaluated nodes evaluate again
    for (unsigned i = 0; i < parser->variables.count; ++i) {
        CVariable* variable = parser->variables.data[i];
        setvar(parser, variable->name, "12.5", 0);
        variable->SetText(variable->GetText(0), 0);
    }
    delete parser;
    return 0;
}
