// The pixel shader 2.0 rule check as the tests use it: a message, empty when the tokens obey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The form of the stream and every rule of the profile (shadercomp/ps20_rules.h): an empty
// text when the tokens obey, else the first rule broken.
std::string checkPs20Rules(const uint32_t* tokens, unsigned count);

// The tokens as hexadecimal words, for messages.
std::string hexTokens(const std::vector<uint32_t>& tokens);
