// The frame check the Direct3D 9 end-to-end tests share: a script that clears its window to a
// known colour, dumps it before PRESENT and logs IMAGECRC32, and the check of the TGA it wrote
// (header, every pixel) against the logged CRC.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"

inline constexpr int kTgaHeaderSize = 18;

// What the 18-byte header of a 32-bit bottom-up TGA of that size holds.
inline std::string tgaHeader(int width, int height) {
    std::string header(kTgaHeaderSize, '\0');
    header[2] = 2;
    header[12] = char(width & 0xFF);
    header[13] = char(width >> 8);
    header[14] = char(height & 0xFF);
    header[15] = char(height >> 8);
    header[16] = 32;
    return header;
}

// A script that opens its window with `open` (a WINDOW or FULLSCREEN statement), clears it to
// (0.2, 0.4, 0.6, 1), which is B, G, R, A = 0x99, 0x66, 0x33, 0xFF, dumps it, logs its CRC and
// presents.
inline std::string clearAndDumpScript(const char* open) {
    return std::string(
               "INT crc;\n"
               "FUNCTION(\"main\") {\n"
               "    COLORDEPTH(32);\n    ") +
           open +
           "\n"
           "    CLEARCOLOR(0.2, 0.4, 0.6, 1.0);\n"
           "    CLEAR(1, 1, 0);\n"
           "    DUMPIMAGE(\"frame.tga\");\n"
           "    IMAGECRC32(crc);\n"
           "    LOG(\"crc \" + str(crc) + \"\\n\");\n"
           "    PRESENT();\n"
           "    CLOSE();\n"
           "}\n";
}

// Checks the dumped file: header, every pixel, and that the logged CRC is the CRC of its pixels.
inline void expectClearedFrame(const TempFolder& folder, const e2e::VantorRun& run, int width,
                               int height) {
    ASSERT_TRUE(folder.exists("frame.tga")) << run.log;
    const std::string file = folder.read("frame.tga");
    ASSERT_EQ(file.size(), size_t(kTgaHeaderSize) + size_t(width) * height * 4);
    EXPECT_EQ(file.substr(0, kTgaHeaderSize), tgaHeader(width, height));
    const unsigned char wanted[4] = {0x99, 0x66, 0x33, 0xFF};
    int wrong = 0;
    for (size_t i = kTgaHeaderSize; i < file.size(); ++i)
        if ((unsigned char)file[i] != wanted[(i - kTgaHeaderSize) % 4] && ++wrong <= 4)
            ADD_FAILURE() << "byte " << i - kTgaHeaderSize << " is " << int((unsigned char)file[i])
                          << ", wanted " << int(wanted[(i - kTgaHeaderSize) % 4]);
    EXPECT_EQ(wrong, 0);
    const uint32_t crc = crc32(file.data() + kTgaHeaderSize, file.size() - kTgaHeaderSize);
    EXPECT_EQ(e2e::logLines(run.log), "crc " + std::to_string(int32_t(crc)) + "\n");
}
