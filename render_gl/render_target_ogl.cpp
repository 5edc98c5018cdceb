// The render targets of the OpenGL renderer, their release and the frame capture.
#include "render_gl/render_target_ogl.h"

#include "foundation/picture.h"
#include "foundation/string_helpers.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"

namespace {

// glGetError keeps one flag per error kind: a handful of reads empties it, and a bound keeps a
// driver that always answers an error from holding us here.
void clearGlErrors() {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

void CBackEndOGL::releaseRenderTargets() {
    for (int i = 1; i < renderTargetCount; ++i) {
        CRenderTargetOGL* target = renderTargets.data[i];
        if (!target)
            continue;
        if (target->pbufferContext) {
            gl.wglDeleteContext(target->pbufferContext);
            target->pbufferContext = nullptr;
        }
        if (target->pbufferDC) {
            gl.wglReleasePbufferDCARB(target->pbuffer, target->pbufferDC);
            target->pbufferDC = nullptr;
        }
        if (target->pbuffer) {
            gl.wglDestroyPbufferARB(target->pbuffer);
            target->pbuffer = nullptr;
        }
        delete target;
        renderTargets.data[i] = nullptr;
    }
    renderTargetCount = 1;
}

Picture* CBackEndOGL::CaptureImage() {
    const DrawBufferPair& pair = drawBuffers[0];
    if (pair.target < 0 || !context)
        return nullptr;
    int width = windowWidth;
    int height = windowHeight;
    if (pair.target > 0) {
        const CRenderTargetOGL* target =
            pair.target < renderTargetCount ? renderTargets.data[pair.target] : nullptr;
        // A target whose creation failed has nothing to read.
        if (!target || (!target->pbufferContext && !target->uberMemory))
            return nullptr;
        width = target->width;
        height = target->height;
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    Picture* picture = new Picture(width, height);
    if (!picture->pixels) {
        delete picture;
        return nullptr;
    }
    clearGlErrors();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(pair.buffer);
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, picture->pixels);
    if (gl.glGetError() != GL_NO_ERROR) {
        clearGlErrors();
        delete picture;
        return nullptr;
    }
    return picture;
}

int CBackEndOGL::FindRenderTarget(const char* name) const {
    if (!name || !*name)
        return 0;
    for (int i = 1; i < renderTargetCount; ++i) {
        const CRenderTargetOGL* target = renderTargets.data[i];
        if (target && equalsIgnoringCase(target->name, name))
            return i;
    }
    return -1;
}
