/*
 * Converts float images into the bytes of Direct3D 9 surface formats. convertTexelsDX9 finds the
 * format in kFormats, which pairs each format with its texel size and a convertAll instance.
 * convertAll walks the part of the source that fits the destination, widens each texel to RGBA
 * with expand, and writes it with that format's encode specialization. Unsigned channels go
 * through unorm or unormNearest and 16-bit float channels through floatToHalfDX9. texelBytesDX9
 * reads the same table, so a format's size and its converter always come from one row.
 */
#include "render_d3d9/texel_convert_dx9.h"

#include <cstring>

namespace {

// A channel as an unsigned code of `largest` steps, truncated (8 and 16 bits).
inline uint32_t unorm(float value, uint32_t largest) {
    // The negated comparison also catches NaN, since every comparison with NaN is false.
    if (!(value > 0.0f))  // below 0 and NaN
        return 0;
    if (value >= 1.0f)
        return largest;
    // The product is taken in double and truncated: 0.5 * 255 = 127.5 gives 127.
    return static_cast<uint32_t>(static_cast<double>(value) * largest);
}

// The same, to the nearest code (4, 5 and 6 bits).
inline uint32_t unormNearest(float value, uint32_t largest) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return largest;
    // Adding 0.5 before truncation rounds to nearest: 0.5 * 15 = 7.5 gives 8.
    return static_cast<uint32_t>(static_cast<double>(value) * largest + 0.5);
}

// Writes the low byte first, so the word is little-endian on any host, as the device reads it.
inline void put16(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
}

inline void putFloat(unsigned char* out, float value) {
    memcpy(out, &value, sizeof value);
}

// One texel, given as red, green, blue, alpha, into the format's bytes.
template <uint32_t Format>
inline void encode(const float* c, unsigned char* out);

template <>
inline void encode<kTexelR8G8B8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[2], 255);
    out[1] = unorm(c[1], 255);
    out[2] = unorm(c[0], 255);
}
template <>
inline void encode<kTexelA8R8G8B8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[2], 255);
    out[1] = unorm(c[1], 255);
    out[2] = unorm(c[0], 255);
    out[3] = unorm(c[3], 255);
}
template <>
inline void encode<kTexelX8R8G8B8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[2], 255);
    out[1] = unorm(c[1], 255);
    out[2] = unorm(c[0], 255);
    // The unused X byte is written as all ones.
    out[3] = 255;
}
template <>
inline void encode<kTexelA8B8G8R8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[0], 255);
    out[1] = unorm(c[1], 255);
    out[2] = unorm(c[2], 255);
    out[3] = unorm(c[3], 255);
}
template <>
inline void encode<kTexelX8B8G8R8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[0], 255);
    out[1] = unorm(c[1], 255);
    out[2] = unorm(c[2], 255);
    out[3] = 255;
}
template <>
inline void encode<kTexelR5G6B5>(const float* c, unsigned char* out) {
    // Red takes bits 15 to 11: pure red (1, 0, 0) gives 31 << 11 = 0xF800, stored as bytes 0x00,
    // 0xF8.
    put16(out, unormNearest(c[0], 31) << 11 | unormNearest(c[1], 63) << 5 | unormNearest(c[2], 31));
}
template <>
inline void encode<kTexelX1R5G5B5>(const float* c, unsigned char* out) {
    // The unused top bit is set to 1.
    put16(out, 0x8000u | unormNearest(c[0], 31) << 10 | unormNearest(c[1], 31) << 5 |
                   unormNearest(c[2], 31));
}
template <>
inline void encode<kTexelA4R4G4B4>(const float* c, unsigned char* out) {
    put16(out, unormNearest(c[3], 15) << 12 | unormNearest(c[0], 15) << 8 |
                   unormNearest(c[1], 15) << 4 | unormNearest(c[2], 15));
}
template <>
inline void encode<kTexelA16B16G16R16>(const float* c, unsigned char* out) {
    // Memory order is R, G, B, A, so channel i goes to the i-th 16-bit word.
    for (int i = 0; i < 4; ++i) put16(out + 2 * i, unorm(c[i], 0xFFFF));
}
template <>
inline void encode<kTexelL8>(const float* c, unsigned char* out) {
    out[0] = unorm(c[0], 255);
}
template <>
inline void encode<kTexelL16>(const float* c, unsigned char* out) {
    put16(out, unorm(c[0], 0xFFFF));
}
template <>
inline void encode<kTexelR16F>(const float* c, unsigned char* out) {
    put16(out, floatToHalfDX9(c[0]));
}
template <>
inline void encode<kTexelA16B16G16R16F>(const float* c, unsigned char* out) {
    for (int i = 0; i < 4; ++i) put16(out + 2 * i, floatToHalfDX9(c[i]));
}
template <>
inline void encode<kTexelR32F>(const float* c, unsigned char* out) {
    putFloat(out, c[0]);
}
template <>
inline void encode<kTexelA32B32G32R32F>(const float* c, unsigned char* out) {
    for (int i = 0; i < 4; ++i) putFloat(out + 4 * i, c[i]);
}

