/*
 * FloatImage holds one zeroed float array of width × height × depth × channels, with x varying
 * fastest, then y, then z, and the channels of a texel stored side by side. When the channel count
 * is outside 1–4, the size is zero or too large, or allocation fails, the constructor leaves
 * texels null; floatCount, texelAt and GatherTexels check for that, so such an image reads as
 * empty. Every setter goes through store, which fits r, g, b, a to the channel count; the byte
 * setters scale by kByteScale first. HalfSize uses GatherTexels to average each 2×2 or 2×2×2 block
 * into a new image.
 */
#include "foundation/float_image.h"

#include <cstring>
#include <new>

#include "foundation/debug_log.h"

namespace {

// The float nearest 1/255 (bits 0x3B808081).
constexpr float kByteScale = 0.0039215688593685627f;

// Size 1 repeats coordinate 0; any other size steps to the odd neighbour. False when the half
// image's coordinate has no full pair in this dimension.
bool pairInDimension(unsigned half, unsigned size, unsigned pair[2]) {
    // A dimension of size 1 is not halved, so its only valid half coordinate is 0 and both samples
    // reuse it.
    if (size == 1) {
        if (half != 0)
            return false;
        pair[0] = pair[1] = 0;
        return true;
    }
    // Odd sizes drop the last row: with size 5, halves 0 and 1 pair with (0,1) and (2,3), and 4 is
    // never sampled.
    if (half >= size / 2)
        return false;
    pair[0] = 2 * half;
    pair[1] = 2 * half + 1;
    return true;
}

unsigned halved(unsigned size) {
    // Keeps size 1 as 1, so an 8 × 1 image halves to 4 × 1 rather than 4 × 0.
    return size > 1 ? size / 2 : size;
}

}  // namespace

float byteToFloat(unsigned char value) {
    // The product is formed in double and rounded to float once.
    return float(double(value) * double(kByteScale));
}

FloatImage::FloatImage(unsigned width, unsigned height, int channels)
    : FloatImage(width, height, 1, channels) {}

FloatImage::FloatImage(unsigned width, unsigned height, unsigned depth, int channels)
    : width(width), height(height), depth(depth), channels(channels) {
    // The sizes are still recorded here, but texels stays null.
    if (channels < 1 || channels > 4)
        return;
    // Each factor is below 2^32 and the running product is checked before the next one, so no
    // step can wrap.
    uint64_t count = uint64_t(width) * height;
    if (count <= kMaxFloats)
        count *= depth;
    if (count <= kMaxFloats)
        count *= unsigned(channels);
    // A zero dimension gives an empty image without a log message.
    if (count == 0)
        return;
    if (count > kMaxFloats) {
        DebugLog::print("float image %u x %u x %u with %d channels is too large\n", width, height,
                        depth, channels);
        return;
    }
    // The trailing () zero-initialises every float.
    texels = new (std::nothrow) float[size_t(count)]();
    if (!texels)
        DebugLog::print("out of memory for a float image of %u x %u x %u with %d channels\n", width,
                        height, depth, channels);
}

FloatImage::~FloatImage() {
    delete[] texels;
}

size_t FloatImage::floatCount() const {
    if (!texels)
        return 0;
    // This cannot wrap, because the constructor capped the same product at kMaxFloats before
    // allocating.
    return size_t(width) * height * depth * unsigned(channels);
}

float* FloatImage::texelAt(unsigned x, unsigned y, unsigned z) const {
    if (!texels || x >= width || y >= height || z >= depth)
        return nullptr;
    // For example, with width 4, height 3 and 2 channels, texel (1, 2, 0) starts at
    // ((0·3+2)·4+1)·2 = 18.
    return texels + ((size_t(z) * height + y) * width + x) * unsigned(channels);
}

void FloatImage::store(unsigned x, unsigned y, unsigned z, float r, float g, float b, float a) {
    float* texel = texelAt(x, y, z);
    if (!texel)
        return;
    // Two channels keep r and a, and drop g and b.
    switch (channels) {
        case 1:
            texel[0] = r;
            break;
        case 2:
            texel[0] = r;
            texel[1] = a;
            break;
        case 3:
            texel[0] = r;
            texel[1] = g;
            texel[2] = b;
            break;
        case 4:
            texel[0] = r;
            texel[1] = g;
            texel[2] = b;
            texel[3] = a;
            break;
    }
}

