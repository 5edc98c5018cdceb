// The rule that tells a 15-bit desktop from a 16-bit one by the desktop bitmap's format.
#include <gtest/gtest.h>

#include "glbinding/gl_display_depth.h"

namespace {

// One row of the table: the device's bits per pixel, the desktop bitmap's compression, bit count
// and green mask, and the depth the rule must report.
struct DepthCase {
    const char* label;
    int deviceBits;
    uint32_t compression;
    int bitCount;
    uint32_t greenMask;
    int expected;
};

// The 5-5-5 green mask 0x3E0 turns a 16-bit bit-fields bitmap into 15. The same mask on a 32-bit
// bitmap, or under another compression such as 4, changes nothing, and an uncompressed bitmap
// reports its own bit count.
const DepthCase kDepthCases[] = {
    {"5-5-5 bit fields", 16, kBitmapBitFields, 16, 0x3E0, 15},
    {"5-6-5 bit fields", 16, kBitmapBitFields, 16, 0x7E0, 16},
    {"true colour bit fields", 32, kBitmapBitFields, 32, 0xFF00, 32},
    {"uncompressed 16 bits", 16, kBitmapUncompressed, 16, 0, 16},
    {"uncompressed, other than the device says", 32, kBitmapUncompressed, 24, 0, 24},
    {"a 5-5-5 mask on a 32-bit bitmap", 32, kBitmapBitFields, 32, 0x3E0, 32},
    {"any other compression keeps the device's depth", 24, 4, 16, 0x3E0, 24},
};

TEST(GlDisplayDepthTest, TheBitmapFormatDecidesTheReportedDepth) {
    for (const DepthCase& row : kDepthCases) {
        EXPECT_EQ(
            desktopDepthFromBitmap(row.deviceBits, row.compression, row.bitCount, row.greenMask),
            row.expected)
            << row.label;
    }
}

}  // namespace
