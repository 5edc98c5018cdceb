/*
 * Makes the Direct3D 9 back end's choices from plain numbers and strings, with no device involved.
 * The option and present-parameter functions pick enumeration values from the command-line texts
 * and the requested depths, and choosePresentParametersDX9 takes its depth-stencil format from
 * depthStencilFormatDX9. The remaining functions pack a clear colour, map caps version words
 * through descending tables, bound the adapter's description, and convert a locked frame into a
 * bottom-up picture whose 5- and 6-bit channels are widened to 8 bits.
 */
#include "render_d3d9/back_end_rules_dx9.h"

#include "foundation/picture.h"
#include "foundation/string_helpers.h"

namespace {

// A null option never matches, so a missing option keeps the default.
bool optionIs(const char* option, const char* value) {
    return option != nullptr && equalsIgnoringCase(option, value);
}

// An 8-bit channel from its 5- or 6-bit form, the top bits repeated into the bottom ones so
// that the full value stays full.
unsigned char widen5(unsigned value) {
    // The top bits fill the low bits, so 31 gives 248|7 = 255 and 16 gives 128|4 = 132.
    return static_cast<unsigned char>((value << 3) | (value >> 2));
}
unsigned char widen6(unsigned value) {
    // 63 gives 252|3 = 255, and 0 stays 0.
    return static_cast<unsigned char>((value << 2) | (value >> 4));
}

}  // namespace

DeviceOptionsDX9 chooseDeviceOptionsDX9(const char* deviceType, const char* vertexProcessing,
                                        const char* sync) {
    DeviceOptionsDX9 options;
    // A REF or SW device type forces software vertex processing, and -V is then never read.
    if (optionIs(deviceType, "REF")) {
        options.deviceType = kDeviceTypeRef;
        options.behaviourFlags = kSoftwareVertexProcessing;
    } else if (optionIs(deviceType, "SW")) {
        options.deviceType = kDeviceTypeSoftware;
        options.behaviourFlags = kSoftwareVertexProcessing;
    } else if (optionIs(vertexProcessing, "SW")) {
        options.behaviourFlags = kSoftwareVertexProcessing;
    } else if (optionIs(vertexProcessing, "MIXED")) {
        options.behaviourFlags = kMixedVertexProcessing;
    }
    // -S is read on its own; any text but OFF keeps the default interval.
    if (optionIs(sync, "OFF"))
        options.presentationInterval = kPresentIntervalImmediate;
    return options;
}

PresentChoiceDX9 choosePresentParametersDX9(bool windowed, int width, int height, int colorDepth,
                                            int zBufferDepth, int stencilDepth) {
    PresentChoiceDX9 choice;
    choice.windowed = windowed;
    if (!windowed) {
        // A width or height of 0 or below becomes 0.
        choice.backBufferWidth = width > 0 ? uint32_t(width) : 0;
        choice.backBufferHeight = height > 0 ? uint32_t(height) : 0;
        // Any colour depth other than 16 gets the 32-bit format, so 24 gives A8R8G8B8.
        choice.backBufferFormat = colorDepth == 16 ? kFormatR5G6B5 : kFormatA8R8G8B8;
        choice.backBufferCount = 1;
    }
    choice.autoDepthStencilFormat = depthStencilFormatDX9(zBufferDepth, stencilDepth);
    // Only depth 0 with no stencil gives the unknown format, and that also turns the automatic
    // depth-stencil off.
    choice.enableAutoDepthStencil = choice.autoDepthStencilFormat != kFormatUnknown;
    return choice;
}

uint32_t depthStencilFormatDX9(int zBufferDepth, int stencilDepth) {
    // Only D24S8 has stencil bits: a stencil asked for gets it whatever depth came with it.
    if (stencilDepth != 0)
        return kFormatD24S8;
    if (zBufferDepth == 0)
        return kFormatUnknown;
    if (zBufferDepth == 16)
        return kFormatD16;
    // Any other depth, such as 32 or even a negative one, lands here.
    return kFormatD24X8;
}

