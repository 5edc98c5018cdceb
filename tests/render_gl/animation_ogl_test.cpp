// The animation file reader on files built here: a valid one read back value by value, and
// broken ones (cut at each section, counts whose sizes pass 32 bits, an object index past the
// objects, an unterminated name), each refused with what is wrong and without a read outside
// the bytes (the native build runs under ASan, and each file sits in a block of its exact size).
// Then LOADANIM and RENDERANIMFRAME through fake GL slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/animation_ogl.h"
#include "render_gl/back_end_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/render_gl/ogl_call_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes an animation file of little-endian 32-bit values.
class AnimationFileBuilder {
public:
    // Writes the least significant byte first, so 0x01020304 goes out as 04 03 02 01; each call
    // appends exactly four bytes, the same order patched() uses.
    AnimationFileBuilder& u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    AnimationFileBuilder& f32(float value) {
        uint32_t bits;
        // Copies the float's bit pattern, not its value, into the integer, so the file holds the
        // float's own bits and 1.5f is not stored as 1.
        memcpy(&bits, &value, sizeof(bits));
        return u32(bits);
    }
    AnimationFileBuilder& name(const char* text) {
        // A fixed 128-byte field of zeros: the zeros after a short text end the name. The
        // unterminated-name case fills a whole field afterwards rather than passing a long text
        // here.
        std::vector<unsigned char> descriptor(128, 0);
        memcpy(descriptor.data(), text, strlen(text));
        bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
        return *this;
    }
    // Twelve floats from base on: base, base + 1, ...
    AnimationFileBuilder& transform(float base) {
        // Writes 48 bytes; expectTransform() checks them against the same base.
        for (int i = 0; i < 12; ++i) f32(base + float(i));
        return *this;
    }

    std::vector<unsigned char> bytes;
};

// 2 frames, 1 light, 3 objects; frame f's values start at 100 f.
std::vector<unsigned char> validFile() {
    // Layout: object count, three 128-byte names (ending at 388), light count, frame count (header
    // 396 bytes), then each frame as a camera of four floats (16 bytes), one light transform (48)
    // and three placements of index, flags and transform (56 each), 232 bytes a frame.
    AnimationFileBuilder file;
    file.u32(3).name("first").name("second").name("third");
    file.u32(1).u32(2);
    for (uint32_t frame = 0; frame < 2; ++frame) {
        const float base = 100.0f * float(frame);
        // Camera order is horizontal FOV, vertical FOV, near, far; frame 1 gives 160, 145, 101,
        // 150.
        file.f32(base + 60).f32(base + 45).f32(base + 1).f32(base + 50);
        file.transform(base + 10);
        for (uint32_t placement = 0; placement < 3; ++placement)
            file.u32(2 - placement)
                .u32(placement == 1 ? 1 : 0)
                .transform(base + 20 * float(placement + 1));
    }
    return file.bytes;
}

// The bytes in a malloc block of exactly their size, as the reader takes them.
CAnimationOGL* load(const std::vector<unsigned char>& file, std::string* problem) {
    // An empty file still gets a one-byte block, so a real allocation is passed while the size
    // passed stays 0.
    unsigned char* block = static_cast<unsigned char*>(malloc(file.empty() ? 1 : file.size()));
    if (!file.empty())
        memcpy(block, file.data(), file.size());
    // Zeroed so that `problem` comes back empty when the reader writes no message, as on success.
    char text[256] = {};
    CAnimationOGL* animation = CAnimationOGL::FromBytes(block, file.size(), text, sizeof(text));
    *problem = text;
    return animation;
}

