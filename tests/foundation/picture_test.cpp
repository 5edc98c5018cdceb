/*
 * Checks the picture module against files built byte by byte. TgaBytes writes a TGA header and
 * body field by field. The TGA reader must return RGBA pixels with the top row first, and any file
 * it does not convert must still leave a defined picture and exactly one log line. Each
 * PictureTest case opens the debug log in SetUp and reads it back through log(), which closes the
 * log first. Saving is checked byte for byte and by loading the saved file back, which shows that
 * a Picture in memory holds B, G, R, A with the bottom row first. Small cases also pin down crc32,
 * halving and single-channel copies.
 */
#include "foundation/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "foundation/debug_log.h"
#include "tests/support/temp_folder.h"

namespace {

// A TGA file assembled byte by byte, so every case states exactly what the reader meets.
struct TgaBytes {
    // The defaults describe a 2 x 2, 24-bit, uncompressed, bottom-up image with no identification
    // field and no colour map; each case copies a TgaBytes and changes only the fields it tests.
    int width = 2;
    int height = 2;
    int imageType = 2;  // uncompressed true colour
    int depth = 24;
    // Bit 0x20 asks for the top row first and the low four bits give the alpha bits, so 0x28 is a
    // top-down file with 8 alpha bits.
    int descriptor = 0;
    std::string identification;
    // Number of colour map entries; a non-zero count also sets the colour map type byte to 1.
    int colourMapLength = 0;
    int colourMapEntryBits = 0;
    std::vector<unsigned char> pixels;  // as stored in the file

    // Two-byte header fields are stored low byte first, so a width of 300 (0x012c) becomes byte 12
    // = 0x2c and byte 13 = 0x01; the identification text, the colour map and the pixels follow in
    // that order.
    std::string build() const {
        std::string bytes(18, '\0');
        bytes[0] = static_cast<char>(identification.size());
        bytes[1] = colourMapLength ? 1 : 0;
        bytes[2] = static_cast<char>(imageType);
        bytes[5] = static_cast<char>(colourMapLength & 0xff);
        bytes[6] = static_cast<char>(colourMapLength >> 8);
        bytes[7] = static_cast<char>(colourMapEntryBits);
        bytes[12] = static_cast<char>(width & 0xff);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xff);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = static_cast<char>(depth);
        bytes[17] = static_cast<char>(descriptor);
        bytes += identification;
        // The colour map is filled with a byte no pixel uses, so reading it as pixels shows.
        bytes += std::string(colourMapLength * ((colourMapEntryBits + 7) / 8), '\x77');
        bytes.append(pixels.begin(), pixels.end());
        return bytes;
    }
};

