// vantor -R DX9 under Wine drawing its resources: geometry objects as large flat-coloured areas,
// textures from a TGA file and from texels in several surface formats shown on a quad, and the
// frame's triangle and vertex counts as a counter reports them. Frames are dumped before PRESENT
// and probed away from the edges with a tolerance per channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kSize = 64;
constexpr int kTolerance = 6;

struct Rgb {
    int r, g, b;
};

// A dumped frame: an 18-byte header and bottom-up B, G, R, A rows.
class DumpedFrame {
public:
    DumpedFrame(const TempFolder& folder, const std::string& name) {
        if (folder.exists(name))
            bytes_ = folder.read(name);
    }
    bool valid() const { return bytes_.size() == 18 + size_t(kSize) * kSize * 4; }
    // (x, y) counted from the top-left corner, as the window shows it.
    Rgb at(int x, int y) const {
        const size_t offset = 18 + (size_t(kSize - 1 - y) * kSize + x) * 4;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
        return {p[2], p[1], p[0]};
    }

private:
    std::string bytes_;
};

bool near(const Rgb& got, const Rgb& wanted) {
    return abs(got.r - wanted.r) <= kTolerance && abs(got.g - wanted.g) <= kTolerance &&
           abs(got.b - wanted.b) <= kTolerance;
}

std::string describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// The centre of each quadrant: top-left, top-right, bottom-left, bottom-right.
const int kQuadrantCentres[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};

void expectQuadrants(const DumpedFrame& frame, const Rgb wanted[4], const std::string& what) {
    ASSERT_TRUE(frame.valid()) << what << ": no frame of " << kSize << " x " << kSize;
    for (int q = 0; q < 4; ++q) {
        // Several pixels around each centre, all well inside the quadrant.
        for (int dy = -8; dy <= 8; dy += 8)
            for (int dx = -8; dx <= 8; dx += 8) {
                const int x = kQuadrantCentres[q][0] + dx, y = kQuadrantCentres[q][1] + dy;
                const Rgb got = frame.at(x, y);
                EXPECT_TRUE(near(got, wanted[q]))
                    << what << ": pixel (" << x << ", " << y << ") is " << describe(got)
                    << ", wanted " << describe(wanted[q]);
            }
    }
}

// A quad over the whole window, counter-clockwise as the window shows it, its texture
// coordinates putting texel (0, 0) in the top-left corner.
const char kTexturedQuad[] =
    "OBJECT(\"quad\") {\n"
    "    BEGIN(TRIANGLE_STRIP);\n"
    "    TEXCOORD2F(0, 0, 0); VERTEX3F(-1, 1, 0.5);\n"
    "    TEXCOORD2F(0, 0, 1); VERTEX3F(-1, -1, 0.5);\n"
    "    TEXCOORD2F(0, 1, 0); VERTEX3F(1, 1, 0.5);\n"
    "    TEXCOORD2F(0, 1, 1); VERTEX3F(1, -1, 0.5);\n"
    "    END();\n"
    "}\n";

// A strip quad of one colour from (x0, y0) to (x1, y1) in clip space.
std::string colouredQuad(float x0, float y0, float x1, float y1, const char* colour) {
    auto v = [](float x, float y) {
        return "VERTEX3F(" + std::to_string(x) + ", " + std::to_string(y) + ", 0.5); ";
    };
    return std::string("    BEGIN(TRIANGLE_STRIP); COLOR3F(") + colour + "); " + v(x0, y1) +
           v(x0, y0) + v(x1, y1) + v(x1, y0) + "END();\n";
}

// A 2 x 2 TGA, top row first: the given B, G, R, A pixels in the order top-left, top-right,
// bottom-left, bottom-right.
std::string tga2x2(const unsigned char pixels[4][4]) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 2;
    file[14] = 2;
    file[16] = 32;
    file[17] = 0x28;  // top row first, 8 alpha bits
    for (int i = 0; i < 4; ++i) file.append(reinterpret_cast<const char*>(pixels[i]), 4);
    return file;
}

// The "main" of a one-frame script: a 32-bit window of kSize, `before` after WINDOW, a cleared
// frame with `drawing`, dumped as frame.tga before PRESENT; with `counted` the frame runs inside
// counter "c", which is logged after it.
std::string oneFrameMain(const std::string& before, const std::string& drawing, bool counted) {
    return "FUNCTION(\"main\") {\n    COLORDEPTH(32);\n    WINDOW(64, 64);\n" + before +
           (counted ? "    STARTCOUNTER(\"c\");\n" : "") + "    CLEAR(1, 1, 0);\n" + drawing +
           "    DUMPIMAGE(\"frame.tga\");\n    PRESENT();\n" +
           (counted ? "    STOPCOUNTER(\"c\");\n    LOGCOUNTER(\"c\");\n" : "") +
           "    CLOSE();\n}\n";
}