uint32_t packClearColorDX9(double red, double green, double blue, double alpha) {
    // Each channel is clamped to 0..1 first, as OpenGL clamps its colours (a channel of 1.5 is
    // full, not the low byte of 382), then scaled and truncated toward zero; a NaN is 0.
    auto channel = [](double value) -> uint32_t {
        // This comparison is false for NaN as well as for 0 and negatives; 0.5 becomes 127.5,
        // truncated to 127.
        if (!(value > 0.0))
            return 0;
        if (value >= 1.0)
            return 255;
        return uint32_t(value * 255.0);
    };
    // Alpha fills the top byte, so (1, 0, 0, 1) packs to 0xFFFF0000.
    return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

namespace {

struct ShaderVersionRow {
    uint32_t atLeast;
    int version;
};

const ShaderVersionRow kVertexShaderVersions[] = {
    {0xFFFE0300u, 30},
    {0xFFFE0200u, 20},
    {0xFFFE0101u, 11},
    {0xFFFE0100u, 10},
};

const ShaderVersionRow kPixelShaderVersions[] = {
    {0xFFFF0300u, 30}, {0xFFFF0200u, 20}, {0xFFFF0104u, 14}, {0xFFFF0103u, 13},
    {0xFFFF0102u, 12}, {0xFFFF0101u, 11}, {0xFFFF0100u, 10},
};

// The first row, highest version first, that the caps word reaches; 0 below them all.
template <size_t N>
int shaderVersion(const ShaderVersionRow (&rows)[N], uint32_t capsVersion) {
    // The first row reached wins, so the tables must stay sorted from highest to lowest, and a
    // word between two rows takes the lower version.
    for (const ShaderVersionRow& row : rows)
        if (capsVersion >= row.atLeast)
            return row.version;
    return 0;
}

}  // namespace

int vertexShaderVersionDX9(uint32_t capsVersion) {
    return shaderVersion(kVertexShaderVersions, capsVersion);
}

int pixelShaderVersionDX9(uint32_t capsVersion) {
    return shaderVersion(kPixelShaderVersions, capsVersion);
}

std::string rendererDescriptionDX9(bool queried, const char* description, size_t fieldSize) {
    if (!queried || description == nullptr)
        return "unknown";
    size_t length = 0;
    while (length < fieldSize && description[length] != 0) ++length;
    return std::string(description, length);
}

bool copyFrameToPictureDX9(uint32_t format, const unsigned char* bits, int pitch,
                           Picture& picture) {
    // The format is checked before any pixel is written, which is what keeps the picture untouched
    // on false.
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
        case kFormatA8B8G8R8:
        case kFormatX8B8G8R8:
        case kFormatR5G6B5:
        case kFormatX1R5G5B5:
        case kFormatA1R5G5B5:
            break;
        default:
            return false;
    }
    // With no pixel buffer, the format is still accepted but nothing is copied.
    if (picture.pixels == nullptr)
        return true;
    // Source row y goes to picture row height-1-y, so with height 4 the top row 0 lands in row 3.
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* source = bits + static_cast<ptrdiff_t>(y) * pitch;
        unsigned char* target =
            picture.pixels + static_cast<size_t>(picture.height - 1 - y) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x, target += 4) {
            switch (format) {
                // These formats already lie in memory as B, G, R, A, so the bytes are copied
                // straight across.
                case kFormatA8R8G8B8:
                case kFormatX8R8G8B8: {
                    const unsigned char* p = source + x * 4;
                    target[0] = p[0];
                    target[1] = p[1];
                    target[2] = p[2];
                    target[3] = format == kFormatA8R8G8B8 ? p[3] : 255;
                    break;
                }
                case kFormatA8B8G8R8:
                case kFormatX8B8G8R8: {
                    const unsigned char* p = source + x * 4;
                    // These formats lie in memory as R, G, B, A, so red and blue swap places.
                    target[0] = p[2];
                    target[1] = p[1];
                    target[2] = p[0];
                    target[3] = format == kFormatA8B8G8R8 ? p[3] : 255;
                    break;
                }
                case kFormatR5G6B5: {
                    // The pixel is a little-endian 16-bit word: blue in bits 0-4, green in 5-10
                    // and red in 11-15.
                    unsigned v = unsigned(source[x * 2]) | unsigned(source[x * 2 + 1]) << 8;
                    target[0] = widen5(v & 31);
                    target[1] = widen6((v >> 5) & 63);
                    target[2] = widen5(v >> 11);
                    target[3] = 255;
                    break;
                }
                default: {  // X1R5G5B5 and A1R5G5B5
                    unsigned v = unsigned(source[x * 2]) | unsigned(source[x * 2 + 1]) << 8;
                    target[0] = widen5(v & 31);
                    target[1] = widen5((v >> 5) & 31);
                    target[2] = widen5((v >> 10) & 31);
                    // Only A1R5G5B5 with bit 15 clear gives alpha 0; X1R5G5B5 ignores that bit.
                    target[3] = format == kFormatA1R5G5B5 && (v & 0x8000) == 0 ? 0 : 255;
                    break;
                }
            }
        }
    }
    return true;
}