// A log file's text without the carriage returns that a Windows text file adds.
std::string logText(const TempFolder& folder, const char* name) {
    std::string text = folder.read(name);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Writes two lowercase hex digits per byte, a space between bytes and " | " before every fourth
// byte, so each 4-byte pixel reads as one group: {7, 6, 5, 8, 3, 2, 1, 4} gives "07 06 05 08 | 03
// 02 01 04". Comparing these strings makes a failure print every byte at once.
std::string hexBytes(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += (i % 4 == 0) ? " | " : " ";
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string hexBytes(const std::vector<unsigned char>& bytes) {
    return hexBytes(bytes.data(), bytes.size());
}

// Four pixels B, G, R (and A), in file order: row 0 of the file holds pixels 1 and 2.
const std::vector<unsigned char> k24BitRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// The alpha bytes 40, 80, 120 and 160 differ from every colour byte, so the expected output shows
// whether alpha stays with its own pixel.
const std::vector<unsigned char> k32BitRows = {1, 2,  3,  40,  5,  6,  7,  80,
                                               9, 10, 11, 120, 13, 14, 15, 160};

// One load expectation: the file to write, plus the size and RGBA bytes TgaPicture must produce
// from it.
struct TgaCase {
    const char* name;
    TgaBytes file;
    int width;
    int height;
    std::vector<unsigned char> pixels;  // R, G, B, A, top row first
};

// Takes the file by value, so the base a case starts from stays unchanged for the next case.
TgaBytes with(TgaBytes file, const std::vector<unsigned char>& pixels) {
    file.pixels = pixels;
    return file;
}

std::vector<TgaCase> tgaCases() {
    TgaBytes bottomUp24;
    TgaBytes topDown24;
    topDown24.descriptor = 0x20;
    TgaBytes bottomUp32;
    bottomUp32.depth = 32;
    // The copy carries depth 32 over from bottomUp32.
    TgaBytes topDown32 = bottomUp32;
    topDown32.descriptor = 0x28;  // eight alpha bits and top row first
    TgaBytes withIdentification = topDown24;
    withIdentification.identification = "hello";
    TgaBytes withColourMap = topDown24;
    withColourMap.colourMapLength = 3;
    withColourMap.colourMapEntryBits = 24;
    // A width of 3 makes a 9-byte row, not a multiple of four, and the case expects exactly those
    // 9 bytes back with no row padding.
    TgaBytes wide;
    wide.width = 3;
    wide.height = 1;
    // In the bottom-up case, file row 1 holds bytes 7 to 12, so it becomes the first output row.
    // Each B, G, R triple is reversed and alpha 255 is added: bytes 7, 8, 9 become 9, 8, 7, 255.
    return {
        {"24 bits bottom-up: the file's last row comes first",
         with(bottomUp24, k24BitRows),
         2,
         2,
         {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        {"24 bits top-down",
         with(topDown24, k24BitRows),
         2,
         2,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
        {"32 bits bottom-up keeps alpha",
         with(bottomUp32, k32BitRows),
         2,
         2,
         {11, 10, 9, 120, 15, 14, 13, 160, 3, 2, 1, 40, 7, 6, 5, 80}},
        {"32 bits top-down",
         with(topDown32, k32BitRows),
         2,
         2,
         {3, 2, 1, 40, 7, 6, 5, 80, 11, 10, 9, 120, 15, 14, 13, 160}},
        {"identification field skipped",
         with(withIdentification, k24BitRows),
         2,
         2,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
        {"colour map skipped",
         with(withColourMap, k24BitRows),
         2,
         2,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
        {"odd width",
         with(wide, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         3,
         1,
         {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255}},
    };
}

// Each test gets a fresh TempFolder member. SetUp closes any log left open before opening
// test.log, and TearDown closes the log before the folder member is destroyed.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("test.log");
    }
    void TearDown() override { DebugLog::close(); }
    // Closing before reading makes the returned text complete; TearDown's later close then meets a
    // log that is already closed.
    std::string log() {
        DebugLog::close();
        return logText(folder, "test.log");
    }
    TempFolder folder;
};

// The ASSERTs stop a case at a wrong size, so the byte comparison never runs against a picture of
// another size.
TEST_F(PictureTest, LoadsEachTinyFileIntoRgbaTopRowFirst) {
    for (const TgaCase& tga : tgaCases()) {
        SCOPED_TRACE(tga.name);
        // Every case overwrites the same case.tga.
        folder.write("case.tga", tga.file.build());
        TgaPicture picture("case.tga");
        ASSERT_EQ(picture.width, tga.width);
        ASSERT_EQ(picture.height, tga.height);
        EXPECT_EQ(hexBytes(picture.pixels, picture.byteCount()), hexBytes(tga.pixels));
    }
}

// Unlike the damaged files in the next test, an absent file writes nothing to the log and still
// gives a usable white pixel.
TEST_F(PictureTest, MissingFileIsOneOpaqueWhitePixelWithoutMessage) {
    TgaPicture picture("no-such-file.tga");
    ASSERT_EQ(picture.width, 1);
    ASSERT_EQ(picture.height, 1);
    EXPECT_EQ(hexBytes(picture.pixels, 4), "ff ff ff ff");
    EXPECT_EQ(log(), "");
}

// Files the reader does not convert, or that end before what their header promises, give one
// log line naming the file and what is not read. A complete header gives a picture of its size
// with every byte 0 (black and transparent); a header cut short gives the white pixel, and so
// do headers that would make the reader allocate without bound or hand out a picture that later
// code cannot sample or halve.
TEST_F(PictureTest, FilesNotReadSayWhatAndGiveADefinedPicture) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int height;
        std::vector<unsigned char> pixels;  // R, G, B, A, top row first
        const char* message;
    };
    // A complete 2 x 2 header yields 2 x 2 x 4 = 16 zero bytes.
    const std::vector<unsigned char> black(16, 0);
    const std::vector<unsigned char> white = {255, 255, 255, 255};

    TgaBytes grey;
    grey.depth = 8;
    grey.pixels = {10, 20, 30, 40};
    // One run packet (0x80 | count - 1) covers all four pixels of each file.
    TgaBytes mappedRuns;
    mappedRuns.imageType = 9;
    mappedRuns.depth = 8;
    mappedRuns.colourMapLength = 2;
    mappedRuns.colourMapEntryBits = 24;
    // Two colour map entries of 3 bytes come before this packet, and 0x83 repeats index 1 for four
    // pixels.
    mappedRuns.pixels = {0x83, 1};
    TgaBytes colourRuns;
    colourRuns.imageType = 10;
    colourRuns.pixels = {0x83, 1, 2, 3};
    TgaBytes colourRuns32 = colourRuns;
    colourRuns32.depth = 32;
    colourRuns32.descriptor = 0x28;
    // 0x81 repeats the 4-byte pixel 1, 2, 3, 4 twice. The raw packet 0x01 then gives two literal
    // pixels in eight bytes, four pixels in all.
    colourRuns32.pixels = {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12};
    TgaBytes greyRuns;
    greyRuns.imageType = 11;
    greyRuns.depth = 8;
    greyRuns.pixels = {0x83, 200};
    TgaBytes topDown;
    topDown.descriptor = 0x20;
    TgaBytes named = with(topDown, k24BitRows);
    named.identification = "hello";
    TgaBytes mapped = with(topDown, k24BitRows);
    mapped.colourMapLength = 3;
    mapped.colourMapEntryBits = 24;
    // A complete top-down 2 x 2 file of 30 bytes, 18 of header and 12 of pixels; the cut-short
    // cases take prefixes of it.
    const std::string whole = with(topDown, k24BitRows).build();
    TgaBytes huge;
    // 65535 x 65535 pixels at 4 bytes each is about 17 billion bytes, so the reader must refuse
    // from the header alone; only 4 pixel bytes follow.
    huge.width = 65535;
    huge.height = 65535;
    huge.depth = 32;
    huge.pixels = {1, 2, 3, 4};
    TgaBytes zeroByZero;
    zeroByZero.width = 0;
    zeroByZero.height = 0;
    TgaBytes zeroHigh;
    zeroHigh.width = 300;
    zeroHigh.height = 0;

    // Cut-short counts compare the bytes present with the bytes the header promises. A prefix of
    // 18 + 10 bytes leaves 10 of the 12 that 2 x 2 x 3 needs. named promises 5 identification
    // bytes and mapped promises 9 colour map bytes, and both are reported under one combined
    // message.
    const Case cases[] = {
        {"8 bits per pixel", grey.build(), 2, 2, black,
         "picture case.tga: 8 bits per pixel are not read\n"},
        {"run-length encoded colour-mapped", mappedRuns.build(), 2, 2, black,
         "picture case.tga: run-length encoded image type 9 is not read\n"},
        {"run-length encoded true colour", colourRuns.build(), 2, 2, black,
         "picture case.tga: run-length encoded image type 10 is not read\n"},
        {"run-length encoded true colour, 32 bits", colourRuns32.build(), 2, 2, black,
         "picture case.tga: run-length encoded image type 10 is not read\n"},
        {"run-length encoded grey", greyRuns.build(), 2, 2, black,
         "picture case.tga: run-length encoded image type 11 is not read\n"},
        {"cut short in row 1 of a top-down file", whole.substr(0, 18 + 10), 2, 2, black,
         "picture case.tga: pixels cut short (10 of 12 bytes) are not read\n"},
        {"cut short after row 0 of a bottom-up file", with(TgaBytes(), {1, 2, 3, 4, 5, 6}).build(),
         2, 2, black, "picture case.tga: pixels cut short (6 of 12 bytes) are not read\n"},
        {"no pixels at all", with(TgaBytes(), {}).build(), 2, 2, black,
         "picture case.tga: pixels cut short (0 of 12 bytes) are not read\n"},
        {"cut short in the identification field", named.build().substr(0, 18 + 3), 2, 2, black,
         "picture case.tga: identification field and colour map cut short (3 of 5 bytes) are not "
         "read\n"},
        {"cut short in the colour map", mapped.build().substr(0, 18 + 4), 2, 2, black,
         "picture case.tga: identification field and colour map cut short (4 of 9 bytes) are not "
         "read\n"},
        {"cut short in the header", whole.substr(0, 3), 1, 1, white,
         "picture case.tga: header cut short (3 of 18 bytes) is not read\n"},
        {"empty", std::string(), 1, 1, white,
         "picture case.tga: header cut short (0 of 18 bytes) is not read\n"},
        {"65535 x 65535", huge.build(), 1, 1, white,
         "picture case.tga is too large (65535 x 65535)\n"},
        {"0 x 0", zeroByZero.build(), 1, 1, white, "picture case.tga holds no pixels\n"},
        {"300 x 0", zeroHigh.build(), 1, 1, white, "picture case.tga holds no pixels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a log of its own. The exact comparison below requires each open to start
        // case.log empty, so one case's message cannot leak into the next.
        DebugLog::close();
        DebugLog::open("case.log");
        folder.write("case.tga", c.bytes);
        TgaPicture picture("case.tga");
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        EXPECT_EQ(hexBytes(picture.pixels, picture.byteCount()), hexBytes(c.pixels));
        // Closing first puts the message into the file before it is read.
        DebugLog::close();
        EXPECT_EQ(logText(folder, "case.log"), c.message);
    }
}

TEST_F(PictureTest, SavedFileIsTheHeaderThenThePixelBlockUnchanged) {
    Picture picture(3, 1);
    for (size_t i = 0; i < picture.byteCount(); ++i)
        picture.pixels[i] = static_cast<unsigned char>(i + 1);
    ASSERT_TRUE(savePictureTga(picture, "saved.tga"));
    picture.saveTgaTopDown("top.tga");

    auto bytesOf = [&](const char* name) {
        std::string text = folder.read(name);
        return std::vector<unsigned char>(text.begin(), text.end());
    };
    // Image type 2, width 3 in bytes 12 and 13, height 1 in bytes 14 and 15, depth 32 in byte 16
    // and descriptor 0 (bottom row first) in byte 17, with no identification field or colour map.
    std::vector<unsigned char> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 32, 0};
    std::vector<unsigned char> expected = header;
    for (int i = 1; i <= 12; ++i) expected.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(hexBytes(bytesOf("saved.tga")), hexBytes(expected));
    // saveTgaTopDown differs only in the top-row-first bit of the descriptor; the pixel block is
    // written in the same order.
    expected[17] = 0x20;
    EXPECT_EQ(hexBytes(bytesOf("top.tga")), hexBytes(expected));
}

TEST_F(PictureTest, SavedPictureLoadsBackAsRgbaTopRowFirst) {
    Picture picture(1, 2);
    // The second pixel in memory, 5, 6, 7, 8, is the top row, so it loads first as R, G, B, A = 7,
    // 6, 5, 8.
    const unsigned char bgraBottomFirst[] = {1, 2, 3, 4, 5, 6, 7, 8};
    memcpy(picture.pixels, bgraBottomFirst, sizeof(bgraBottomFirst));
    ASSERT_TRUE(savePictureTga(picture, "round.tga"));
    TgaPicture loaded("round.tga");
    ASSERT_EQ(loaded.width, 1);
    ASSERT_EQ(loaded.height, 2);
    EXPECT_EQ(hexBytes(loaded.pixels, 8), "07 06 05 08 | 03 02 01 04");
}

TEST_F(PictureTest, SaveIntoMissingFolderLogsAndWritesNothing) {
    Picture picture(1, 1);
    EXPECT_FALSE(savePictureTga(picture, "no-folder/x.tga"));
    EXPECT_EQ(log(), "error saving picture no-folder/x.tga from " + folder.path() + "\n");
}

#ifndef _WIN32
// A disk that fills up mid-picture: the file-size limit makes the write stop short the way a
// full disk does, without needing a file system of the test's own.
TEST_F(PictureTest, ShortWriteOfAFullDiskIsLoggedAndLeavesNoCutPicture) {
    // 64 x 64 x 4 = 16384 pixel bytes plus the 18-byte header, well past the 4096-byte limit set
    // below.
    Picture picture(64, 64);
    struct rlimit kept;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; ignoring it makes
    // the write fail with an error instead.
    void (*keptHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = savePictureTga(picture, "full.tga");
    // The limit and the handler are restored right after the save and before any check, so reading
    // the log and the later tests run without them.
    setrlimit(RLIMIT_FSIZE, &kept);
    signal(SIGXFSZ, keptHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(log(), "error saving picture full.tga from " + folder.path() + "\n");
    // A file cut off at 4096 bytes would still open, so a null result shows that no partial
    // picture is left.
    EXPECT_EQ(fopen("full.tga", "rb"), nullptr);
}
#endif

// Known CRC-32 results; an empty buffer gives 0.
TEST(Crc32Test, MatchesTheStandardCheckValues) {
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// Averages are truncated: red 0 + 1 + 2 + 4 = 7 over 4 gives 1, blue 33 / 4 gives 8 and alpha 765
// / 4 = 191.25 gives 0xbf.
TEST(PictureTransformTest, HalfSizeAveragesWhatEachPixelCovers) {
    Picture square(2, 2);
    const unsigned char bytes[] = {0, 4, 8, 255, 1, 4, 8, 255, 2, 4, 8, 255, 4, 4, 9, 0};
    memcpy(square.pixels, bytes, sizeof(bytes));
    std::unique_ptr<Picture> half(Picture::halfSize(square));
    ASSERT_TRUE(half);
    ASSERT_EQ(half->width, 1);
    ASSERT_EQ(half->height, 1);
    EXPECT_EQ(hexBytes(half->pixels, 4), "01 04 08 bf");

    // Width 5 halves to 2. Pixels 0 and 1 are averaged, then pixels 2 and 3, and the fifth pixel
    // is dropped: bytes 0 and 40 give 20 (0x14). A height of 1 stays 1.
    Picture row(5, 1);
    for (int i = 0; i < 20; ++i) row.pixels[i] = static_cast<unsigned char>(i * 10);
    std::unique_ptr<Picture> pairs(Picture::halfSize(row));
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->width, 2);
    EXPECT_EQ(pairs->height, 1);
    EXPECT_EQ(hexBytes(pairs->pixels, 8), "14 1e 28 32 | 64 6e 78 82");

    // A 1 x 2 picture averages vertically: (10 + 21) / 2 = 15.5 gives 15.
    Picture column(1, 2);
    column.pixels[0] = 10;
    column.pixels[4] = 21;
    std::unique_ptr<Picture> vertical(Picture::halfSize(column));
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->pixels[0], 15);

    // A 1 x 1 picture cannot shrink, so the result is null; the other results are owned by the
    // caller.
    Picture single(1, 1);
    EXPECT_EQ(Picture::halfSize(single), nullptr);
}

TEST(PictureTransformTest, ChannelCopyKeepsOneChannelAndAlpha) {
    Picture picture(1, 1);
    const unsigned char bytes[] = {1, 2, 3, 4};
    memcpy(picture.pixels, bytes, 4);
    // The channel index is a byte position within the pixel: the other two of the first three
    // bytes become 0, and byte 3 is kept.
    const char* expected[] = {"01 00 00 04", "00 02 00 04", "00 00 03 04"};
    for (int channel = 0; channel < 3; ++channel) {
        std::unique_ptr<Picture> copy(Picture::channelCopy(picture, channel));
        EXPECT_EQ(hexBytes(copy->pixels, 4), expected[channel]) << "channel " << channel;
    }
}

}  // namespace
