/*
 * Keeps 8-bit pictures as one calloc'd block of four bytes per pixel that the destructor frees,
 * writes them as uncompressed 32-bit TGA, loads 24- and 32-bit uncompressed TGA files, and
 * computes CRC-32. Loading runs load, then read, then readPixels: read checks the 18-byte header,
 * sizes and allocates the picture and skips the lead fields, then readPixels converts the rows. A
 * failure before the allocation falls back to becomeWhite's single white pixel, while one after it
 * leaves the zeroed block. halfSize and channelCopy return pictures made with new.
 */
#include "foundation/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "foundation/platform.h"

namespace {

// Width sits at header bytes 12 and 13, height at 14 and 15, bits per pixel at 16 and the
// descriptor at 17.
constexpr int kHeaderSize = 18;
constexpr unsigned char kTopRowFirst = 0x20;
// Image types 9, 10 and 11: colour-mapped, true-colour and grey pixels in run-length packets.
constexpr int kFirstRunLengthType = 9;
constexpr int kLastRunLengthType = 11;

int readLittle16(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// Reads and drops up to count bytes; gives how many were there.
size_t skipBytes(FILE* file, size_t count) {
    // Drops the bytes through a 4096-byte stack buffer piece by piece, so even a large colour map
    // needs no allocation; a short read means end of file or an error and ends the loop.
    unsigned char discard[4096];
    size_t skipped = 0;
    while (skipped < count) {
        const size_t chunk = std::min(count - skipped, sizeof(discard));
        const size_t got = fread(discard, 1, chunk, file);
        skipped += got;
        if (got < chunk)
            break;
    }
    return skipped;
}

void writeLittle16(unsigned char* bytes, int value) {
    bytes[0] = static_cast<unsigned char>(value & 0xff);
    bytes[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

// Both writers share this and differ only in the descriptor byte, so the pixel block must already
// be in the row order that byte claims.
bool writeTga(const Picture& picture, const char* fileName, unsigned char descriptor) {
    FILE* file = openFile(fileName, "wb");
    if (!file)
        return false;
    unsigned char header[kHeaderSize] = {};
    header[2] = 2;  // uncompressed true colour
    writeLittle16(header + 12, picture.width);
    writeLittle16(header + 14, picture.height);
    header[16] = 32;
    header[17] = descriptor;
    // A full disk shows as a short write or, for what was buffered, as a failing close.
    bool written = fwrite(header, 1, sizeof(header), file) == sizeof(header);
    if (written && picture.pixels)
        written = fwrite(picture.pixels, 1, picture.byteCount(), file) == picture.byteCount();
    const bool closed = fclose(file) == 0;
    // A cut picture would read back as a whole one with black rows: none is left behind.
    if (!(written && closed))
        remove(fileName);
    return written && closed;
}

}  // namespace

// On a failed calloc the size goes back to 0, so byteCount() agrees with the null block.
Picture::Picture(int width, int height) {
    if (width < 1 || height < 1)
        return;
    this->width = width;
    this->height = height;
    pixels = static_cast<unsigned char*>(calloc(byteCount(), 1));
    if (!pixels) {
        this->width = 0;
        this->height = 0;
    }
}

Picture::~Picture() {
    free(pixels);
}

size_t Picture::byteCount() const {
    if (width < 1 || height < 1)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

void Picture::saveTgaTopDown(const char* fileName) const {
    writeTga(*this, fileName, kTopRowFirst);
}

// Sums 1, 2 or 4 source bytes and shifts right by the number of halved axes, so the mean rounds
// down: the pair 255 and 0 gives 127. An odd size drops its last column or row, and a dimension of
// 1 is kept while the other is halved.
Picture* Picture::halfSize(const Picture& picture) {
    const int width = picture.width / 2 > 0 ? picture.width / 2 : 1;
    const int height = picture.height / 2 > 0 ? picture.height / 2 : 1;
    const bool halveX = picture.width / 2 > 0;
    const bool halveY = picture.height / 2 > 0;
    if (!halveX && !halveY)
        return nullptr;
    Picture* half = new Picture(width, height);
    // A failed allocation gives the empty 0 x 0 picture, not null, so callers must check pixels
    // too.
    if (!half->pixels)
        return half;
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sourceX = halveX ? 2 * x : x;
            const int sourceY = halveY ? 2 * y : y;
            const unsigned char* source =
                picture.pixels + static_cast<size_t>(sourceY) * rowBytes + sourceX * 4;
            unsigned char* target = half->pixels + (static_cast<size_t>(y) * width + x) * 4;
            for (int byte = 0; byte < 4; ++byte) {
                int sum = source[byte];
                if (halveX)
                    sum += source[4 + byte];
                if (halveY)
                    sum += source[rowBytes + byte];
                if (halveX && halveY)
                    sum += source[rowBytes + 4 + byte];
                const int shift = (halveX ? 1 : 0) + (halveY ? 1 : 0);
                target[byte] = static_cast<unsigned char>(sum >> shift);
            }
        }
    }
    return half;
}

// The copy starts as calloc'd zeros, so only the kept channel and alpha are written; a channel
// outside 0 to 2 keeps alpha alone.
Picture* Picture::channelCopy(const Picture& picture, int channel) {
    Picture* copy = new Picture(picture.width, picture.height);
    if (!copy->pixels)
        return copy;
    const size_t count = picture.byteCount() / 4;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* source = picture.pixels + i * 4;
        unsigned char* target = copy->pixels + i * 4;
        if (channel >= 0 && channel < 3)
            target[channel] = source[channel];
        target[3] = source[3];
    }
    return copy;
}

TgaPicture::TgaPicture(const char* fileName) : Picture(0, 0) {
    load(fileName);
}

TgaPicture* TgaPicture::createBlank(int width, int height) {
    return new TgaPicture(width, height);
}

// Frees whatever block was held before installing the 1 x 1 opaque white pixel.
void TgaPicture::becomeWhite() {
    free(pixels);
    width = 1;
    height = 1;
    pixels = static_cast<unsigned char*>(malloc(4));
    memset(pixels, 255, 4);
}

void TgaPicture::load(const char* fileName) {
    FILE* file = openFile(fileName, "rb");
    if (!file) {
        becomeWhite();
        return;
    }
    read(file, fileName);
    fclose(file);
}

void TgaPicture::read(FILE* file, const char* fileName) {
    unsigned char header[kHeaderSize] = {};
    const size_t headerRead = fread(header, 1, sizeof(header), file);
    if (headerRead < sizeof(header)) {
        // Without a whole header there is no size to give the picture.
        DebugLog::print("picture %s: header cut short (%d of %d bytes) is not read\n", fileName,
                        int(headerRead), kHeaderSize);
        becomeWhite();
        return;
    }

    const int fileWidth = readLittle16(header + 12);
    const int fileHeight = readLittle16(header + 14);
    // Each field is at most 65535, so the product is taken in 64 bits; a width or height of 0
    // makes it 0.
    const int64_t pixelCount = int64_t(fileWidth) * fileHeight;
    if (pixelCount == 0) {
        // An empty picture would leave later code with nothing to sample or halve.
        DebugLog::print("picture %s holds no pixels\n", fileName);
        becomeWhite();
        return;
    }
    if (pixelCount > kMaxPixels) {
        DebugLog::print("picture %s is too large (%d x %d)\n", fileName, fileWidth, fileHeight);
        becomeWhite();
        return;
    }

    width = fileWidth;
    height = fileHeight;
    // byteCount() reads the new width and height, so they must be set first.
    pixels = static_cast<unsigned char*>(calloc(byteCount(), 1));
    if (!pixels) {
        becomeWhite();
        return;
    }
    // From here on a file that is not read leaves the picture at its size with every byte 0,
    // black and transparent, whatever part of it could have been taken.
    const int imageType = header[2];
    if (imageType >= kFirstRunLengthType && imageType <= kLastRunLengthType) {
        DebugLog::print("picture %s: run-length encoded image type %d is not read\n", fileName,
                        imageType);
        return;
    }
    // Bits are rounded up to whole bytes: 24 gives 3, 32 gives 4, and 16 gives 2, which is
    // refused.
    const int bytesPerPixel = (header[16] + 7) / 8;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        // Grey, colour-mapped and 16-bit files are not converted.
        DebugLog::print("picture %s: %d bits per pixel are not read\n", fileName, header[16]);
        return;
    }

