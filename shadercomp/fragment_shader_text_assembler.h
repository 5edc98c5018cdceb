// FragmentShaderTextAssembler: turns a pixel program written as fragment shader text (one
// instruction a line: texture instructions, constant definitions and arithmetic on r0 to r7
// with masks, modifiers and co-issued alpha instructions) into the GL_ZEX_fragment_shader calls
// that define the fragment shader the caller has bound and begun. Every line is parsed into a
// record first; only when all lines were accepted are the calls emitted, so a text with an
// error emits nothing.
#pragma once

#include <cstdint>

#include "glbinding/gl_function_table.h"

// The driver's enumerants of GL_ZEX_fragment_shader, which no platform header declares.
constexpr GLenum GL_REG_0_ZEX = 0x8921;
constexpr GLenum GL_CON_0_ZEX = 0x8941;
constexpr GLenum GL_MOV_ZEX = 0x8961;
constexpr GLenum GL_ADD_ZEX = 0x8963;
constexpr GLenum GL_MUL_ZEX = 0x8964;
constexpr GLenum GL_SUB_ZEX = 0x8965;
constexpr GLenum GL_DOT3_ZEX = 0x8966;
constexpr GLenum GL_DOT4_ZEX = 0x8967;
constexpr GLenum GL_MAD_ZEX = 0x8968;
constexpr GLenum GL_LERP_ZEX = 0x8969;
constexpr GLenum GL_CND_ZEX = 0x896A;
constexpr GLenum GL_CND0_ZEX = 0x896B;
constexpr GLenum GL_DOT2_ADD_ZEX = 0x896C;
constexpr GLenum GL_SECONDARY_INTERPOLATOR_ZEX = 0x896D;
constexpr GLenum GL_SWIZZLE_STR_ZEX = 0x8976;
constexpr GLenum GL_SWIZZLE_STQ_ZEX = 0x8977;
constexpr GLenum GL_SWIZZLE_STR_DR_ZEX = 0x8978;
constexpr GLenum GL_SWIZZLE_STQ_DQ_ZEX = 0x8979;
constexpr GLenum GL_RED_BIT_ZEX = 0x1;
constexpr GLenum GL_GREEN_BIT_ZEX = 0x2;
constexpr GLenum GL_BLUE_BIT_ZEX = 0x4;
constexpr GLenum GL_2X_BIT_ZEX = 0x1;
constexpr GLenum GL_4X_BIT_ZEX = 0x2;
constexpr GLenum GL_8X_BIT_ZEX = 0x4;
constexpr GLenum GL_HALF_BIT_ZEX = 0x8;
constexpr GLenum GL_QUARTER_BIT_ZEX = 0x10;
constexpr GLenum GL_EIGHTH_BIT_ZEX = 0x20;
constexpr GLenum GL_SATURATE_BIT_ZEX = 0x40;
constexpr GLenum GL_COMP_BIT_ZEX = 0x2;
constexpr GLenum GL_NEGATE_BIT_ZEX = 0x4;
constexpr GLenum GL_BIAS_BIT_ZEX = 0x8;

// Record kinds.
enum : int32_t {
    kFsComment = -4,  // comment or phase line, dropped after parsing
    kFsConstant = -3,
    kFsTextureSample = -2,
    kFsTextureCoordinate = -1,
    kFsEndOfList = 0,
    // 1, 2 and 3: an arithmetic instruction with that many sources.
};

struct FragmentOpSource {
    int32_t reg;
    int32_t modifiers;
    int32_t replicate;
};

struct FragmentOpRecord {
    int32_t kind;
    int32_t operation;
    int32_t destinationModifiers;
    int32_t sourceCount;
    int32_t destination;
    int32_t mask;  // destination mask, or the swizzle of a texture instruction
    FragmentOpSource sources[3];
    float values[4];  // of a constant definition
};

// The records of one text, the last followed by a record of kind 0.
constexpr int kFsMaxRecords = 64;

// 0 when every line was accepted and the calls were emitted; -1 when a line was refused, and
// then nothing was emitted. No message is written.
int FragmentShaderTextAssembler(const char* text);
