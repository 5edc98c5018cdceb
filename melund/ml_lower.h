// Syntax tree of one surface shader instance to register operations (ml_lower.cpp, with the
// parts of the lowering that ml_lower_state.h names).
#pragma once

#include <string>
#include <vector>

#include "melund/ml_compiler.h"
#include "melund/ml_ir.h"

namespace melund {

// False with "line N: message" in error for anything outside the subset.
struct LightShader {
    const ShaderAst* ast;
    const ShaderInstance* instance;
};

// The lights take part where the surface's illuminance loops and lighting functions ask for them.
bool lowerShader(const ShaderAst& ast, const ShaderInstance& instance, Language language,
                 const std::vector<LightShader>& lights, Program& out, std::string& error);

}  // namespace melund
