// Image dumps, the image checksum and the arcball.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "foundation/picture.h"
#include "script/parser.h"
#include "tests/runner/script_run.h"

namespace {

// A 2 x 1 capture whose pixel bytes are the text "12345678".
Picture* knownPicture() {
    Picture* picture = new Picture(2, 1);
    // Eight bytes fill the two pixels at four bytes each. The string's terminating zero is not
    // copied.
    memcpy(picture->pixels, "12345678", 8);
    return picture;
}

// Runs scripts whose renderer returns the known picture on capture, so dumps and checksums have
// fixed bytes to check against.
class ImagesTest : public ScriptRunTest {
protected:
    // The renderer exists only after load has built it, so the capture can be set no earlier. The
    // function pointer converts to the renderer's std::function field.
    void loadCapturing(const char* script) {
        load(script);
        renderer->capture = knownPicture;
    }
    // Reads a script variable from the parser that load kept.
    CVariable* variable(const char* name) { return parser->variable(name); }
};

TEST(PictureNameTest, AcceptsPlainTextPercentSignsAndOneIntegerConversion) {
    struct Case {
        const char* format;
        int number;
        const char* name;  // null: refused
    };
    // 255 characters is the longest name expected to be accepted and 256 the shortest refused;
    // both are checked after the table.
    const std::string longest(255, 'x');
    const std::string tooLong(256, 'x');
    // Each row gives a format, the number passed to it, and the expected name, or null for
    // refused. The flags -, +, space and 0 pass, as do a width and a precision. A # flag, any
    // conversion but d and i, length modifiers, * widths, positional arguments, a trailing % and
    // widths or precisions past the name limit are refused.
    const Case cases[] = {
        {"frame%03d.tga", 7, "frame007.tga"},
        {"frame%d.tga", 12, "frame12.tga"},
        {"plain.tga", 3, "plain.tga"},
        {"100%%-%i.tga", -5, "100%--5.tga"},
        {"%%d.tga", 5, "%d.tga"},
        {"%-4d|.tga", 3, "3   |.tga"},
        {"%+.4i.tga", 42, "+0042.tga"},
        {"% 05d.tga", 9, " 0009.tga"},
        {"%#x.tga", 1, nullptr},
        {"%s.tga", 1, nullptr},
        {"%d%d.tga", 1, nullptr},
        {"%x.tga", 1, nullptr},
        {"%n.tga", 1, nullptr},
        {"%ld.tga", 1, nullptr},
        {"%lld.tga", 1, nullptr},
        {"%*d.tga", 1, nullptr},
        {"%.*d.tga", 1, nullptr},
        {"%1$d.tga", 1, nullptr},
        {"%f.tga", 1, nullptr},
        {"%c.tga", 1, nullptr},
        {"%256d.tga", 1, nullptr},
        {"%.300d.tga", 1, nullptr},
        {"%99999999999d.tga", 1, nullptr},
        {"frame%", 1, nullptr},
        {"%", 1, nullptr},
        {"%252d.tga", 1, nullptr},  // 256 characters once the extension follows
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::string name;
        const bool accepted = formatPictureName(c.format, c.number, name);
        if (c.name) {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(name, c.name);
        } else {
            // The produced name is printed when a format that should be refused was accepted.
            EXPECT_FALSE(accepted) << "gave " << name;
        }
    }
    std::string name;
    EXPECT_TRUE(formatPictureName(longest.c_str(), 0, name));
    EXPECT_FALSE(formatPictureName(tooLong.c_str(), 0, name));
    // A width of 251 pads the 0 to 251 characters. That stays under the limit because no extension
    // follows.
    EXPECT_TRUE(formatPictureName("%251d", 0, name));
    EXPECT_EQ(name.size(), 251u);
}

TEST_F(ImagesTest, DumpImageIWritesTheFormattedFileAndRefusesBadFormats) {
    // 12.7 is expected to name frame12, so the number is cut to its integer part. The refused
    // format logs one line, and the script goes on to the next dump and the LOG.
    loadCapturing(R"(FUNCTION("main") {
  DUMPIMAGEI("frame%03d.tga", 7); DUMPIMAGEI("frame%d.tga", 12.7); DUMPIMAGEI("bad%s.tga", 1);
  DUMPIMAGE("plain.tga"); LOG("on");
})");
    interpreter->Run();
    EXPECT_TRUE(folder.exists("frame007.tga"));
    EXPECT_TRUE(folder.exists("frame12.tga"));
    EXPECT_FALSE(folder.exists("bad%s.tga"));
    EXPECT_TRUE(folder.exists("plain.tga"));
    EXPECT_EQ(readLog(), "cannot name a picture with the format bad%s.tga\non");
    // The capture unchanged behind the header.
    const std::string saved = folder.read("plain.tga");
    // A TGA file starts with an 18-byte header, and the eight pixel bytes follow it unchanged.
    ASSERT_EQ(saved.size(), 18u + 8u);
    EXPECT_EQ(saved.substr(18), "12345678");
    // Bytes 12 and 14 are the low bytes of the little-endian width and height in the TGA header: 2
    // and 1 for the known picture.
    EXPECT_EQ(saved[12], 2);
    EXPECT_EQ(saved[14], 1);
}

