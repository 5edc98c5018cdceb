# The libFuzzer target of the vertex shader compiler and the fragment shader text assembler:
# only in a clang tree configured with -DVANTOR_FUZZ=ON, like the ARB compilers' target.
if(VANTOR_FUZZ)
    add_executable(shader_compiler_fuzz compiler_fuzz.cpp)
    target_compile_options(shader_compiler_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(shader_compiler_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(shader_compiler_fuzz PRIVATE shadercomp)
endif()
