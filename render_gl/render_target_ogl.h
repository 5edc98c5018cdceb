// One off-screen render target of the OpenGL renderer: a WGL pbuffer with a context of its own,
// or an uber-buffer memory object attached to a draw buffer of the window's context. Entry 0 of
// the renderer's list stands for the window and has no record; there is one record a name
// (CREATERENDERTARGET of a name that exists keeps it, or makes it again in place).
// render_target_ogl.cpp holds the back end's CREATERENDERTARGET, DRAWBUFFER(S), capture and pixel
// commands.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"
#include "render_gl/back_end_ogl.h"

class CStatement;

struct CRenderTargetOGL {
    char name[256] = {};
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t auxBuffers = 1;  // the AUXBUFFERS count plus one: 1 means none
    int32_t textureFlag = 0;
    // The rest of the request: MIPMAPS, float components (128 bits, FLOAT, INT) and UBERBUFFER.
    bool mipmaps = false;
    bool floatComponents = false;
    bool uberBuffer = false;
    int32_t pixelFormat = 0;
    HDC pbufferDC = nullptr;
    HGLRC pbufferContext = nullptr;
    HPBUFFERARB pbuffer = nullptr;
    GLuint uberMemory = 0;
    // A failed binding as a texture is said once, not every frame.
    bool textureBindFailureLogged = false;
};

namespace render_target_ogl {

// Script buffer constant to GL colour buffer: FRONT to GL_FRONT_LEFT, BUFFER0 to BUFFER3 to
// GL_AUX0 to GL_AUX3, BACK and everything else to GL_BACK_LEFT.
GLenum colourBuffer(int constant);

// Reads the pairs of a DRAWBUFFER or DRAWBUFFERS statement, at most four, each a render-target
// index (0 the window, -1 a name no target has, which draws into the window) and a GL colour
// buffer: a text parameter names a render target of backEnd and the parameter after it (always
// consumed) is its buffer, except that an uber-buffer target draws into GL_AUX0 + its pair's
// index; an int parameter is a buffer of the window; a float is skipped. Returns how many pairs
// were filled; the rest are (-1, GL_BACK_LEFT).
int readDrawBufferPairs(CStatement* statement, const CBackEndOGL& backEnd,
                        CBackEndOGL::DrawBufferPair pairs[CBackEndOGL::kDrawBufferPairs]);

}  // namespace render_target_ogl