TEST_F(ImagesTest, DumpIntoAMissingFolderLogsAndTheScriptGoesOn) {
    // The folder does not exist, so the save fails. The log names the file and the folder it was
    // saved from, and the LOG after it still runs.
    loadCapturing(R"(FUNCTION("main") { DUMPIMAGE("missing/x.tga"); LOG("on"); })");
    interpreter->Run();
    EXPECT_EQ(readLog(), "error saving picture missing/x.tga from " + folder.path() + "\non");
}

// A renderer without a window has no frame: nothing is written and nothing said.
TEST_F(ImagesTest, NoCaptureWritesNoFileAndLeavesTheChecksumTarget) {
    // crc is set to 5 before the checksum so that any value written without a capture would show.
    load(R"(INT crc;
FUNCTION("main") { crc = 5; DUMPIMAGE("a.tga"); DUMPIMAGEI("b%d.tga", 1); IMAGECRC32(crc); })");
    interpreter->Run();
    EXPECT_FALSE(folder.exists("a.tga"));
    EXPECT_FALSE(folder.exists("b1.tga"));
    EXPECT_EQ(variable("crc")->GetInt(0), 5);
    EXPECT_EQ(readLog(), "");
}

// One with a window that gives no picture failed to capture what was drawn: that is said, so
// that no dump passes for written.
TEST_F(ImagesTest, NoCaptureFromARendererWithAWindowIsSaid) {
    load(R"(INT crc;
FUNCTION("main") { crc = 5; DUMPIMAGE("a.tga"); DUMPIMAGEI("b%d.tga", 1); IMAGECRC32(crc); })");
    // Any non-null pointer serves as the handle. The local lives until Run returns.
    int window = 0;
    renderer->windowHandle = &window;
    interpreter->Run();
    EXPECT_FALSE(folder.exists("a.tga"));
    EXPECT_FALSE(folder.exists("b1.tga"));
    EXPECT_EQ(variable("crc")->GetInt(0), 5);
    EXPECT_EQ(readLog(),
              "dumpimage: the frame could not be captured\n"
              "dumpimagei: the frame could not be captured\n"
              "imagecrc32: the frame could not be captured\n");
}

// A capture too large to hold comes back without pixels: nothing may be saved or checksummed
// as if it were the frame.
TEST_F(ImagesTest, ACaptureWithoutPixelsWritesNoFileAndIsSaid) {
    load(R"(INT crc;
FUNCTION("main") { crc = 5; DUMPIMAGE("a.tga"); DUMPIMAGEI("b%d.tga", 1); IMAGECRC32(crc); })");
    // Every capture returns a fresh 0 by 0 picture, which the expected log treats as no frame.
    renderer->capture = [] { return new Picture(0, 0); };
    interpreter->Run();
    EXPECT_FALSE(folder.exists("a.tga"));
    EXPECT_FALSE(folder.exists("b1.tga"));
    EXPECT_EQ(variable("crc")->GetInt(0), 5);
    EXPECT_EQ(readLog(),
              "dumpimage: the frame could not be captured\n"
              "dumpimagei: the frame could not be captured\n"
              "imagecrc32: the frame could not be captured\n");
}

TEST_F(ImagesTest, ImageCrc32StoresTheChecksumsBitsByTheVariablesType) {
    loadCapturing(R"(INT i; FLOAT f; STRING s; INT a[2];
FUNCTION("main") { IMAGECRC32(i); IMAGECRC32(f); IMAGECRC32(s); IMAGECRC32(a[1]); })");
    interpreter->Run();
    // CRC-32 of "12345678" is 9AE0DAAF, whose top bit makes the int negative.
    EXPECT_EQ(variable("i")->GetInt(0), -1696539985);
    // A FLOAT receives the same signed value, not the unsigned checksum.
    EXPECT_EQ(variable("f")->GetFloat(0), -1696539985.0);
    // A STRING receives the signed value as decimal text.
    EXPECT_STREQ(variable("s")->GetText(0), "-1696539985");
    EXPECT_EQ(variable("a")->GetInt(1), -1696539985);
}

