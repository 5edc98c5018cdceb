// The runner's 8-bit pictures: a width, a height and four bytes per pixel. Renderers capture
// their colour buffer into one (B, G, R, A, bottom row first, the order TGA files store), and
// `TgaPicture` loads TGA files for textures and DRAWIMAGE (R, G, B, A, top row first). Also the
// TGA writers and the CRC-32 of the image checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class Picture {
public:
    // A picture of that size with every byte 0. Sizes below 1 make an empty picture.
    Picture(int width, int height);
    virtual ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // width * height * 4, computed without overflow.
    size_t byteCount() const;

    // The same file as savePictureTga, marked top row first; writes nothing, silently, when the
    // file cannot be created.
    void saveTgaTopDown(const char* fileName) const;

    // Each dimension halved (at least 1), each byte the mean of the bytes it covers; null for
    // a 1 x 1 picture.
    static Picture* halfSize(const Picture& picture);
    // Keeps byte `channel` (0, 1 or 2) and byte 3 of each pixel, the other two become 0.
    static Picture* channelCopy(const Picture& picture, int channel);

    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;
};

class TgaPicture : public Picture {
public:
    // Loads a 24- or 32-bit uncompressed TGA file. A file that cannot be opened gives a 1 x 1
    // opaque white picture and no message. A file that is not read (run-length encoded, another
    // pixel depth, or shorter than its header promises) gives a log line saying what, and a
    // picture of its size with every byte 0; one without a whole header gives the white pixel.
    explicit TgaPicture(const char* fileName);
    // A picture of that size (its pixels are zero).
    static TgaPicture* createBlank(int width, int height);

    // The most pixels a loaded file may have: a header that promises more gives the white
    // picture and a log line instead of a huge allocation.
    static constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

private:
    TgaPicture(int width, int height) : Picture(width, height) {}
    void load(const char* fileName);
    void read(FILE* file, const char* fileName);
    // Converts the pixels that follow into the picture; gives how many file bytes were there.
    size_t readPixels(FILE* file, int bytesPerPixel, bool topRowFirst);
    void becomeWhite();
};

// Writes the picture's pixel block unchanged after an 18-byte header (32 bits, bottom row
// first). False, with "error saving picture %s from %s\n" in the log, when the file cannot be
// created.
bool savePictureTga(const Picture& picture, const char* fileName);

// CRC-32 of IEEE 802.3 (the checksum of PNG and ZIP); 0 for no bytes.
uint32_t crc32(const void* bytes, size_t length);
