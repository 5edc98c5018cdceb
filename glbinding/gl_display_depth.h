// How the desktop's colour depth is read from a bitmap made for the desktop: a 16-bit desktop
// may really show 15 bits (5-5-5), which only the bitmap's colour masks tell. Kept apart from
// the Windows calls so that the rule builds and is tested natively.
#pragma once

#include <cstdint>

// Compression values of a bitmap header, as Windows defines them.
constexpr uint32_t kBitmapUncompressed = 0;  // BI_RGB
constexpr uint32_t kBitmapBitFields = 3;     // BI_BITFIELDS

// The depth to report: the bitmap's bit count for uncompressed and bit-field formats, 15 for
// 16-bit bit fields whose green mask is 0x3E0, and the device's own depth for anything else.
int desktopDepthFromBitmap(int deviceBits, uint32_t compression, int bitCount, uint32_t greenMask);
