// One off-screen render target of the OpenGL renderer: a WGL pbuffer with a context of its own,
// or an uber-buffer memory object attached to a draw buffer of the window's context. Entry 0 of
// the renderer's list stands for the window and has no record.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"

struct CRenderTargetOGL {
    char name[256] = {};
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t auxBuffers = 1;  // the AUXBUFFERS count plus one: 1 means none
    int32_t textureFlag = 0;
    int32_t pixelFormat = 0;
    HDC pbufferDC = nullptr;
    HGLRC pbufferContext = nullptr;
    HPBUFFERARB pbuffer = nullptr;
    GLuint uberMemory = 0;
};
