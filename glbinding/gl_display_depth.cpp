/*
 * Turns a probe bitmap's compression, bit count and green mask into the desktop depth to report.
 */
#include "glbinding/gl_display_depth.h"

int desktopDepthFromBitmap(int deviceBits, uint32_t compression, int bitCount, uint32_t greenMask) {
    if (compression == kBitmapUncompressed)
        return bitCount;
    if (compression != kBitmapBitFields)
        return deviceBits;
    if (bitCount == 16 && greenMask == 0x3E0)
        return 15;
    return bitCount;
}