void FloatImage::SetPixel(unsigned x, unsigned y, float r, float g, float b, float a) {
    store(x, y, 0, r, g, b, a);
}

void FloatImage::SetPixel3D(unsigned x, unsigned y, unsigned z, float r, float g, float b,
                            float a) {
    store(x, y, z, r, g, b, a);
}

void FloatImage::SetPixelBytes(unsigned x, unsigned y, unsigned char r, unsigned char g,
                               unsigned char b, unsigned char a) {
    store(x, y, 0, byteToFloat(r), byteToFloat(g), byteToFloat(b), byteToFloat(a));
}

void FloatImage::SetPixel3DBytes(unsigned x, unsigned y, unsigned z, unsigned char r,
                                 unsigned char g, unsigned char b, unsigned char a) {
    store(x, y, z, byteToFloat(r), byteToFloat(g), byteToFloat(b), byteToFloat(a));
}

void FloatImage::GetPixel(unsigned x, unsigned y, float* out) const {
    GetPixel3D(x, y, 0, out);
}

void FloatImage::GetPixel3D(unsigned x, unsigned y, unsigned z, float* out) const {
    const float* texel = texelAt(x, y, z);
    // out must hold channels floats, and it is left untouched when the coordinate is out of range.
    if (texel)
        memcpy(out, texel, sizeof(float) * unsigned(channels));
}

bool FloatImage::GatherTexels(unsigned x, unsigned y, const float* places[4]) const {
    unsigned columns[2];
    unsigned rows[2];
    if (!texels || !pairInDimension(x, width, columns) || !pairInDimension(y, height, rows))
        return false;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) places[2 * dy + dx] = texelAt(columns[dx], rows[dy], 0);
    return true;
}

bool FloatImage::GatherTexels(unsigned x, unsigned y, unsigned z, const float* places[8]) const {
    unsigned columns[2];
    unsigned rows[2];
    unsigned slices[2];
    if (!texels || !pairInDimension(x, width, columns) || !pairInDimension(y, height, rows) ||
        !pairInDimension(z, depth, slices))
        return false;
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                places[4 * dz + 2 * dy + dx] = texelAt(columns[dx], rows[dy], slices[dz]);
    return true;
}

bool FloatImage::GatherValues(unsigned x, unsigned y, float* out) const {
    const float* places[4];
    if (!GatherTexels(x, y, places))
        return false;
    for (int i = 0; i < 4; ++i)
        memcpy(out + i * channels, places[i], sizeof(float) * unsigned(channels));
    return true;
}

bool FloatImage::GatherValues(unsigned x, unsigned y, unsigned z, float* out) const {
    const float* places[8];
    if (!GatherTexels(x, y, z, places))
        return false;
    for (int i = 0; i < 8; ++i)
        memcpy(out + i * channels, places[i], sizeof(float) * unsigned(channels));
    return true;
}

FloatImage* FloatImage::HalfSize() const {
    FloatImage* half = new FloatImage(halved(width), halved(height), halved(depth), channels);
    // A null source or a failed allocation returns a half image with null texels rather than null.
    if (!texels || !half->texels) {
        // Both images keep their sizes; a result has texels only when the source had some.
        delete[] half->texels;
        half->texels = nullptr;
        return half;
    }
    // A depth of 1 uses the 2D gather on slice 0 and weights each of the four texels by a quarter.
    const bool volume = depth >= 2;
    const int gathered = volume ? 8 : 4;
    const double weight = volume ? 0.125 : 0.25;
    const float* places[8];
    for (unsigned z = 0; z < half->depth; ++z) {
        for (unsigned y = 0; y < half->height; ++y) {
            for (unsigned x = 0; x < half->width; ++x) {
                bool found = volume ? GatherTexels(x, y, z, places) : GatherTexels(x, y, places);
                // A position without a full pair stays zero from the constructor.
                if (!found)
                    continue;
                float* texel = half->texelAt(x, y, z);
                for (int c = 0; c < channels; ++c) {
                    double sum = 0;
                    // For example, the values 0.2, 0.4, 0.6 and 0.8 sum to 2.0, and 2.0 × 0.25
                    // stores 0.5.
                    for (int i = 0; i < gathered; ++i) sum += places[i][c];
                    texel[c] = float(sum * weight);
                }
            }
        }
    }
    return half;
}