void expectTransform(const Matrix4& matrix, float base) {
    // The twelve floats fill the first three elements of each group of four in order, and the
    // fourth elements must hold 0, 0, 0, 1. For base 10, m[12] is 19 and m[14] is 21.
    const int elements[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(matrix.m[elements[i]], base + float(i)) << "element " << elements[i];
    EXPECT_EQ(matrix.m[3], 0.0f);
    EXPECT_EQ(matrix.m[7], 0.0f);
    EXPECT_EQ(matrix.m[11], 0.0f);
    EXPECT_EQ(matrix.m[15], 1.0f);
}

TEST(AnimationFile, ValidFileReadsEveryCountCameraLightAndPlacement) {
    const std::vector<unsigned char> file = validFile();
    // 4 + 3 * 128 + 8 + 2 * (16 + 48 + 3 * 56)
    ASSERT_EQ(file.size(), 860u);
    std::string problem;
    CAnimationOGL* animation = load(file, &problem);
    ASSERT_NE(animation, nullptr) << problem;
    EXPECT_EQ(animation->ObjectCount(), 3u);
    EXPECT_EQ(animation->LightCount(), 1u);
    EXPECT_EQ(animation->FrameCount(), 2u);
    // 16 camera + 48 × 1 light + 56 × 3 placements.
    EXPECT_EQ(animation->FrameSize(), 232u);
    EXPECT_STREQ(animation->ObjectName(0), "first");
    EXPECT_STREQ(animation->ObjectName(2), "third");
    const CAnimationOGL::Camera camera = animation->FrameCamera(1);
    EXPECT_EQ(camera.horizontalFov, 160.0f);
    EXPECT_EQ(camera.verticalFov, 145.0f);
    EXPECT_EQ(camera.nearDistance, 101.0f);
    EXPECT_EQ(camera.farDistance, 150.0f);
    // Frame f's light transform starts at 100 f + 10.
    expectTransform(animation->LightTransform(0, 0), 10.0f);
    expectTransform(animation->LightTransform(1, 0), 110.0f);
    const CAnimationOGL::Placement placement = animation->ObjectPlacement(1, 1);
    EXPECT_EQ(placement.objectIndex, 1u);
    EXPECT_EQ(placement.flags, 1u);
    // Frame 1, placement 1: 100 + 20 × 2.
    expectTransform(placement.transform, 140.0f);
    EXPECT_EQ(animation->ObjectPlacement(1, 2).objectIndex, 0u);
    // Frame 0's third placement names object 0, and its transform starts at 20 × 3.
    expectTransform(animation->ObjectPlacement(0, 2).transform, 60.0f);
    delete animation;
}

TEST(AnimationFile, OneObjectNoLightTwoFramesIs284Bytes) {
    AnimationFileBuilder file;
    file.u32(1).name("o").u32(0).u32(2);
    for (int frame = 0; frame < 2; ++frame)
        file.f32(60).f32(45).f32(1).f32(10).u32(0).u32(0).transform(0);
    // 4 + 128 + 8 + 2 × 72, where a frame with no lights is 16 + 56.
    ASSERT_EQ(file.bytes.size(), 284u);
    std::string problem;
    CAnimationOGL* animation = load(file.bytes, &problem);
    ASSERT_NE(animation, nullptr) << problem;
    EXPECT_EQ(animation->FrameSize(), 72u);
    delete animation;
}

struct BrokenFile {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* problem;
};

std::vector<unsigned char> cut(size_t length) {
    std::vector<unsigned char> file = validFile();
    // Keeps the first `length` bytes of the valid file, so each case ends inside the section
    // named.
    file.resize(length);
    return file;
}

std::vector<unsigned char> patched(size_t offset, uint32_t value) {
    std::vector<unsigned char> file = validFile();
    // Overwrites one 32-bit field in the same byte order as AnimationFileBuilder::u32().
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    return file;
}

std::vector<BrokenFile> brokenFiles() {
    // Offsets in the valid file: object count 0, descriptors 4, light count 388, frame count
    // 392, frame 0 at 396 (camera, light at 412, placements at 460), frame 1 at 628.
    std::vector<unsigned char> unterminated = validFile();
    // Object 1's descriptor spans bytes 132 to 259. Filling it with 'x' leaves it with no zero,
    // while objects 0 and 2 keep theirs.
    memset(unterminated.data() + 4 + 128, 'x', 128);
    // Offset 460 is frame 0's first object index. 628 + 64 + 56 skips frame 1's camera and light
    // and its first placement, landing on the second placement's index. The three header cuts are
    // all reported against 3 objects, because the object count is still readable.
    return {
        {"empty", cut(0), "0 bytes, too short for the object count"},
        {"cut in the object count", cut(3), "3 bytes, too short for the object count"},
        {"cut in the descriptors", cut(200),
         "200 bytes, too short for 3 object descriptors and the light and frame counts"},
        {"cut before the light count", cut(388),
         "388 bytes, too short for 3 object descriptors and the light and frame counts"},
        {"cut in the frame count", cut(394),
         "394 bytes, too short for 3 object descriptors and the light and frame counts"},
        {"cut in the first camera", cut(400),
         "400 bytes, too short for 2 frames of 232 bytes (1 lights, 3 objects)"},
        {"cut in the lights", cut(430),
         "430 bytes, too short for 2 frames of 232 bytes (1 lights, 3 objects)"},
        {"cut in the placements", cut(600),
         "600 bytes, too short for 2 frames of 232 bytes (1 lights, 3 objects)"},
        {"cut in the last placement", cut(859),
         "859 bytes, too short for 2 frames of 232 bytes (1 lights, 3 objects)"},
        // 2^32 - 1 objects: their descriptors alone pass 2^32 bytes.
        {"object count past 32 bits of size", patched(0, 0xFFFFFFFFu),
         "860 bytes, too short for 4294967295 object descriptors and the light and frame counts"},
        // The frame size 16 + 48 * 0x05555556 + 168 is 216 in 32 bits: two such frames would fit.
        {"light count whose frame size wraps 32 bits", patched(388, 0x05555556u),
         "860 bytes, too short for 2 frames of 4294967512 bytes (89478486 lights, 3 objects)"},
        // 232 * 0x20000002 is 464 (two frames) in 32 bits.
        {"frame count whose total wraps 32 bits", patched(392, 0x20000002u),
         "860 bytes, too short for 536870914 frames of 232 bytes (1 lights, 3 objects)"},
        {"frame count at the top", patched(392, 0xFFFFFFFFu),
         "860 bytes, too short for 4294967295 frames of 232 bytes (1 lights, 3 objects)"},
        {"object index past the objects", patched(628 + 64 + 56, 3),
         "frame 1 places object 3, past the 3 objects"},
        {"object index at the top", patched(460, 0xFFFFFFFFu),
         "frame 0 places object 4294967295, past the 3 objects"},
        {"unterminated name", unterminated,
         "the name of object 1 does not end within its 128 bytes"},
    };
}

TEST(AnimationFile, BrokenFilesAreRefusedWithWhatIsWrong) {
    for (const BrokenFile& file : brokenFiles()) {
        std::string problem;
        // Each case must give both a null animation and the exact message. The delete frees an
        // animation only if one was wrongly accepted.
        CAnimationOGL* animation = load(file.bytes, &problem);
        EXPECT_EQ(animation, nullptr) << file.what;
        EXPECT_EQ(problem, file.problem) << file.what;
        delete animation;
    }
}

TEST(AnimationFile, NoObjectsNoLightsNoFramesIsAnEmptyAnimation) {
    AnimationFileBuilder file;
    // Three zero counts, 12 bytes. The frame size 16 is the camera alone.
    file.u32(0).u32(0).u32(0);
    std::string problem;
    CAnimationOGL* animation = load(file.bytes, &problem);
    ASSERT_NE(animation, nullptr) << problem;
    EXPECT_EQ(animation->FrameCount(), 0u);
    EXPECT_EQ(animation->FrameSize(), 16u);
    delete animation;
}

TEST(AnimationFile, FromFileReadsTheWholeFileAndNamesAMissingOne) {
    TempFolder folder;
    const std::vector<unsigned char> bytes = validFile();
    folder.write("walk.anim", std::string(bytes.begin(), bytes.end()));
    const std::string path = folder.file("walk.anim");
    char problem[256] = {};
    CAnimationOGL* animation = CAnimationOGL::FromFile(path.c_str(), problem, sizeof(problem));
    ASSERT_NE(animation, nullptr) << problem;
    EXPECT_EQ(animation->FrameCount(), 2u);
    delete animation;
    EXPECT_EQ(CAnimationOGL::FromFile(folder.file("none.anim").c_str(), problem, sizeof(problem)),
              nullptr);
    // The message for a missing file does not carry the path; LOADANIM prefixes the file name, as
    // the log test below shows.
    EXPECT_STREQ(problem, "cannot be opened");
}

}  // namespace

