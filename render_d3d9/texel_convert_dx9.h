// Float texels into the bytes of a Direct3D 9 surface format. Pure arithmetic on a locked level,
// so it builds everywhere and the native tests check every format against its expected bytes.
//
// The formats are the D3DFORMAT values, kept here as plain numbers so that no Direct3D header is
// needed. Bytes are written in memory order as the device reads the format: a packed format is
// one little-endian word whose name lists its fields from the highest bit down, so A8R8G8B8 is
// B, G, R, A in memory and A32B32G32R32F is the floats R, G, B, A.
#pragma once

#include <cstddef>
#include <cstdint>

enum TexelFormatDX9 : uint32_t {
    kTexelR8G8B8 = 20,
    kTexelA8R8G8B8 = 21,
    kTexelX8R8G8B8 = 22,
    kTexelR5G6B5 = 23,
    kTexelX1R5G5B5 = 24,
    kTexelA4R4G4B4 = 26,
    kTexelA8B8G8R8 = 32,
    kTexelX8B8G8R8 = 33,
    kTexelA16B16G16R16 = 36,
    kTexelL8 = 50,
    kTexelL16 = 81,
    kTexelR16F = 111,
    kTexelA16B16G16R16F = 113,
    kTexelR32F = 114,
    kTexelA32B32G32R32F = 116,
};

// Bytes a texel of the format takes; 0 for a format the converters do not write.
int texelBytesDX9(uint32_t format);

// A locked level: its first byte, the bytes from one row's start to the next and from one
// slice's start to the next (0 for a flat level: rows follow at the row pitch), and its size.
struct TexelDestinationDX9 {
    unsigned char* bits = nullptr;
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 1;
};

// A dense float image: channels floats a texel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), rows
// of width texels, slices of height rows. For a texture of a luminance format the texels are
// luminance whatever the image holds and whatever surface stands in for the format: the first
// channel goes into red, green and blue and the alpha is 1, as OpenGL's luminance formats keep
// them.
struct TexelSourceDX9 {
    const float* texels = nullptr;
    int channels = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 1;
    bool luminance = false;
};

// Writes the part of the source that lies inside the destination, texel (x, y, z) to texel
// (x, y, z); the rest of the level keeps what it held. A row never gets more texels than its
// pitch holds. Grey fills red, green and blue; a missing alpha is 1; a one-channel format takes
// the first channel. Unsigned channels are 0 below 0 (and for a NaN) and all ones at or above 1;
// between, the value times the largest code is truncated for 8- and 16-bit channels (0.5 gives
// 127) and rounded to the nearest code for the 4-, 5- and 6-bit ones, where truncation would
// cost a whole code (17 levels of 255 for RGBA4444) against OpenGL, which rounds; for 8 bits the
// two part by one code at most, within any tolerance. Float formats copy without clamping
// (16-bit floats round to nearest). False, with nothing written, for a format without a
// converter, a channel count outside 1 to 4 or a missing buffer.
bool convertTexelsDX9(uint32_t format, const TexelDestinationDX9& destination,
                      const TexelSourceDX9& source);

// The 16-bit float nearest the value (ties to even), with infinities and NaN kept.
uint16_t floatToHalfDX9(float value);
