// The animation of the OpenGL renderer: the binary file LOADANIM reads (a camera, light
// placements and object placements for each of a sequence of frames) and the back end's two
// animation commands (animation_ogl.cpp).
//
// The file, little-endian, 32-bit values, no header:
//   object count A; A descriptors of 128 bytes (a zero-terminated name first);
//   light count B; frame count F;
//   F frames of 16 + 48 B + 56 A bytes: the camera (horizontal and vertical field of view in
//   degrees, near, far), B light transforms of 12 floats, A placements (object index, flags,
//   12 floats of a transform).
// The files come from outside the system, so the reader trusts nothing in them: every count and
// place is checked against the file's size in 64-bit arithmetic, every name must end within its
// descriptor and every placement must name one of the objects, before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/vector_math.h"

class CAnimationOGL {
public:
    static constexpr uint64_t kDescriptorSize = 128;
    static constexpr uint64_t kCameraSize = 16;
    static constexpr uint64_t kLightSize = 48;
    static constexpr uint64_t kPlacementSize = 56;

    struct Camera {
        float horizontalFov;
        float verticalFov;
        float nearDistance;
        float farDistance;
    };
    struct Placement {
        uint32_t objectIndex;
        uint32_t flags;  // bit 0: drawn with the back-to-front sort
        Matrix4 transform;
    };

    // Takes the file's bytes (a malloc block it frees). Null when they do not make an animation;
    // problem (at least 160 bytes) then says what is wrong.
    static CAnimationOGL* FromBytes(unsigned char* bytes, uint64_t size, char* problem,
                                    size_t problemSize);
    // Reads the whole file. Null when it cannot be opened or read or is not an animation;
    // problem says why.
    static CAnimationOGL* FromFile(const char* fileName, char* problem, size_t problemSize);

    ~CAnimationOGL();
    CAnimationOGL(const CAnimationOGL&) = delete;
    CAnimationOGL& operator=(const CAnimationOGL&) = delete;

    uint32_t ObjectCount() const { return objectCount; }
    uint32_t LightCount() const { return lightCount; }
    uint32_t FrameCount() const { return frameCount; }
    uint64_t FrameSize() const { return frameSize; }

    // The accessors take indices below their counts (the caller checks the frame; the rest are
    // its loops). A placement's object index is below the object count: the load checked it.
    const char* ObjectName(uint32_t object) const;
    Camera FrameCamera(uint32_t frame) const;
    Matrix4 LightTransform(uint32_t frame, uint32_t light) const;
    Placement ObjectPlacement(uint32_t frame, uint32_t placement) const;

private:
    CAnimationOGL() = default;

    const unsigned char* frameStart(uint32_t frame) const;

    unsigned char* bytes = nullptr;
    uint64_t size = 0;
    uint32_t objectCount = 0;
    uint32_t lightCount = 0;
    uint32_t frameCount = 0;
    uint64_t descriptorsOffset = 0;
    uint64_t firstFrameOffset = 0;
    uint64_t frameSize = 0;
};