// The source texel as red, green, blue, alpha; luminance takes the first channel alone.
inline void expand(const float* texel, int channels, bool luminance, float* rgba) {
    // A luminance source ignores its other channels, even with 3 or 4 of them.
    if (luminance) {
        rgba[0] = rgba[1] = rgba[2] = texel[0];
        rgba[3] = 1.0f;
        return;
    }
    switch (channels) {
        case 1:
            rgba[0] = rgba[1] = rgba[2] = texel[0];
            rgba[3] = 1.0f;
            break;
        case 2:
            rgba[0] = rgba[1] = rgba[2] = texel[0];
            rgba[3] = texel[1];
            break;
        case 3:
            rgba[0] = texel[0];
            rgba[1] = texel[1];
            rgba[2] = texel[2];
            rgba[3] = 1.0f;
            break;
        // Reached only with 4 channels, because convertTexelsDX9 refuses any count outside 1 to 4.
        default:
            rgba[0] = texel[0];
            rgba[1] = texel[1];
            rgba[2] = texel[2];
            rgba[3] = texel[3];
    }
}

unsigned smaller(unsigned a, unsigned b) {
    return a < b ? a : b;
}

template <uint32_t Format>
void convertAll(const TexelDestinationDX9& destination, const TexelSourceDX9& source,
                size_t bytesPerTexel) {
    // Caps the row at the texels its pitch holds: a pitch of 10 bytes with 4-byte texels takes at
    // most 2.
    const size_t rowRoom = destination.rowPitch / bytesPerTexel;
    const unsigned width = smaller(smaller(source.width, destination.width),
                                   rowRoom > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(rowRoom));
    const unsigned height = smaller(source.height, destination.height);
    const unsigned depth = smaller(source.depth, destination.depth);
    // A slice pitch of 0 means the slices lie rowPitch * height bytes apart.
    const size_t slicePitch =
        destination.slicePitch ? destination.slicePitch : destination.rowPitch * destination.height;
    const size_t channels = size_t(source.channels);
    for (unsigned z = 0; z < depth; ++z) {
        for (unsigned y = 0; y < height; ++y) {
            unsigned char* out = destination.bits + z * slicePitch + y * destination.rowPitch;
            // The source offset uses the source's own width and height, so rows stay aligned when
            // the source is larger than the destination.
            const float* in =
                source.texels + (size_t(z) * source.height + y) * source.width * channels;
            for (unsigned x = 0; x < width; ++x, in += channels, out += bytesPerTexel) {
                float rgba[4];
                expand(in, source.channels, source.luminance, rgba);
                encode<Format>(rgba, out);
            }
        }
    }
}

using Converter = void (*)(const TexelDestinationDX9&, const TexelSourceDX9&, size_t);

struct FormatRow {
    uint32_t format;
    int bytes;
    Converter convert;
};

