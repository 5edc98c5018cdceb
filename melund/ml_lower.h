// Syntax tree of one surface shader instance to register operations (ml_lower.cpp).
#pragma once

#include <string>

#include "melund/ml_compiler.h"
#include "melund/ml_ir.h"

namespace melund {

// False with "line N: message" in error for anything outside the subset.
bool lowerShader(const ShaderAst& ast, const ShaderInstance& instance, Language language,
                 Program& out, std::string& error);

}  // namespace melund