// Each test drives the arcball through the interpreter's mouse calls and then runs a script that
// copies the rotation into four FLOATs.
class ArcballTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        load(R"(FLOAT x; FLOAT y; FLOAT z; FLOAT angle;
FUNCTION("main") { GETARCBALLROTATION(x, y, z, angle); })");
        // The angle checks rely on this size: 640 + 480 gives the 1120 in their formulas.
        renderer->width = 640;
        renderer->height = 480;
    }
    // The rotation as the script reads it: axis x, y, z and the angle in degrees.
    std::vector<double> read() {
        // Each call runs main again, which copies the rotation so far into the variables.
        interpreter->Run();
        return {parser->variable("x")->GetFloat(0), parser->variable("y")->GetFloat(0),
                parser->variable("z")->GetFloat(0), parser->variable("angle")->GetFloat(0)};
    }
};

TEST_F(ArcballTest, BeforeAnyDragTheRotationIsNone) {
    // All four values are exactly zero, axis included.
    EXPECT_EQ(read(), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(ArcballTest, HorizontalDragTurnsAboutYAndVerticalAboutX) {
    // A drag of 100 pixels to the right, split over a drag and the end, is expected to give 300 /
    // 1120 radians. That is three times the pixels over 1120, turned into degrees by the factor
    // 180 / pi.
    interpreter->ArcballBegin(100, 100);
    interpreter->ArcballDrag(150, 100);
    interpreter->ArcballEnd(200, 100);
    std::vector<double> rotation = read();
    EXPECT_NEAR(rotation[0], 0.0, 1e-5);
    EXPECT_NEAR(rotation[1], 1.0, 1e-5);
    EXPECT_NEAR(rotation[2], 0.0, 1e-5);
    EXPECT_NEAR(rotation[3], 300.0 / 1120.0 * 57.29577951308232, 1e-3);  // about 15.35 degrees

    // TearDown and SetUp give a fresh interpreter and renderer, so the second drag starts from no
    // rotation instead of adding to the first.
    ArcballTest::TearDown();
    ArcballTest::SetUp();
    interpreter->ArcballBegin(10, 10);
    // 1120 / 3 is 373 in integer division, so the drag is 373 pixels down. The expected angle is
    // 373 * 3 / 1120 radians, just under one radian.
    interpreter->ArcballEnd(10, 10 + 1120 / 3);
    rotation = read();
    EXPECT_NEAR(rotation[0], 1.0, 1e-5);
    EXPECT_NEAR(rotation[1], 0.0, 1e-5);
    EXPECT_NEAR(rotation[3], 373.0 * 3.0 / 1120.0 * 57.29577951308232, 1e-3);
}

TEST_F(ArcballTest, ClicksAndMovesWithoutTheButtonChangeNothing) {
    // A drag and an end before any begin are ignored. A begin and end at the same point turn by
    // nothing, and the drag after that end is ignored too.
    interpreter->ArcballDrag(300, 300);
    interpreter->ArcballEnd(400, 400);
    interpreter->ArcballBegin(50, 50);
    interpreter->ArcballEnd(50, 50);
    interpreter->ArcballDrag(500, 10);
    EXPECT_EQ(read(), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(ArcballTest, AWindowOfNoSizeMakesNoStep) {
    // With width and height both 0, the drag is expected to make no step, so the rotation stays
    // none.
    renderer->width = 0;
    renderer->height = 0;
    interpreter->ArcballBegin(0, 0);
    interpreter->ArcballDrag(100, 40);
    interpreter->ArcballEnd(200, 80);
    EXPECT_EQ(read(), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(ArcballTest, TenThousandRandomDragsStayAUnitRotation) {
    // A fixed seed makes the 10000 drags the same on every run. Coordinates up to 65535 lie far
    // outside the 640 by 480 window.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(0, 65535);
    interpreter->ArcballBegin(coordinate(random), coordinate(random));
    for (int i = 0; i < 10000; ++i)
        interpreter->ArcballDrag(coordinate(random), coordinate(random));
    interpreter->ArcballEnd(coordinate(random), coordinate(random));
    const Quaternion& q = interpreter->ArcballRotation();
    // The norm is summed in double so that float rounding in the check itself does not hide drift
    // of the quaternion away from unit length.
    const double norm =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    EXPECT_NEAR(norm, 1.0, 1e-5);
    for (double value : read()) EXPECT_TRUE(std::isfinite(value)) << value;
}

}  // namespace
