// FloatImage: a texture's texels before the renderer converts them into its own format. One, two
// or three dimensions, one to four float channels a texel (grey; grey and alpha; red, green,
// blue; red, green, blue, alpha). The texture commands fill one; the renderers convert it at
// upload and build their mip-map chains with HalfSize.
#pragma once

#include <cstddef>
#include <cstdint>

// The byte's value as a colour channel: the byte times the float nearest 1/255, so 255 comes out
// within one unit in the last place of 1.0.
float byteToFloat(unsigned char value);

class FloatImage {
public:
    // A flat image (depth 1).
    FloatImage(unsigned width, unsigned height, int channels);
    // A volume. A channel count outside 1 to 4, a size with no texel and a size over kMaxFloats
    // keep the sizes and make no texel array (texels is null); the oversized case logs a line.
    // New texels are 0.
    FloatImage(unsigned width, unsigned height, unsigned depth, int channels);
    ~FloatImage();
    FloatImage(const FloatImage&) = delete;
    FloatImage& operator=(const FloatImage&) = delete;

    // The most floats one image may hold (1 GiB of texels): a script can ask for any size, and
    // a larger request is refused rather than allocated.
    static constexpr uint64_t kMaxFloats = uint64_t(1) << 28;

    // Stores the channels that the image has: grey keeps r, grey and alpha keep r and a, three
    // channels keep r, g, b. A coordinate outside the image (or an image without texels) stores
    // nothing.
    void SetPixel(unsigned x, unsigned y, float r, float g, float b, float a);
    void SetPixel3D(unsigned x, unsigned y, unsigned z, float r, float g, float b, float a);
    // The same with bytes, each converted by byteToFloat.
    void SetPixelBytes(unsigned x, unsigned y, unsigned char r, unsigned char g, unsigned char b,
                       unsigned char a);
    void SetPixel3DBytes(unsigned x, unsigned y, unsigned z, unsigned char r, unsigned char g,
                         unsigned char b, unsigned char a);

    // Copies the texel's channels (as many as the image has) into out; outside the image nothing
    // is written.
    void GetPixel(unsigned x, unsigned y, float* out) const;
    void GetPixel3D(unsigned x, unsigned y, unsigned z, float* out) const;

    // The source texels that texel (x, y[, z]) of the half-size image covers, in the order
    // (dx, dy[, dz]) = (0,0), (1,0), (0,1), (1,1) [then again with dz = 1]; a dimension of size 1
    // gives its coordinate 0 twice. False, with nothing written, when the texel has no full
    // neighbourhood in this image (its place in an odd dimension's last row, column or slice
    // included) or the image has no texels.
    bool GatherTexels(unsigned x, unsigned y, const float* places[4]) const;
    bool GatherTexels(unsigned x, unsigned y, unsigned z, const float* places[8]) const;
    // The same neighbourhoods copied as values: 4 (or 8) texels of `channels` floats each.
    bool GatherValues(unsigned x, unsigned y, float* out) const;
    bool GatherValues(unsigned x, unsigned y, unsigned z, float* out) const;

    // A new image with every dimension above 1 halved (1 stays 1, 0 stays 0) and each texel the
    // mean of the source texels it covers; an odd dimension loses its last row, column or slice.
    // A source without texels gives a result without texels. The caller owns the result.
    FloatImage* HalfSize() const;

    // width * height * depth * channels when the image has texels, else 0.
    size_t floatCount() const;

    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 1;
    int channels = 0;
    float* texels = nullptr;

private:
    float* texelAt(unsigned x, unsigned y, unsigned z) const;
    void store(unsigned x, unsigned y, unsigned z, float r, float g, float b, float a);
};