    // Identification field and colour map come before the pixels; neither is used.
    const size_t leadBytes =
        size_t(header[0]) + size_t(readLittle16(header + 5)) * ((header[7] + 7) / 8);
    // Identification length (byte 0) plus colour-map entries (bytes 5 and 6) times entry bits
    // rounded up to bytes (byte 7): 256 entries of 24 bits are 768 bytes.
    const size_t leadSkipped = skipBytes(file, leadBytes);
    if (leadSkipped < leadBytes) {
        DebugLog::print(
            "picture %s: identification field and colour map cut short (%lu of %lu bytes) are not "
            "read\n",
            fileName, static_cast<unsigned long>(leadSkipped),
            static_cast<unsigned long>(leadBytes));
        return;
    }

    const size_t pixelBytes = size_t(pixelCount) * bytesPerPixel;
    const size_t pixelsRead = readPixels(file, bytesPerPixel, (header[17] & kTopRowFirst) != 0);
    if (pixelsRead < pixelBytes) {
        // Rows read before the short one were filled already; clearing them keeps the rule that an
        // unread file leaves every byte 0.
        memset(pixels, 0, byteCount());
        DebugLog::print("picture %s: pixels cut short (%lu of %lu bytes) are not read\n", fileName,
                        static_cast<unsigned long>(pixelsRead),
                        static_cast<unsigned long>(pixelBytes));
    }
}

