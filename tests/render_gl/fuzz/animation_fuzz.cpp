// Fuzz target of the animation file reader: the bytes are a whole file, in a block of exactly
// their size; what the reader accepts is read back in full, every frame, light and placement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render_gl/animation_ogl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* bytes = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (size)
        memcpy(bytes, data, size);
    char problem[256];
    CAnimationOGL* animation = CAnimationOGL::FromBytes(bytes, size, problem, sizeof(problem));
    if (!animation)
        return 0;
    volatile float sink = 0;
    for (uint32_t frame = 0; frame < animation->FrameCount(); ++frame) {
        sink = sink + animation->FrameCamera(frame).farDistance;
        for (uint32_t light = 0; light < animation->LightCount(); ++light)
            sink = sink + animation->LightTransform(frame, light).m[12];
        for (uint32_t i = 0; i < animation->ObjectCount(); ++i) {
            const CAnimationOGL::Placement placement = animation->ObjectPlacement(frame, i);
            sink = sink + float(strlen(animation->ObjectName(placement.objectIndex)));
        }
    }
    delete animation;
    return 0;
}
