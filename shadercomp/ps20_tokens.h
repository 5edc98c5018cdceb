// The few elements of the Direct3D 9 shader token format that the pixel shader 2.0 translator
// writes, as the published format lays them out: version and end tokens, instruction tokens
// (opcode in bits 0 to 15, opcode controls in bits 16 to 23, the number of parameter tokens in
// bits 24 to 27) and parameter tokens (bit 31 set, register number in bits 0 to 10, register
// type split over bits 28 to 30 and 11 to 12, write mask or swizzle and modifiers in between).
#pragma once

#include <cstdint>

namespace ps20 {

constexpr uint32_t kVersion = 0xFFFF0200;  // ps_2_0
constexpr uint32_t kEnd = 0x0000FFFF;

// Opcodes.
constexpr uint32_t kNop = 0x00;
constexpr uint32_t kMov = 0x01;
constexpr uint32_t kAdd = 0x02;
constexpr uint32_t kSub = 0x03;
constexpr uint32_t kMad = 0x04;
constexpr uint32_t kMul = 0x05;
constexpr uint32_t kRcp = 0x06;
constexpr uint32_t kRsq = 0x07;
constexpr uint32_t kDp3 = 0x08;
constexpr uint32_t kDp4 = 0x09;
constexpr uint32_t kMin = 0x0A;
constexpr uint32_t kMax = 0x0B;
constexpr uint32_t kExp = 0x0E;
constexpr uint32_t kLog = 0x0F;
constexpr uint32_t kLit = 0x10;
constexpr uint32_t kDst = 0x11;
constexpr uint32_t kLrp = 0x12;
constexpr uint32_t kFrc = 0x13;
constexpr uint32_t kDcl = 0x1F;
constexpr uint32_t kPow = 0x20;
constexpr uint32_t kCrs = 0x21;
constexpr uint32_t kAbs = 0x23;
constexpr uint32_t kSinCos = 0x25;
constexpr uint32_t kTexKill = 0x41;
constexpr uint32_t kTexLd = 0x42;
constexpr uint32_t kDef = 0x51;
constexpr uint32_t kCmp = 0x58;

// Opcode controls of texld.
constexpr uint32_t kTexLdProject = 1;
constexpr uint32_t kTexLdBias = 2;

// Register types.
enum RegisterType : uint32_t {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kTexture = 3,
    kColorOut = 8,
    kDepthOut = 9,
    kSampler = 10,
};

constexpr uint32_t kMaxRegisterNumber = 0x7FF;

constexpr uint32_t kParameterBit = 0x80000000;
constexpr uint32_t kFullWriteMask = 0x000F0000;
constexpr uint32_t kWriteMaskShift = 16;
constexpr uint32_t kSwizzleShift = 16;
constexpr uint32_t kSwizzleMask = 0x00FF0000;
constexpr uint32_t kIdentitySwizzle = 0xE4;  // x y z w
constexpr uint32_t kSaturate = 0x00100000;
constexpr uint32_t kNegate = 0x01000000;

// Texture types of a sampler declaration, in bits 27 to 30.
constexpr uint32_t kTexture2D = 2;
constexpr uint32_t kTextureCube = 3;
constexpr uint32_t kTextureVolume = 4;
constexpr uint32_t kTextureTypeShift = 27;

constexpr uint32_t instruction(uint32_t opcode, uint32_t parameterCount, uint32_t controls = 0) {
    return opcode | (controls << 16) | (parameterCount << 24);
}

constexpr uint32_t registerBits(uint32_t type, uint32_t number) {
    return ((type & 7u) << 28) | ((type & 0x18u) << 8) | number;
}

// A destination writing the components of mask (bit 0 x to bit 3 w).
constexpr uint32_t destination(uint32_t type, uint32_t number, uint32_t mask = 0xF) {
    return kParameterBit | (mask << kWriteMaskShift) | registerBits(type, number);
}

// A source read through an eight-bit swizzle (two bits per component, x first).
constexpr uint32_t source(uint32_t type, uint32_t number, uint32_t swizzle = kIdentitySwizzle) {
    return kParameterBit | (swizzle << kSwizzleShift) | registerBits(type, number);
}

// The swizzle that reads one component (0 x to 3 w) into all four.
constexpr uint32_t replicate(uint32_t component) {
    return component * 0x55;
}

}  // namespace ps20
