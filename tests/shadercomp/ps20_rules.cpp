/*
 * Adapts the pixel shader 2.0 token check for the tests, giving a message that is empty when the
 * stream obeys, and writes tokens as hexadecimal words for messages.
 */
#include "tests/shadercomp/ps20_rules.h"

#include <cstdio>

#include "shadercomp/ps20_rules.h"

std::string checkPs20Rules(const uint32_t* tokens, unsigned count) {
    Ps20Check check;
    return checkPs20Tokens(tokens, count, &check) == 0 ? std::string() : std::string(check.message);
}

std::string hexTokens(const std::vector<uint32_t>& tokens) {
    std::string text;
    char word[16];
    for (uint32_t token : tokens) {
        snprintf(word, sizeof word, "%08X ", token);
        text += word;
    }
    return text;
}
