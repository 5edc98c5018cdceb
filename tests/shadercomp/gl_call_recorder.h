// Test doubles for the shader compilers' OpenGL calls: the fixture fills the slots of the
// runner's function table that the compilers call with functions that record each call and its
// arguments, and puts the table back afterwards. It also captures what the compilers log, in a
// log file of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glbinding/gl_function_table.h"
#include "tests/support/temp_folder.h"

// What an argument is, so that it can be written by name.
enum class ArgKind {
    Id,         // a symbol id of GL_EXT_vertex_shader
    Enum,       // a standard or GL_EXT_vertex_shader enumerant
    Number,     // a plain count or index
    Swizzle,    // GL_X_EXT ... GL_NEGATIVE_ONE_EXT
    Boolean,    // GL_TRUE / GL_FALSE of a write mask
    Floats,     // four floats behind a pointer
    Register,   // a register of the fragment shader
    Operation,  // a fragment shader operation
    ColorMask,  // the colour mask of a fragment shader colour operation
    DestinationModifiers,
    SourceModifiers,
    Replicate,
    TexSwizzle,  // a texture coordinate swizzle of the fragment shader
    // The fixed-function doubles (recordFixedFunctionCalls):
    GlEnum,   // a core enumerant, capability or primitive mode
    Float,    // one float, in floats[0]
    Double,   // one double, its bytes in floats[0] and floats[1]
    Pointer,  // an offset into a buffer object when small, else "ptr"
};

struct RecordedArg {
    ArgKind kind;
    uint32_t value;
    float floats[4];
};

struct RecordedCall {
    std::string function;
    std::vector<RecordedArg> args;
    bool returns = false;
    uint32_t result = 0;
};

// Every call since the fixture's set-up, in order.
std::vector<RecordedCall>& recordedCalls();

// Names a symbol id for the call texts; gives "" to have it written as a number.
using IdNamer = std::string (*)(uint32_t id, const void* context);

// One call as "glFoo(arg, arg) = result" without the "gl" prefix and the extension suffix
// ("BindParameter(GL_MVP_MATRIX_EXT) = 1").
std::string callText(const RecordedCall& call, IdNamer namer = nullptr,
                     const void* context = nullptr);
std::vector<std::string> callTexts(IdNamer namer = nullptr, const void* context = nullptr);

// The doubles hand out ids: bindings count from 1, generated symbols from 1000 (a block of n
// takes n ids), new fragment shaders from 1.
class GlCallRecorderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Everything logged since the set-up, with Windows line ends turned into "\n".
    std::string logText() const;

private:
    GlFunctionTable saved_ = {};
    TempFolder folder_;
};

// Makes the fixed-function slots that the OpenGL renderer draws with record too: matrices and
// projections, immediate mode, vertex arrays and buffer objects, lights and materials, enables,
// the attribute stack and the pixel rectangles.
// Buffer names count from 1; glGetFloatv of GL_MODELVIEW_MATRIX answers recordedModelview();
// glGetIntegerv answers 8 fixed-function texture units and 16 image units, unrecorded.
// Call it in a test's set-up after GlCallRecorderTest's (or after saving the table yourself).
void recordFixedFunctionCalls();
float* recordedModelview();

// Prints the got and the wanted call lists one a line when they differ.
void expectCalls(const std::vector<std::string>& got, const std::vector<std::string>& wanted);