size_t TgaPicture::readPixels(FILE* file, int bytesPerPixel, bool topRowFirst) {
    // Row by row, so the reader never holds more than one row of the file.
    std::vector<unsigned char> row(static_cast<size_t>(width) * bytesPerPixel);
    size_t total = 0;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const size_t got = fread(row.data(), 1, row.size(), file);
        total += got;
        // Bottom-first files are flipped: in a picture 4 rows high, file row 0 becomes picture row
        // 3.
        const int pictureRow = topRowFirst ? fileRow : height - 1 - fileRow;
        unsigned char* target = pixels + static_cast<size_t>(pictureRow) * width * 4;
        // Only whole pixels of a short row are converted; the rest keep their zeros and the loop
        // stops after this row.
        const size_t complete = got / bytesPerPixel;
        for (size_t x = 0; x < complete; ++x) {
            const unsigned char* source = row.data() + x * bytesPerPixel;
            // File order B, G, R (and A) becomes R, G, B, A; 24-bit pixels get alpha 255.
            target[x * 4 + 0] = source[2];
            target[x * 4 + 1] = source[1];
            target[x * 4 + 2] = source[0];
            target[x * 4 + 3] = bytesPerPixel == 4 ? source[3] : 255;
        }
        if (got < row.size())
            break;
    }
    return total;
}

bool savePictureTga(const Picture& picture, const char* fileName) {
    // Descriptor 0 means bottom row first, the order renderers capture in.
    if (writeTga(picture, fileName, 0))
        return true;
    DebugLog::print("error saving picture %s from %s\n", fileName,
                    platform::currentDirectory().c_str());
    return false;
}

uint32_t crc32(const void* bytes, size_t length) {
    // The table of the reflected polynomial 0xEDB88320 is built once, by the static local's
    // initialiser on the first call.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> entries(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // The value starts at all ones and is inverted at the end: no bytes give 0, and the text
    // 123456789 gives 0xCBF43926.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
