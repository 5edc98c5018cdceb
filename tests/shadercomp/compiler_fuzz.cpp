// libFuzzer target over the vertex shader compiler and the fragment shader text assembler
// (configure with -DVANTOR_FUZZ=ON and clang). Every slot the two call does nothing and hands
// out 0, which is all a compiler needs to go on; the sanitizers watch the reading of the text.
#include <cstdint>
#include <string>

#include "foundation/debug_log.h"
#include "shadercomp/fragment_shader_text_assembler.h"
#include "shadercomp/vertex_shader_compiler.h"

namespace {

template <typename Function>
struct DoNothing;

template <typename Result, typename... Args>
struct DoNothing<Result(APIENTRY*)(Args...)> {
    static Result APIENTRY call(Args...) { return Result(); }
};

template <typename Function>
void fill(Function& slot) {
    slot = &DoNothing<Function>::call;
}

void fillSlots() {
    fill(gl.glBeginVertexShaderEXT);
    fill(gl.glEndVertexShaderEXT);
    fill(gl.glGenSymbolsEXT);
    fill(gl.glSetLocalConstantEXT);
    fill(gl.glBindParameterEXT);
    fill(gl.glBindTextureUnitParameterEXT);
    fill(gl.glBindMaterialParameterEXT);
    fill(gl.glBindTexGenParameterEXT);
    fill(gl.glBindLightParameterEXT);
    fill(gl.glShaderOp1EXT);
    fill(gl.glShaderOp2EXT);
    fill(gl.glShaderOp3EXT);
    fill(gl.glSwizzleEXT);
    fill(gl.glWriteMaskEXT);
    fill(gl.glInsertComponentEXT);
    fill(gl.glExtractComponentEXT);
    fill(gl.glPassTexCoordZEX);
    fill(gl.glSampleMapZEX);
    fill(gl.glColorFragmentOp1ZEX);
    fill(gl.glColorFragmentOp2ZEX);
    fill(gl.glColorFragmentOp3ZEX);
    fill(gl.glAlphaFragmentOp1ZEX);
    fill(gl.glAlphaFragmentOp2ZEX);
    fill(gl.glAlphaFragmentOp3ZEX);
    fill(gl.glSetFragmentShaderConstantZEX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fillSlots();
        DebugLog::open("/dev/null");
        ready = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    CompileVertexShader(text.c_str());
    FragmentShaderTextAssembler(text.c_str());
    return 0;
}
