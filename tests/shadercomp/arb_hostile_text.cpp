/*
 * Runs one buffer of arbitrary bytes through ArbProgramParser. When the bytes parse as a fragment
 * program, it also runs them through ArbShaderTranslator. It returns the first broken rule as
 * text, or "" when every rule held. The checks are ordered so that each one reads only state
 * already shown to be in bounds.
 */
#include "tests/shadercomp/arb_hostile_text.h"

#include <cstring>

#include "shadercomp/arb_shader_translator.h"
#include "tests/shadercomp/ps20_rules.h"

std::string checkHostileText(const char* bytes, size_t size) {
    ArbProgramParser parser(bytes, static_cast<unsigned>(size));
    int result = parser.parse();
    if (result != 0 && result != 1)
        return "parse returned " + std::to_string(result);
    // Searching the whole buffer first means the later reads of message as a string cannot run
    // past it.
    if (memchr(parser.message, '\0', sizeof parser.message) == nullptr)
        return "message not terminated";
    if (result == 1 && parser.message[0] == '\0')
        return "failed without a message";
    if (result == 0 && parser.message[0] != '\0')
        return std::string("succeeded with message ") + parser.message;
    // Counts are checked before the loop below walks instructions.data up to count.
    if (parser.symbols.count > ArbProgramParser::kMaxSymbols)
        return "too many symbols kept";
    if (parser.instructions.count > ArbProgramParser::kMaxInstructions)
        return "too many instructions kept";
    if (parser.position > parser.length)
        return "position past the end";
    for (unsigned i = 0; i < parser.instructions.count; ++i) {
        const ArbInstruction& instruction = parser.instructions.data[i];
        if (instruction.opcode < 1 || instruction.opcode >= kArbOpcodeCount ||
            instruction.operandCount < 1 || instruction.operandCount > 4)
            return "instruction record out of range";
    }
    // A failed parse or a non-fragment program ends the check; a refused translation below is not
    // a fault either.
    if (result != 0 || (parser.kind != kArbKindFragment && parser.kind != kArbKindExtendedFragment))
        return "";
    ArbShaderTranslator translator(&parser);
    const uint32_t* tokens = translator.translate();
    if (tokens == nullptr)
        return "";
    std::string broken = checkPs20Rules(tokens, translator.tokenCount());
    return broken.empty() ? "" : "translation: " + broken;
}