namespace {

// RENDERANIMFRAME through fake GL slots: what each call's matrix translates by (element 12),
// the light positions and the projection's near and far.
std::vector<std::string> g_calls;

void APIENTRY fakeLoadMatrixf(const GLfloat* m) {
    // m[12] is base + 9 of a transform from validFile(), so 119 is frame 1's light (base 110) and
    // 129, 149, 169 are its placements (bases 120, 140, 160).
    g_calls.push_back("LoadMatrix " + std::to_string(int(m[12])));
}
void APIENTRY fakeLightfv(GLenum light, GLenum name, const GLfloat* value) {
    g_calls.push_back("Light " + std::to_string(light - GL_LIGHT0) + " " +
                      (name == GL_POSITION ? "position " : "other ") +
                      std::to_string(int(value[3])));
}
void APIENTRY fakeGetFloatv(GLenum name, GLfloat* value) {
    if (name == GL_MODELVIEW_MATRIX)
        g_calls.push_back("GetModelview");
    // Answers zeros for every query, so the renderer never reads an uninitialised matrix.
    for (int i = 0; i < 16; ++i) value[i] = 0;
}
void APIENTRY fakeGetIntegerv(GLenum name, GLint* value) {
    *value = name == GL_MAX_LIGHTS ? 8 : 0;
}
void APIENTRY fakeFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble zNear, GLdouble zFar) {
    g_calls.push_back("Frustum " + std::to_string(int(zNear)) + " " + std::to_string(int(zFar)));
}

class RenderAnimFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes any log left open, then opens anim.log, which log() reads back from the test's
        // folder.
        DebugLog::close();
        DebugLog::open("anim.log");
        dglResetAll();
        g_calls.clear();
        const std::vector<unsigned char> bytes = validFile();
        folder.write("walk.anim", std::string(bytes.begin(), bytes.end()));
        // 500 bytes stop inside frame 0's placements (frame 0 ends at 628), so LOADANIM must
        // refuse this file with the size message.
        folder.write("short.anim", std::string(bytes.begin(), bytes.begin() + 500));
    }
    void TearDown() override {
        interpreter.reset();
        delete parser;
        dglResetAll();
        DebugLog::close();
    }
    void run(const std::string& body) {
        const std::string script = "FUNCTION(\"main\") { " + body + " }";
        // A failed ASSERT here returns only from run(); the test body goes on to its checks.
        ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0) << script;
        interpreter = std::make_unique<CInterpreter>(parser);
        // Not deleted here: it is handed to the interpreter, which TearDown resets.
        backEnd = new CBackEndOGL(&windows);
        // Bound after the back end is made and before Run(), so every GL call the script makes
        // reaches these fakes.
        gl.glLoadMatrixf = fakeLoadMatrixf;
        gl.glLightfv = fakeLightfv;
        gl.glGetFloatv = fakeGetFloatv;
        gl.glFrustum = fakeFrustum;
        gl.glGetIntegerv = fakeGetIntegerv;
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
    }
    std::string log() {
        // Closing flushes the log before it is read. Carriage returns are dropped, so lines
        // compare with plain "\n".
        DebugLog::close();
        std::string text = folder.read("anim.log");
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    RecordingWindowSystem windows;
    TempFolder folder;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
};

TEST_F(RenderAnimFrameTest, FrameSetsItsCameraThenEachLightThenEachPlacement) {
    // The script defines none of the file's objects: each placement is loaded and skipped. The
    // window's context first takes the projection and the modelview (identities).
    run("WINDOW(64, 64); LOADANIM(\"walk.anim\"); RENDERANIMFRAME(1); RENDERANIMFRAME(2);"
        " RENDERANIMFRAME(-1);");
    // Two identities come from the window's context. Frame 1's projection uses near 101 and far
    // 150, then the light, then each placement after a modelview read. RENDERANIMFRAME(2) and (-1)
    // fall outside frames 0 and 1 and add no calls and no log line.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
                           "LoadMatrix 0", "LoadMatrix 0", "Frustum 101 150", "LoadMatrix 119",
                           "Light 0 position 1", "GetModelview", "LoadMatrix 129", "GetModelview",
                           "LoadMatrix 149", "GetModelview", "LoadMatrix 169", "GetModelview"}));
    // Only one frame was drawn, yet the back end records a set projection.
    EXPECT_EQ(backEnd->frustumValid, 1);
    EXPECT_EQ(log(), "");
}

TEST_F(RenderAnimFrameTest, ABrokenOrMissingFileLeavesNoAnimationAndSaysWhy) {
    // walk.anim loads first, yet the animation is null at the end. The two later LOADANIM calls
    // each log their reason, and neither RENDERANIMFRAME reaches GL.
    run("LOADANIM(\"walk.anim\"); LOADANIM(\"none.anim\"); RENDERANIMFRAME(0);"
        "LOADANIM(\"short.anim\"); RENDERANIMFRAME(0);");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(backEnd->animation, nullptr);
    EXPECT_EQ(log(),
              "LOADANIM: none.anim: cannot be opened\n"
              "LOADANIM: short.anim: 500 bytes, too short for 2 frames of 232 bytes (1 lights, 3 "
              "objects)\n");
}

}  // namespace
