// The animation file reader and the back end's LOADANIM and RENDERANIMFRAME.
#include "render_gl/animation_ogl.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/objects_ogl.h"
#include "script/expression.h"

namespace {

// Little-endian whatever the host order: bytes 01 02 00 00 give 0x201, that is 513.
uint32_t readU32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// memcpy reinterprets the 32 bits as a float without breaking the aliasing rules.
float readFloat(const unsigned char* at) {
    const uint32_t bits = readU32(at);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Twelve floats: the first three rows of an affine matrix in OpenGL element order without the
// last column, which is (0, 0, 0, 1).
Matrix4 readTransform(const unsigned char* at) {
    // Float k of the file, at byte 4k with k = 3 row + col, goes to m[4 row + col]: row 2, col 1
    // is float 7 into m[9]. Elements 3, 7 and 11 are not written here.
    Matrix4 matrix;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            matrix.m[4 * row + col] = readFloat(at + 4 * (3 * row + col));
    matrix.m[15] = 1.0f;
    return matrix;
}

// The whole file into one malloc block; false when it cannot be read or held.
bool readWholeFile(FILE* file, unsigned char** bytes, uint64_t* size) {
    // The block starts at 4096 bytes and doubles each time it fills; it may end larger than the
    // size reported.
    size_t capacity = 0;
    size_t used = 0;
    unsigned char* block = nullptr;
    for (;;) {
        if (used == capacity) {
            const size_t grown = capacity ? capacity * 2 : 4096;
            // Doubling that wraps past the largest size_t gives less than before, and the read
            // fails rather than shrinking the block.
            if (grown < capacity) {
                free(block);
                return false;
            }
            unsigned char* bigger = static_cast<unsigned char*>(realloc(block, grown));
            if (!bigger) {
                free(block);
                return false;
            }
            block = bigger;
            capacity = grown;
        }
        const size_t got = fread(block + used, 1, capacity - used, file);
        used += got;
        // The first fread that returns nothing ends the loop, whether at end of file or on an
        // error; ferror tells them apart below. An empty file gives a 4096-byte block of size 0.
        if (got == 0)
            break;
    }
    if (ferror(file)) {
        free(block);
        return false;
    }
    *bytes = block;
    *size = used;
    return true;
}

}  // namespace

// Checks run from the front of the file: object count, descriptors and counts, whole frames,
// names, placement indices. Each check relies only on what the ones before it proved. Every
// refusal frees bytes, and a success hands them to the animation.
CAnimationOGL* CAnimationOGL::FromBytes(unsigned char* bytes, uint64_t size, char* problem,
                                        size_t problemSize) {
    // Each refusal has said what is wrong into problem first.
    const auto refuse = [bytes](int) -> CAnimationOGL* {
        free(bytes);
        return nullptr;
    };
    if (size < 4)
        return refuse(snprintf(problem, problemSize,
                               "%" PRIu64 " bytes, too short for the object count", size));
    const uint32_t objects = readU32(bytes);
    // Below 2^32 * 128 + 12: no 64-bit overflow anywhere in these sums.
    const uint64_t descriptorsEnd = 4 + kDescriptorSize * objects;
    if (size < descriptorsEnd + 8)
        return refuse(snprintf(problem, problemSize,
                               "%" PRIu64 " bytes, too short for %" PRIu32
                               " object descriptors and the light and frame counts",
                               size, objects));
    const uint32_t lights = readU32(bytes + descriptorsEnd);
    const uint32_t frames = readU32(bytes + descriptorsEnd + 4);
    const uint64_t firstFrame = descriptorsEnd + 8;
    // At most 16 + 48 (2^32 - 1) + 56 (2^32 - 1), below 2^39.
    const uint64_t frameBytes = kCameraSize + kLightSize * lights + kPlacementSize * objects;
    // frames * frameBytes may pass 2^64: compare by division instead.
    if ((size - firstFrame) / frameBytes < frames)
        return refuse(snprintf(problem, problemSize,
                               "%" PRIu64 " bytes, too short for %" PRIu32 " frames of %" PRIu64
                               " bytes (%" PRIu32 " lights, %" PRIu32 " objects)",
                               size, frames, frameBytes, lights, objects));
    for (uint32_t object = 0; object < objects; ++object) {
        const unsigned char* descriptor = bytes + 4 + kDescriptorSize * object;
        // The search stays inside the descriptor, and a found zero makes ObjectName a terminated
        // string.
        if (!memchr(descriptor, 0, kDescriptorSize))
            return refuse(snprintf(problem, problemSize,
                                   "the name of object %" PRIu32
                                   " does not end within its %d bytes",
                                   object, int(kDescriptorSize)));
    }
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const unsigned char* placements =
            bytes + firstFrame + frameBytes * frame + kCameraSize + kLightSize * lights;
        // Every placement of every frame is checked, so ObjectPlacement's object index can go
        // straight to ObjectName; the flags are not checked.
        for (uint32_t placement = 0; placement < objects; ++placement) {
            const uint32_t index = readU32(placements + kPlacementSize * placement);
            if (index >= objects)
                return refuse(snprintf(problem, problemSize,
                                       "frame %" PRIu32 " places object %" PRIu32
                                       ", past the %" PRIu32 " objects",
                                       frame, index, objects));
        }
    }
    CAnimationOGL* animation = new CAnimationOGL();
    animation->bytes = bytes;
    animation->size = size;
    animation->objectCount = objects;
    animation->lightCount = lights;
    animation->frameCount = frames;
    animation->descriptorsOffset = 4;
    animation->firstFrameOffset = firstFrame;
    animation->frameSize = frameBytes;
    return animation;
}

