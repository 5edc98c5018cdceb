// libFuzzer target over the ARB program compilers (configure with -DVANTOR_FUZZ=ON and clang).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/shadercomp/arb_hostile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string broken = checkHostileText(reinterpret_cast<const char*>(data), size);
    if (!broken.empty()) {
        fprintf(stderr, "%s\n", broken.c_str());
        abort();
    }
    return 0;
}
