// libFuzzer target of the compiler (clang tree with -DVANTOR_FUZZ=ON, see tools/fuzz.sh). The
// first byte picks the language and the target, the rest is the shader source (lines "%%" part
// a surface from the lights that follow it). A compile either
// fails with a message or gives programs that the runner's ARB parser reads; anything else, like
// a crash or a sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "melund/ml_compiler.h"
#include "shadercomp/arb_program_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const melund::Language kLanguages[] = {melund::Language::RenderMan,
                                                  melund::Language::Glsl, melund::Language::Hlsl};
    melund::CompileOptions options;
    options.language = kLanguages[data[0] % 3];
    options.target = (data[0] & 0x10) ? melund::Target::Direct3D : melund::Target::OpenGL;
    // Sources after a line "%%" are further shaders of the material: the lights.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<melund::ShaderInstance> shaders;
    for (size_t start = 0; start <= text.size() && shaders.size() < 8;) {
        size_t end = text.find("\n%%\n", start);
        melund::ShaderInstance instance;
        instance.path = "fuzz" + std::to_string(shaders.size());
        instance.shaderId = int(shaders.size());
        instance.source = text.substr(start, end == std::string::npos ? end : end - start);
        shaders.push_back(instance);
        if (end == std::string::npos)
            break;
        start = end + 4;
    }
    melund::CompileResult result = melund::compileMaterial("m", shaders, options);
    if (!result.ok) {
        if (result.error.empty() || result.error.back() != '\n')
            std::abort();
        return 0;
    }
    if (options.target == melund::Target::OpenGL) {
        for (const std::string* text : {&result.pixelProgram, &result.vertexProgram}) {
            ArbProgramParser parser(text->data(), unsigned(text->size()));
            if (parser.parse() != 0)
                std::abort();
        }
    } else if (result.pixelProgram.compare(0, 7, "ps_2_0\n") != 0) {
        std::abort();
    }
    return 0;
}