TEST(Direct3D9ResourcesE2E, ObjectGroupsDrawFlatColouredAreasAndReachTheCounter) {
    TempFolder folder;
    // Left half red, right half green in two strips; a strip of two vertices draws nothing.
    folder.write("object.vnt",
                 "OBJECT(\"halves\") {\n" + colouredQuad(-1, -1, 0, 1, "1, 0, 0") +
                     colouredQuad(0, -1, 1, 1, "0, 1, 0") +
                     "    BEGIN(TRIANGLE_STRIP); VERTEX3F(0, 0, 0.5); VERTEX3F(1, 1, 0.5); END();\n"
                     "}\n" +
                     oneFrameMain("    CLEARCOLOR(0, 0, 1, 1);\n",
                                  "    RENDEROBJECT(\"halves\");\n"
                                  "    RENDEROBJECT(\"nothing by that name\");\n"
                                  "    RENDEROBJECTIMMEDIATE(\"halves\");\n",
                                  true));
    e2e::VantorRun run = e2e::runVantor(folder, "object.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    DumpedFrame frame(folder, "frame.tga");
    const Rgb wanted[4] = {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}};
    expectQuadrants(frame, wanted, "two halves");
    // 10 vertices, each of the 2 groups that draw adds all of them; 2 + 2 triangles. The strip
    // of two vertices draws nothing and counts nothing.
    EXPECT_NE(run.log.find("Frames: 1 Triangles: 4 Vertices: 20 Time: "), std::string::npos)
        << run.log;
}