// Each bytes value must equal what the format's encode writes, because convertAll advances the
// output by it.
const FormatRow kFormats[] = {
    {kTexelR8G8B8, 3, convertAll<kTexelR8G8B8>},
    {kTexelA8R8G8B8, 4, convertAll<kTexelA8R8G8B8>},
    {kTexelX8R8G8B8, 4, convertAll<kTexelX8R8G8B8>},
    {kTexelR5G6B5, 2, convertAll<kTexelR5G6B5>},
    {kTexelX1R5G5B5, 2, convertAll<kTexelX1R5G5B5>},
    {kTexelA4R4G4B4, 2, convertAll<kTexelA4R4G4B4>},
    {kTexelA8B8G8R8, 4, convertAll<kTexelA8B8G8R8>},
    {kTexelX8B8G8R8, 4, convertAll<kTexelX8B8G8R8>},
    {kTexelA16B16G16R16, 8, convertAll<kTexelA16B16G16R16>},
    {kTexelL8, 1, convertAll<kTexelL8>},
    {kTexelL16, 2, convertAll<kTexelL16>},
    {kTexelR16F, 2, convertAll<kTexelR16F>},
    {kTexelA16B16G16R16F, 8, convertAll<kTexelA16B16G16R16F>},
    {kTexelR32F, 4, convertAll<kTexelR32F>},
    {kTexelA32B32G32R32F, 16, convertAll<kTexelA32B32G32R32F>},
};

// A format missing from the table gives null, which callers turn into 0 or false.
const FormatRow* findFormat(uint32_t format) {
    for (const FormatRow& row : kFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

}  // namespace

int texelBytesDX9(uint32_t format) {
    const FormatRow* row = findFormat(format);
    return row ? row->bytes : 0;
}

bool convertTexelsDX9(uint32_t format, const TexelDestinationDX9& destination,
                      const TexelSourceDX9& source) {
    const FormatRow* row = findFormat(format);
    // Every check comes before any write, so false means the level is untouched.
    if (row == nullptr || source.channels < 1 || source.channels > 4 ||
        destination.bits == nullptr || source.texels == nullptr)
        return false;
    row->convert(destination, source, size_t(row->bytes));
    return true;
}

uint16_t floatToHalfDX9(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    // Moves the float's sign bit (bit 31) to bit 15 of the half.
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // For a NaN, mantissa >> 13 alone could be 0 and make infinity; OR-ing 0x200 keeps the result
    // a NaN.
    if (exponent == 0xFF)  // infinity, or NaN with a quiet bit so it stays a NaN
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u | (mantissa >> 13) : 0u));
    // Moves the exponent from the float's bias of 127 to the half's bias of 15: 1.0f has exponent
    // 127 and gets 15.
    const int halfExponent = int(exponent) - 127 + 15;
    // Exponent 31 is reserved for infinity and NaN, so anything that reaches it overflows to a
    // signed infinity.
    if (halfExponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (halfExponent <= 0) {
        // Below -10 the value is under half the smallest subnormal half and rounds to a signed
        // zero.
        if (halfExponent < -10)
            return uint16_t(sign);
        // A subnormal half: the implicit bit joins the mantissa before the shift.
        mantissa |= 0x800000u;
        // For halfExponent 0 the shift is 14, leaving 10 of the 24 mantissa bits, the subnormal's
        // fraction of 2^-14.
        const int shift = 14 - halfExponent;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        // The dropped bits decide the rounding: over half rounds up, and exactly half rounds up
        // only when that makes the result even.
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return uint16_t(sign | half);
    }
    // 1.0f gives 15 << 10 = 0x3C00 with an empty mantissa.
    uint32_t half = uint32_t(halfExponent) << 10 | mantissa >> 13;
    const uint32_t rest = mantissa & 0x1FFFu;
    // The 13 dropped bits are compared against 0x1000, their halfway point, with ties going to the
    // even result.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;  // a carry into the exponent is right, up to infinity
    return uint16_t(sign | half);
}
