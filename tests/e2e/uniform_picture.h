// Checks of a dumped frame that the OpenGL end-to-end tests share: every pixel of the file
// through the project's TGA reader, and the CRC that IMAGECRC32 gives for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/picture.h"
#include "tests/e2e/cleared_frame.h"
#include "tests/support/temp_folder.h"

// The dumped frame through the project's TGA reader: its size, and every pixel the colour
// that the script cleared to (the reader gives R, G, B, A).
inline void expectUniformPicture(const TempFolder& folder, int width, int height,
                                 const unsigned char (&rgba)[4]) {
    ASSERT_TRUE(folder.exists("frame.tga"));
    const std::string file = folder.read("frame.tga");
    EXPECT_EQ(file.substr(0, kTgaHeaderSize), tgaHeader(width, height));
    TgaPicture picture(folder.file("frame.tga").c_str());
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    int wrong = 0;
    for (size_t i = 0; i < picture.byteCount(); ++i)
        if (picture.pixels[i] != rgba[i % 4] && ++wrong <= 4)
            ADD_FAILURE() << "pixel " << i / 4 << " byte " << i % 4 << " is "
                          << int(picture.pixels[i]) << ", wanted " << int(rgba[i % 4]);
    EXPECT_EQ(wrong, 0);
}

// The CRC of the file's pixel bytes, as IMAGECRC32 stores it in an int variable.
inline std::string crcOfDump(const TempFolder& folder) {
    const std::string file = folder.read("frame.tga");
    if (file.size() < size_t(kTgaHeaderSize))
        return "(no file)";
    const uint32_t crc = crc32(file.data() + kTgaHeaderSize, file.size() - kTgaHeaderSize);
    return std::to_string(int32_t(crc));
}