TEST(Direct3D9ResourcesE2E, MaterialVariantDrawsOnlyTheGroupsOfItsMaterial) {
    TempFolder folder;
    folder.write("material.vnt",
                 "MATERIAL(\"left\") { LOG(\"left block\\n\"); }\n"
                 "MATERIAL(\"right\") { LOG(\"right block\\n\"); }\n"
                 "OBJECT(\"halves\") {\n"
                 "    USEMATERIAL(\"left\");\n" +
                     colouredQuad(-1, -1, 0, 1, "1, 1, 0") + "    USEMATERIAL(\"right\");\n" +
                     colouredQuad(0, -1, 1, 1, "0, 1, 1") + "}\n" +
                     oneFrameMain("    CLEARCOLOR(0, 0, 0, 1);\n",
                                  "    RENDEROBJECTMATERIAL(\"halves\", \"RIGHT\");\n", false));
    e2e::VantorRun run = e2e::runVantor(folder, "material.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const Rgb wanted[4] = {{0, 0, 0}, {0, 255, 255}, {0, 0, 0}, {0, 255, 255}};
    expectQuadrants(DumpedFrame(folder, "frame.tga"), wanted, "right material only");
    EXPECT_EQ(e2e::logLines(run.log), "right block\n");
}

TEST(Direct3D9ResourcesE2E, TextureFromATgaFileShowsItsTexelsOnAQuad) {
    TempFolder folder;
    const unsigned char pixels[4][4] = {
        {0, 0, 255, 255},     // top-left red
        {0, 255, 0, 255},     // top-right green
        {255, 0, 0, 255},     // bottom-left blue
        {255, 255, 255, 255}  // bottom-right white
    };
    folder.write("texels.tga", tga2x2(pixels));
    folder.write("texture.vnt", std::string(kTexturedQuad) +
                                    "TEXTURE(\"t\") {\n"
                                    "    TEXFILE(\"texels.tga\");\n"
                                    "    MINFILTER(0, NEAREST);\n"
                                    "    MAGFILTER(NEAREST);\n"
                                    "    ADDRESSMODE(WRAP_S, CLAMP_TO_EDGE);\n"
                                    "    ADDRESSMODE(WRAP_T, CLAMP_TO_EDGE);\n"
                                    "    TEXUPLOAD(TEXTURE_2D, 0);\n"
                                    "}\n" +
                                    oneFrameMain("",
                                                 "    BINDTEXTURE(0, \"t\");\n"
                                                 "    RENDEROBJECT(\"quad\");\n",
                                                 false));
    e2e::VantorRun run = e2e::runVantor(folder, "texture.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "");
    const Rgb wanted[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    expectQuadrants(DumpedFrame(folder, "frame.tga"), wanted, "TGA texture");
}

enum TexelKind {
    kColour,
    kGrey,  // a luminance format, integer or float: grey, never (r, 1, 1)
};

// Texels set one by one in each script format, shown through the surface format the device
// was given: the colours must come out as set, so each conversion matches the device's reading.
TEST(Direct3D9ResourcesE2E, TexelsOfEveryFormatShowTheirColours) {
    const struct {
        const char* format;
        TexelKind kind;
    } formats[] = {
        {"RGBA8888", kColour}, {"BGRA8888", kColour}, {"RGBAFFFF", kColour},
        {"RGBFFF", kColour},   {"RGBAHHHH", kColour}, {"RGBA16161616", kColour},
        {"RGB565", kColour},   {"RGB555", kColour},   {"RGBA4444", kColour},
        {"RGB888", kColour},   {"LUM8", kGrey},       {"LUM16", kGrey},
        {"LUMH", kGrey},       {"LUMF", kGrey},
    };
    TempFolder folder;
    std::string script = kTexturedQuad;
    std::string main = "FUNCTION(\"main\") {\n    COLORDEPTH(32);\n    WINDOW(64, 64);\n";
    int index = 0;
    for (const auto& f : formats) {
        const std::string name = "t" + std::to_string(index);
        script += "TEXTURE(\"" + name + "\") {\n    FORMAT(" + f.format +
                  ");\n    TEXSIZE(2, 2);\n    MINFILTER(0, NEAREST);\n    MAGFILTER(NEAREST);\n";
        if (f.kind == kColour)
            script +=
                "    SETPIXEL2D(0, 0, 1, 0, 0); SETPIXEL2D(1, 0, 0, 1, 0);\n"
                "    SETPIXEL2D(0, 1, 0, 0, 1); SETPIXEL2D(1, 1, 1, 1, 1);\n";
        else
            script +=
                "    SETPIXEL2D(0, 0, 1); SETPIXEL2D(1, 0, 0);\n"
                "    SETPIXEL2D(0, 1, 0); SETPIXEL2D(1, 1, 1);\n";
        script += "    TEXUPLOAD(TEXTURE_2D, 0);\n}\n";
        main += "    CLEAR(1, 1, 0);\n    BINDTEXTURE(0, \"" + name +
                "\");\n    RENDEROBJECT(\"quad\");\n    DUMPIMAGE(\"" + name +
                ".tga\");\n    PRESENT();\n";
        ++index;
    }
    main += "    CLOSE();\n}\n";
    folder.write("formats.vnt", script + main);
    e2e::VantorRun run = e2e::runVantor(folder, "formats.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "");
    const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const Rgb greys[4] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    index = 0;
    for (const auto& f : formats) {
        const std::string name = "t" + std::to_string(index++);
        const Rgb* wanted = f.kind == kColour ? colours : greys;
        expectQuadrants(DumpedFrame(folder, name + ".tga"), wanted, f.format);
    }
}

TEST(Direct3D9ResourcesE2E, TesselatedCopyDrawsUnderItsNewName) {
    TempFolder folder;
    folder.write(
        "tesselate.vnt",
        "OBJECT(\"square\") {\n"
        "    COLOR3F(1, 0, 1);\n"
        "    VERTEX3F(-1, 1, 0.5); VERTEX3F(-1, -1, 0.5); VERTEX3F(1, 1, 0.5);\n"
        "    VERTEX3F(1, -1, 0.5);\n"
        "    TRIANGLELIST(0, 1, 2, 2, 1, 3);\n"
        "}\n" +
            oneFrameMain("    TESSELATE(\"square\", \"fine\");\n"
                         "    TESSELATE(\"no such object\", \"other\");\n",
                         "    RENDEROBJECT(\"fine\");\n    RENDEROBJECT(\"other\");\n", true));
    e2e::VantorRun run = e2e::runVantor(folder, "tesselate.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const Rgb wanted[4] = {{255, 0, 255}, {255, 0, 255}, {255, 0, 255}, {255, 0, 255}};
    expectQuadrants(DumpedFrame(folder, "frame.tga"), wanted, "tesselated square");
    // Each of the 2 triangles split into 4.
    EXPECT_NE(run.log.find("Frames: 1 Triangles: 8 Vertices: "), std::string::npos) << run.log;
}

// A quad from (x0, y0) to (x1, y1) whose vertices all carry the texture coordinate `coordinate`
// (three components of set 0).
std::string quadAtCoordinate(float x0, float y0, float x1, float y1, const char* coordinate) {
    auto v = [](float x, float y) {
        return "VERTEX3F(" + std::to_string(x) + ", " + std::to_string(y) + ", 0.5); ";
    };
    return std::string("    BEGIN(TRIANGLE_STRIP); TEXCOORD3F(0, ") + coordinate + "); " +
           v(x0, y1) + v(x0, y0) + v(x1, y1) + v(x1, y0) + "END();\n";
}

// Each cube face and each volume slice gets its own colour; the quads look them up by direction
// and by depth. A texture made as 2D refuses a later upload to a cube face.
TEST(Direct3D9ResourcesE2E, CubeFacesAndVolumeSlicesHoldTheirOwnTexels) {
    TempFolder folder;
    std::string faces;
    const char* const kFaces[6][2] = {
        {"TEXTURE_CUBE_XPOS", "1, 0, 0"}, {"TEXTURE_CUBE_XNEG", "0, 1, 0"},
        {"TEXTURE_CUBE_YPOS", "0, 0, 1"}, {"TEXTURE_CUBE_YNEG", "1, 1, 0"},
        {"TEXTURE_CUBE_ZPOS", "0, 1, 1"}, {"TEXTURE_CUBE_ZNEG", "1, 0, 1"},
    };
    // Slice 0 orange, slice 1 azure, every texel set.
    std::string volumeTexels;
    for (const char* place : {"0, 0", "1, 0", "0, 1", "1, 1"})
        volumeTexels += std::string("    SETPIXEL3D(") + place + ", 0, 1, 0.5, 0); SETPIXEL3D(" +
                        place + ", 1, 0, 0.5, 1);\n";
    for (const auto& face : kFaces)
        faces += std::string("    TEXSIZE(1, 1); SETPIXEL2D(0, 0, ") + face[1] + "); TEXUPLOAD(" +
                 face[0] + ", 0);\n";
    folder.write(
        "cube.vnt",
        "OBJECT(\"cubeQuads\") {\n" + quadAtCoordinate(-1, 0, 0, 1, "0, -1, 0") +
            quadAtCoordinate(0, 0, 1, 1, "-1, 0, 0") + quadAtCoordinate(-1, -1, 0, 0, "0, 0, 1") +
            quadAtCoordinate(0, -1, 1, 0, "0, 0, -1") +
            "}\n"
            "OBJECT(\"volumeQuads\") {\n" +
            quadAtCoordinate(-1, -1, 0, 1, "0.5, 0.5, 0.25") +
            quadAtCoordinate(0, -1, 1, 1, "0.5, 0.5, 0.75") +
            "}\n"
            "TEXTURE(\"cube\") {\n    MINFILTER(0, NEAREST);\n    MAGFILTER(NEAREST);\n" +
            faces +
            "}\n"
            "TEXTURE(\"volume\") {\n    MINFILTER(0, NEAREST);\n    MAGFILTER(NEAREST);\n"
            "    TEXSIZE(2, 2, 2);\n" +
            volumeTexels +
            "    TEXUPLOAD(TEXTURE_3D, 0);\n"
            "}\n"
            "TEXTURE(\"flat\") {\n"
            "    TEXSIZE(1, 1); SETPIXEL2D(0, 0, 1, 1, 1); TEXUPLOAD(TEXTURE_2D, 0);\n"
            "    TEXSIZE(1, 1); SETPIXEL2D(0, 0, 0, 0, 0); TEXUPLOAD(TEXTURE_CUBE_XPOS, 0);\n"
            "}\n"
            "FUNCTION(\"main\") {\n    COLORDEPTH(32);\n    WINDOW(64, 64);\n"
            "    CLEAR(1, 1, 0);\n    BINDTEXTURE(0, \"cube\");\n    RENDEROBJECT(\"cubeQuads\");\n"
            "    DUMPIMAGE(\"cube.tga\");\n    PRESENT();\n"
            "    CLEAR(1, 1, 0);\n    BINDTEXTURE(0, \"volume\");\n"
            "    RENDEROBJECT(\"volumeQuads\");\n"
            "    DUMPIMAGE(\"volume.tga\");\n    PRESENT();\n"
            "    CLOSE();\n}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "cube.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log),
              "TEXUPLOAD: texture flat is a 2D texture, not a cubemap one\n");
    // -Y, -X, +Z and -Z in the four quadrants.
    const Rgb cubeWanted[4] = {{255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    expectQuadrants(DumpedFrame(folder, "cube.tga"), cubeWanted, "cube faces");
    const Rgb volumeWanted[4] = {{255, 127, 0}, {0, 127, 255}, {255, 127, 0}, {0, 127, 255}};
    expectQuadrants(DumpedFrame(folder, "volume.tga"), volumeWanted, "volume slices");
}

}  // namespace