// An open or read failure gives its own message without reaching FromBytes; readWholeFile has
// already freed a partial block. The file is closed before parsing.
CAnimationOGL* CAnimationOGL::FromFile(const char* fileName, char* problem, size_t problemSize) {
    FILE* file = openFile(fileName, "rb");
    if (!file) {
        snprintf(problem, problemSize, "cannot be opened");
        return nullptr;
    }
    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    const bool read = readWholeFile(file, &bytes, &size);
    fclose(file);
    if (!read) {
        snprintf(problem, problemSize, "cannot be read");
        return nullptr;
    }
    return FromBytes(bytes, size, problem, problemSize);
}

CAnimationOGL::~CAnimationOGL() {
    free(bytes);
}

const char* CAnimationOGL::ObjectName(uint32_t object) const {
    // The name points into the animation's block and lives as long as it does.
    return reinterpret_cast<const char*>(bytes + descriptorsOffset + kDescriptorSize * object);
}

// No bounds check: the frame must be below FrameCount.
const unsigned char* CAnimationOGL::frameStart(uint32_t frame) const {
    return bytes + firstFrameOffset + frameSize * frame;
}

CAnimationOGL::Camera CAnimationOGL::FrameCamera(uint32_t frame) const {
    const unsigned char* at = frameStart(frame);
    return {readFloat(at), readFloat(at + 4), readFloat(at + 8), readFloat(at + 12)};
}

Matrix4 CAnimationOGL::LightTransform(uint32_t frame, uint32_t light) const {
    return readTransform(frameStart(frame) + kCameraSize + kLightSize * light);
}

CAnimationOGL::Placement CAnimationOGL::ObjectPlacement(uint32_t frame, uint32_t placement) const {
    // The placements follow the camera and every light of the frame: index at +0, flags at +4,
    // then 48 bytes of transform, 56 in all.
    const unsigned char* at =
        frameStart(frame) + kCameraSize + kLightSize * lightCount + kPlacementSize * placement;
    return {readU32(at), readU32(at + 4), readTransform(at + 8)};
}

void CBackEndOGL::LoadAnim(CStatement* statement) {
    // A material block run by an object of the frame being played must not free the frame.
    if (animationDraws > 0) {
        DebugLog::print("LOADANIM: not while RENDERANIMFRAME draws\n");
        return;
    }
    // The old animation goes before the load, so a failed load leaves none.
    delete animation;
    animation = nullptr;
    const char* fileName = GetParamText(statement, 0);
    char problem[256];
    animation = CAnimationOGL::FromFile(fileName, problem, sizeof(problem));
    if (!animation)
        DebugLog::print("LOADANIM: %s: %s\n", fileName, problem);
}

void CBackEndOGL::RenderAnimFrame(CStatement* statement) {
    const int frame = GetParamInt(statement, 0);
    // No animation, or a frame outside 0 to FrameCount - 1, draws nothing.
    if (!animation || frame < 0 || uint32_t(frame) >= animation->FrameCount())
        return;
    const CAnimationOGL::Camera camera = animation->FrameCamera(uint32_t(frame));
    SetPerspective(camera.horizontalFov, camera.verticalFov, camera.nearDistance,
                   camera.farDistance);
    // Each light sits at the origin of its transform; its colours and switch stay the script's.
    static const GLfloat kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Past GL's lights the names are not lights: a file may hold more than the driver has.
    GLint maxLights = 8;
    gl.glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // A negative GL answer counts as 0 lights. Twelve lights in the file and 8 in GL place only
    // the first 8.
    const uint32_t lights = std::min(animation->LightCount(), uint32_t(std::max(maxLights, 0)));
    for (uint32_t light = 0; light < lights; ++light) {
        gl.glLoadMatrixf(animation->LightTransform(uint32_t(frame), light).m);
        // GL transforms GL_POSITION by the modelview in force at this call, so the loaded
        // transform moves the light's origin into place.
        gl.glLightfv(GL_LIGHT0 + light, GL_POSITION, kOrigin);
    }
    // The copy is GL's modelview, also when no placement follows (PUSHMATRIX saves the copy).
    if (lights > 0)
        RefreshModelview();
    // The modelview is refreshed for every placement, even when its object is not found and is
    // skipped.
    for (uint32_t i = 0; i < animation->ObjectCount(); ++i) {
        const CAnimationOGL::Placement placement = animation->ObjectPlacement(uint32_t(frame), i);
        gl.glLoadMatrixf(placement.transform.m);
        // The visibility test reads the placement.
        RefreshModelview();
        CObjectOGL* object = FindObject(animation->ObjectName(placement.objectIndex));
        if (!object)
            continue;
        // The counter brackets the draw, so a LOADANIM run from the object's material block is
        // refused while the frame's data is in use.
        ++animationDraws;
        // Flag bit 0 picks the back-to-front sorted draw.
        if (placement.flags & 1)
            object->RenderSorted(nullptr);
        else
            object->Render(nullptr);
        --animationDraws;
        // A material block of the object may have closed the window.
        if (!context)
            return;
    }
}
