// What a pixel shader 2.0 token array must satisfy, checked by the tests themselves: neither
// Wine's D3DXAssembleShader nor its CreatePixelShader checks the profile's rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The form of the token stream: version first, instructions whose lengths fit, parameter
// tokens with their top bit set, one end token at the end. An empty text when it holds.
std::string checkTokenStructure(const uint32_t* tokens, unsigned count);

// The form, plus the profile's counts (r 12, c 32, t 8, v 2, s 16, oC 4), its read ports (per
// instruction at most two distinct constants, one texture coordinate, one colour), the forms
// of sincos and texld, and that every input and sampler read is declared.
std::string checkPs20Rules(const uint32_t* tokens, unsigned count);

// The tokens as hexadecimal words, for messages.
std::string hexTokens(const std::vector<uint32_t>& tokens);
