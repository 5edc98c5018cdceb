// The back end's render targets (CREATERENDERTARGET, DRAWBUFFER and DRAWBUFFERS with their
// context switches, the binding of a target as a texture, their release), the frame capture and
// the fixed pixel commands (READPIXELSTEST, DRAWIMAGE, COPYPIXELS, CUSTOM).
#include "render_gl/render_target_ogl.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "foundation/string_helpers.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"
#include "targets/statement_params.h"
#include "render_gl/context_state_ogl.h"
#include "render_gl/objects_ogl.h"
#include "render_gl/textures_ogl.h"

namespace {

// Constants of the driver's own extensions, which no platform header names.
constexpr int kWglTypeRgbaFloatZex = 0x21A0;
constexpr GLenum kRgbFloat16Zex = 0x881B;
constexpr GLenum kRgbaFloat16Zex = 0x881A;
constexpr GLenum kRgbFloat32Zex = 0x8815;
constexpr GLenum kRgbaFloat32Zex = 0x8814;
constexpr GLint kUberPropertyColourBuffer = 0x10000;
constexpr GLint kUberPropertyMinFilter = 0xA0000;
constexpr GLint kUberPropertyMagFilter = 0xB0000;

constexpr int kMaxPixelFormats = 256;

void dropGlErrors() {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A zero-terminated list of (attribute, value) pairs.
class AttributeList {
public:
    void add(int attribute, int value) {
        if (count + 2 < kCapacity) {
            values[count++] = attribute;
            values[count++] = value;
            values[count] = 0;
        }
    }
    const int* data() const { return values; }

private:
    static constexpr int kCapacity = 40;
    int values[kCapacity] = {};
    int count = 0;
};

GLenum uberInternalFormat(int colourBits, bool floatComponents) {
    switch (colourBits) {
        case 15:
        case 16:
            return GL_RGB5;
        case 24:
            return GL_RGB8;
        case 32:
            return GL_RGBA8;
        case 48:
            return floatComponents ? kRgbFloat16Zex : GL_RGB16;
        case 64:
            return floatComponents ? kRgbaFloat16Zex : GL_RGBA16;
        case 96:
            return kRgbFloat32Zex;
        case 128:
            return kRgbaFloat32Zex;
        default:
            return GL_RGBA8;
    }
}

// Turns a picture's rows end for end, in place.
void reverseRows(Picture& picture) {
    const size_t rowBytes = size_t(picture.width) * 4;
    unsigned char* top = picture.pixels;
    unsigned char* bottom = picture.pixels + rowBytes * size_t(picture.height - 1);
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
}

const char* commandName(const CStatement* statement) {
    return statement && statement->id == CMD_DRAWBUFFERS ? "DRAWBUFFERS" : "DRAWBUFFER";
}

}  // namespace

namespace render_target_ogl {

GLenum colourBuffer(int constant) {
    switch (constant) {
        case CONST_FRONT:
            return GL_FRONT_LEFT;
        case CONST_BUFFER0:
        case CONST_BUFFER1:
        case CONST_BUFFER2:
        case CONST_BUFFER3:
            return GL_AUX0 + GLenum(constant - CONST_BUFFER0);
        default:
            return GL_BACK_LEFT;
    }
}

int readDrawBufferPairs(CStatement* statement, const CBackEndOGL& backEnd,
                        CBackEndOGL::DrawBufferPair pairs[CBackEndOGL::kDrawBufferPairs]) {
    for (int i = 0; i < CBackEndOGL::kDrawBufferPairs; ++i) pairs[i] = {-1, GL_BACK_LEFT};
    const int count = paramCountOf(statement);
    int filled = 0;
    for (int index = 0; index < count && filled < CBackEndOGL::kDrawBufferPairs; ++index) {
        CParam* parameter = GetParam(statement, index);
        if (!parameter)
            continue;
        Evaluate(parameter);
        const int type = parameter->EffectiveType();
        if (type == kParamText) {
            const int target = backEnd.FindRenderTarget(parameter->AsText());
            const CRenderTargetOGL* record = backEnd.RenderTarget(target);
            ++index;  // the buffer that follows is consumed whatever the target
            GLenum buffer;
            if (record && record->uberMemory)
                buffer = GL_AUX0 + GLenum(filled);
            else
                buffer = colourBuffer(GetParamInt(statement, index));
            pairs[filled++] = {target, buffer};
        } else if (type == kParamInt) {
            pairs[filled++] = {0, colourBuffer(parameter->AsInt())};
        }
    }
    return filled;
}

}  // namespace render_target_ogl

using render_target_ogl::colourBuffer;

namespace {

// Lets the pbuffer, its device context and its context go; the record stays.
void releasePbuffer(CRenderTargetOGL& target) {
    if (target.pbufferContext) {
        gl.wglDeleteContext(target.pbufferContext);
        target.pbufferContext = nullptr;
    }
    if (target.pbufferDC) {
        gl.wglReleasePbufferDCARB(target.pbuffer, target.pbufferDC);
        target.pbufferDC = nullptr;
    }
    if (target.pbuffer) {
        gl.wglDestroyPbufferARB(target.pbuffer);
        target.pbuffer = nullptr;
    }
}

// CREATERENDERTARGET(name, width, height, colour bits, depth bits, stencil bits, options...)
// into a record without handles.
void readRenderTargetRequest(CStatement* statement, CRenderTargetOGL& target) {
    strncpy(target.name, GetParamText(statement, 0), sizeof(target.name) - 1);
    target.width = GetParamInt(statement, 1);
    target.height = GetParamInt(statement, 2);
    target.colorBits = GetParamInt(statement, 3);
    target.depthBits = GetParamInt(statement, 4);
    target.stencilBits = GetParamInt(statement, 5);
    target.floatComponents = target.colorBits == 128;
    const int count = paramCountOf(statement);
    for (int index = 6; index < count; ++index) {
        switch (GetParamInt(statement, index)) {
            case CONST_TEXTURE_2D:
                target.textureFlag = 1;
                break;
            case CONST_MIPMAPS:
                target.mipmaps = true;
                break;
            case CONST_FLOAT:
                target.floatComponents = true;
                break;
            case CONST_INT:
                target.floatComponents = false;
                break;
            case CONST_AUXBUFFERS:
                target.auxBuffers = GetParamInt(statement, ++index) + 1;
                break;
            case CONST_UBERBUFFER:
                target.uberBuffer = true;
                break;
            default:
                break;
        }
    }
}

// Whether two requests make the same target.
bool sameRenderTargetRequest(const CRenderTargetOGL& a, const CRenderTargetOGL& b) {
    return a.width == b.width && a.height == b.height && a.colorBits == b.colorBits &&
           a.depthBits == b.depthBits && a.stencilBits == b.stencilBits &&
           a.auxBuffers == b.auxBuffers && a.textureFlag == b.textureFlag &&
           a.mipmaps == b.mipmaps && a.floatComponents == b.floatComponents &&
           a.uberBuffer == b.uberBuffer;
}

}  // namespace

void CBackEndOGL::releaseRenderTargets() {
    for (int i = 1; i < renderTargetCount; ++i) {
        CRenderTargetOGL* target = renderTargets.data[i];
        if (!target)
            continue;
        releasePbuffer(*target);
        delete target;
        renderTargets.data[i] = nullptr;
    }
    renderTargetCount = 1;
}

Picture* CBackEndOGL::CaptureImage() {
    // A name no render target has (-1) and a target that could not be made draw into the
    // window's buffer: that is the frame.
    const DrawBufferPair& pair = drawBuffers[0];
    if (!context)
        return nullptr;
    int width;
    int height;
    currentTargetSize(&width, &height);
    if (width <= 0 || height <= 0)
        return nullptr;
    Picture* picture = new Picture(width, height);
    if (!picture->pixels) {
        delete picture;
        return nullptr;
    }
    dropGlErrors();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(pair.buffer);
    gl.glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, picture->pixels);
    if (const GLenum error = gl.glGetError()) {
        DebugLog::print("capture: OpenGL refused to read the frame (error 0x%04X)\n",
                        unsigned(error));
        dropGlErrors();
        delete picture;
        return nullptr;
    }
    // The picture's rows run from the bottom of the frame up; a target drawn top row first holds
    // them the other way round.
    if (drawsTopRowFirst())
        reverseRows(*picture);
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

CRenderTargetOGL* CBackEndOGL::RenderTarget(int index) const {
    if (index < 1 || index >= renderTargetCount)
        return nullptr;
    return renderTargets.data[index];
}

CRenderTargetOGL* CBackEndOGL::madeTarget(int index) const {
    CRenderTargetOGL* record = RenderTarget(index);
    return record && (record->pbufferContext || record->uberMemory) ? record : nullptr;
}

bool CBackEndOGL::isPbufferTarget(int index) const {
    const CRenderTargetOGL* record = madeTarget(index);
    return record && !record->uberMemory;
}

bool CBackEndOGL::drawsTopRowFirst() const {
    return clipControl && isPbufferTarget(drawBuffers[0].target);
}

namespace {

// Whether the current context's extension string holds the name as a word.
bool contextHasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
    const size_t length = strlen(name);
    for (const char* found = list ? strstr(list, name) : nullptr; found;
         found = strstr(found + 1, name))
        if ((found == list || found[-1] == ' ') && (found[length] == ' ' || !found[length]))
            return true;
    return false;
}

}  // namespace

void CBackEndOGL::findClipControl() {
    if (clipControlSought)
        return;
    clipControlSought = true;
    if (contextHasExtension("GL_ARB_clip_control") && gl.wglGetProcAddress)
        clipControl = fromGenericFunction<PFNGLCLIPCONTROLPROC>(
            asGenericFunction(gl.wglGetProcAddress("glClipControl")));
    if (!clipControl)
        DebugLog::print(
            "createpbuffer: this driver lacks glClipControl (GL_ARB_clip_control): render "
            "targets are drawn with their first row at the bottom and show upside down as "
            "textures\n");
}

void CBackEndOGL::CreateRenderTarget(CStatement* statement) {
    CRenderTargetOGL request;
    readRenderTargetRequest(statement, request);
    // The empty name stands for the window in DRAWBUFFER: no lookup could find such a target.
    if (!request.name[0]) {
        DebugLog::print(
            "createpbuffer: an empty name stands for the window; no render target is made\n");
        return;
    }
    // One target a name: a script may run CREATERENDERTARGET every frame. The same request keeps
    // the target (and what was drawn into it); another makes it again in place.
    for (int i = 1; i < renderTargetCount; ++i) {
        const CRenderTargetOGL* target = renderTargets.data[i];
        if (!target || !equalsIgnoringCase(target->name, request.name))
            continue;
        if (!sameRenderTargetRequest(*target, request))
            remakeRenderTarget(i, request);
        return;
    }
    CRenderTargetOGL** slot = renderTargets.At(renderTargetCount);
    if (!slot)
        return;
    CRenderTargetOGL* target = new CRenderTargetOGL(request);
    *slot = target;
    ++renderTargetCount;
    makeRenderTarget(*target);
}

void CBackEndOGL::remakeRenderTarget(int index, const CRenderTargetOGL& request) {
    CRenderTargetOGL* target = renderTargets.data[index];
    // Its pbuffer may not be current while it goes; drawing comes back into the new one.
    const bool drawnInto = drawBuffers[0].target == index;
    if (drawnInto)
        switchContext(index, 0);
    if (glExtensions.has_GL_ZEX_uber_buffers && target->uberMemory)
        for (const DrawBufferPair& pair : drawBuffers)
            if (pair.target == index)
                gl.glAttachMemZEX(pair.buffer, 0);
    releasePbuffer(*target);
    char name[sizeof target->name];
    memcpy(name, target->name, sizeof name);
    *target = request;
    memcpy(target->name, name, sizeof name);
    makeRenderTarget(*target);
    if (drawnInto)
        switchContext(0, index);
    if (glExtensions.has_GL_ZEX_uber_buffers && target->uberMemory)
        for (const DrawBufferPair& pair : drawBuffers)
            if (pair.target == index)
                gl.glAttachMemZEX(pair.buffer, target->uberMemory);
}

void CBackEndOGL::makeRenderTarget(CRenderTargetOGL& made) {
    CRenderTargetOGL* target = &made;
    if (RenderTargetRequestRefused(target->name, target->width, target->height,
                                   target->stencilBits))
        return;
    const bool floatComponents = target->floatComponents;
    const bool mipmaps = target->mipmaps;
    const int requestedAuxBuffers = target->auxBuffers - 1;
    if (target->uberBuffer) {
        if (!glExtensions.has_GL_ZEX_uber_buffers) {
            DebugLog::print(
                "createpbuffer: UBERBUFFER needs GL_ZEX_uber_buffers, which this driver "
                "lacks\n");
            return;
        }
        GLint properties[8];
        int pairCount = 0;
        const auto property = [&](GLint name, GLint value) {
            properties[2 * pairCount] = name;
            properties[2 * pairCount + 1] = value;
            ++pairCount;
        };
        property(kUberPropertyColourBuffer, 1);
        if (target->textureFlag)
            property(GL_TEXTURE_2D, 1);
        property(kUberPropertyMinFilter, GL_NEAREST);
        property(kUberPropertyMagFilter, GL_NEAREST);
        target->uberMemory =
            gl.glAllocMem2DZEX(uberInternalFormat(target->colorBits, floatComponents),
                               target->width, target->height, pairCount, properties);
        return;
    }

    // A step that cannot be taken is said as the failure of that step would be, with the
    // reason after it.
    if (!context || !deviceContext) {
        DebugLog::print("createpbuffer: wglChoosePixelFormat failed! (no window yet)\n");
        return;
    }
    if (!glExtensions.has_WGL_ARB_pixel_format) {
        DebugLog::print(
            "createpbuffer: wglChoosePixelFormat failed! (this driver lacks "
            "WGL_ARB_pixel_format)\n");
        return;
    }
    if (!glExtensions.has_WGL_ARB_pbuffer) {
        DebugLog::print(
            "createpbuffer: wglCreatePBuffer failed! (this driver lacks WGL_ARB_pbuffer)\n");
        return;
    }
    const int channels =
        (target->colorBits == 128 || target->colorBits == 64 || target->colorBits == 32) ? 4 : 3;
    const bool rectangleMode = floatComponents && glExtensions.has_WGL_NV_float_buffer &&
                               glExtensions.has_WGL_NV_render_texture_rectangle &&
                               !glExtensions.has_WGL_ZEX_pixel_format_float;
    if (floatComponents && !rectangleMode && !glExtensions.has_WGL_ZEX_pixel_format_float) {
        DebugLog::print(
            "createpbuffer: wglChoosePixelFormat failed! (float components need "
            "WGL_ZEX_pixel_format_float or WGL_NV_float_buffer, which this driver lacks)\n");
        return;
    }

    AttributeList formatAttributes;
    formatAttributes.add(WGL_SUPPORT_OPENGL_ARB, 1);
    formatAttributes.add(WGL_DRAW_TO_PBUFFER_ARB, 1);
    formatAttributes.add(WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB);
    // A single-buffered pbuffer with alpha kills the process on this platform when it is made
    // current: ask for double-buffered formats only.
    formatAttributes.add(WGL_DOUBLE_BUFFER_ARB, 1);
    formatAttributes.add(WGL_PIXEL_TYPE_ARB, (floatComponents && !rectangleMode)
                                                 ? kWglTypeRgbaFloatZex
                                                 : WGL_TYPE_RGBA_ARB);
    if (rectangleMode) {
        formatAttributes.add(WGL_FLOAT_COMPONENTS_NV, 1);
        formatAttributes.add(channels == 4 ? WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV
                                           : WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV,
                             1);
    } else if (target->textureFlag) {
        formatAttributes.add(
            channels == 4 ? WGL_BIND_TO_TEXTURE_RGBA_ARB : WGL_BIND_TO_TEXTURE_RGB_ARB, 1);
    }
    int colourAttribute = target->colorBits;
    int alphaBits = 0;
    if (target->colorBits == 32) {
        colourAttribute = 24;
        alphaBits = 8;
    } else if (target->colorBits == 64) {
        colourAttribute = 48;
        alphaBits = 16;
    } else if (target->colorBits == 128) {
        colourAttribute = 96;
        alphaBits = 32;
    }
    formatAttributes.add(WGL_COLOR_BITS_ARB, colourAttribute);
    if (alphaBits)
        formatAttributes.add(WGL_ALPHA_BITS_ARB, alphaBits);
    formatAttributes.add(WGL_DEPTH_BITS_ARB, target->depthBits);
    if (target->stencilBits)
        formatAttributes.add(WGL_STENCIL_BITS_ARB, target->stencilBits);
    if (requestedAuxBuffers > 0)
        formatAttributes.add(WGL_AUX_BUFFERS_ARB, requestedAuxBuffers);

    int formats[kMaxPixelFormats] = {};
    UINT formatCount = 0;
    const bool chose = gl.wglChoosePixelFormatARB(deviceContext, formatAttributes.data(), nullptr,
                                                  kMaxPixelFormats, formats, &formatCount);
    if (!chose || formatCount == 0) {
        // Auxiliary buffers are what drivers most often lack: say so where they were asked for.
        char reason[96] = "";
        if (requestedAuxBuffers > 0)
            snprintf(reason, sizeof reason, " (no pbuffer format with %d auxiliary buffers)",
                     requestedAuxBuffers);
        if (chose)
            DebugLog::print("createpbuffer: 0 formats returned!%s\n", reason);
        else
            DebugLog::print("createpbuffer: wglChoosePixelFormat failed!%s\n", reason);
        return;
    }
    if (formatCount > kMaxPixelFormats)
        formatCount = kMaxPixelFormats;
    int chosen = formats[0];
    for (UINT i = 1; i < formatCount; ++i)
        if (formats[i] < chosen)
            chosen = formats[i];
    target->pixelFormat = chosen;

    AttributeList pbufferAttributes;
    if (target->textureFlag) {
        if (rectangleMode) {
            pbufferAttributes.add(WGL_TEXTURE_FORMAT_ARB, channels == 4 ? WGL_TEXTURE_FLOAT_RGBA_NV
                                                                        : WGL_TEXTURE_FLOAT_RGB_NV);
            pbufferAttributes.add(WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV);
        } else {
            pbufferAttributes.add(WGL_TEXTURE_FORMAT_ARB,
                                  channels == 4 ? WGL_TEXTURE_RGBA_ARB : WGL_TEXTURE_RGB_ARB);
            pbufferAttributes.add(WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB);
            pbufferAttributes.add(WGL_MIPMAP_TEXTURE_ARB, mipmaps ? 1 : 0);
        }
    }
    // A pbuffer beyond the driver's largest ends the process inside the window system (the X
    // server refuses the allocation) instead of failing the call: ask the format first. A driver
    // that does not say is held to the largest window side.
    int largest[3] = {kMaxWindowSide, kMaxWindowSide, 0};
    const int largestAttributes[3] = {WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB,
                                      WGL_MAX_PBUFFER_PIXELS_ARB};
    int reported[3] = {};
    if (gl.wglGetPixelFormatAttribivARB &&
        gl.wglGetPixelFormatAttribivARB(deviceContext, chosen, 0, 3, largestAttributes, reported))
        for (int i = 0; i < 3; ++i)
            if (reported[i] > 0)
                largest[i] = reported[i];
    if (target->width < 1 || target->height < 1 || target->width > largest[0] ||
        target->height > largest[1] ||
        (largest[2] > 0 && double(target->width) * target->height > largest[2])) {
        DebugLog::print(
            "createpbuffer: wglCreatePBuffer failed! (%d x %d is outside 1 x 1 to %d x %d)\n",
            target->width, target->height, largest[0], largest[1]);
        return;
    }
    target->pbuffer = gl.wglCreatePbufferARB(deviceContext, chosen, target->width, target->height,
                                             pbufferAttributes.data());
    if (!target->pbuffer) {
        DebugLog::print("createpbuffer: wglCreatePBuffer failed!\n");
        return;
    }
    target->pbufferDC = gl.wglGetPbufferDCARB(target->pbuffer);
    target->pbufferContext = target->pbufferDC ? gl.wglCreateContext(target->pbufferDC) : nullptr;
    if (!target->pbufferContext) {
        DebugLog::print("createpbuffer: wglCreateContext failed!\n");
        if (target->pbufferDC)
            gl.wglReleasePbufferDCARB(target->pbuffer, target->pbufferDC);
        gl.wglDestroyPbufferARB(target->pbuffer);
        target->pbufferDC = nullptr;
        target->pbuffer = nullptr;
        return;
    }
    // Sharing works here only before the new context is first made current.
    if (!gl.wglShareLists(context, target->pbufferContext))
        DebugLog::print(
            "createpbuffer: wglShareLists failed: the window's textures, programs "
            "and buffers cannot be used while drawing into %s\n",
            target->name);
    findClipControl();
}

void CBackEndOGL::contextOf(int target, HDC* dc, HGLRC* drawingContext) const {
    // The window, an unknown name and uber-buffer targets draw in the window's context; a
    // target whose creation failed has none, so nothing is current and nothing draws.
    *dc = deviceContext;
    *drawingContext = context;
    if (isPbufferTarget(target)) {
        const CRenderTargetOGL* record = RenderTarget(target);
        *dc = record->pbufferDC;
        *drawingContext = record->pbufferContext;
    }
}

void CBackEndOGL::switchContext(int oldTarget, int newTarget) {
    HDC oldDC;
    HGLRC oldContext;
    HDC newDC;
    HGLRC newContext;
    contextOf(oldTarget, &oldDC, &oldContext);
    contextOf(newTarget, &newDC, &newContext);
    if (oldDC == newDC && oldContext == newContext)
        return;
    // An object in the middle of its draw (a material block between its groups selects another
    // target) has its arrays enabled in the old context: they are let go there, and the object
    // points them again in the new one when the block returns. The draw may be recording into
    // another object meanwhile, which this unbinding does not end.
    if (boundObject && oldContext) {
        CObjectOGL* const recording = recordingObject;
        boundObject->Unbind(nullptr);
        boundObject = nullptr;
        recordingObject = recording;
    }
    // Everything the script set goes along (context_state_ogl.h): a change of target changes
    // where the pixels go and nothing else.
    ContextStateOGL state;
    if (oldContext)
        state.Read(FixedFunctionTextureUnits());
    gl.wglMakeCurrent(newDC, newContext);
    // A pbuffer's context starts with GL's light model; the renderer draws with its own in each.
    if (newContext)
        applyLightModel();
    if (newContext && oldContext)
        state.Apply();
    // The current colour, normal, texture coordinates and the rest are the script's in every
    // context, for the text and immediate mode as for what objects leave behind.
    if (newContext)
        SendAttributes(scriptAttributes, FixedFunctionTextureUnits());
    if (newContext)
        CarryProgramPipelines();
    // The origin at the upper left turns the picture in the viewport transform, after every
    // matrix and program: the first row of the pbuffer, which its texture shows at t = 0, is
    // the top of what was drawn. Facing is kept (the driver turns it with the origin).
    if (clipControl && isPbufferTarget(newTarget))
        clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void CBackEndOGL::returnToWindowContext() {
    if (isPbufferTarget(drawBuffers[0].target) && context)
        gl.wglMakeCurrent(deviceContext, context);
    drawBuffers[0] = {0, GL_BACK_LEFT};
    for (int i = 1; i < kDrawBufferPairs; ++i) drawBuffers[i] = {-1, GL_BACK_LEFT};
}

void CBackEndOGL::DrawBuffer(CStatement* statement) {
    // No texture that stands for a render target may stay bound while it is drawn into.
    releaseAllTextureUnits();
    DrawBufferPair old[kDrawBufferPairs];
    memcpy(old, drawBuffers, sizeof(old));
    if (glExtensions.has_GL_ZEX_uber_buffers)
        for (const DrawBufferPair& pair : old)
            if (const CRenderTargetOGL* record = RenderTarget(pair.target))
                if (record->uberMemory)
                    gl.glAttachMemZEX(pair.buffer, 0);
    const int filled = render_target_ogl::readDrawBufferPairs(statement, *this, drawBuffers);
    // A target that could not be made draws into the window's back buffer, as a name no
    // target has does, and as on Direct3D 9, whose first slot cannot draw into nothing.
    for (int i = 0; i < filled; ++i) {
        const CRenderTargetOGL* record = RenderTarget(drawBuffers[i].target);
        if (record && !madeTarget(drawBuffers[i].target)) {
            DebugLog::print(
                "%s: the render target %s was not made; it draws into the window's back "
                "buffer\n",
                commandName(statement), record->name);
            drawBuffers[i].buffer = GL_BACK_LEFT;
        }
    }
    switchContext(old[0].target, drawBuffers[0].target);
    if (glExtensions.has_GL_ZEX_uber_buffers)
        for (int i = 0; i < filled; ++i)
            if (const CRenderTargetOGL* record = RenderTarget(drawBuffers[i].target))
                if (record->uberMemory)
                    gl.glAttachMemZEX(drawBuffers[i].buffer, record->uberMemory);
    dropGlErrors();
    if (filled != 1 && glExtensions.has_GL_ZEX_draw_buffers) {
        GLenum buffers[kDrawBufferPairs];
        for (int i = 0; i < filled; ++i) buffers[i] = drawBuffers[i].buffer;
        gl.glDrawBuffersZEX(filled, buffers);
    } else {
        gl.glDrawBuffer(drawBuffers[0].buffer);
    }
    const bool refused = gl.glGetError() != GL_NO_ERROR;
    dropGlErrors();
    // An auxiliary buffer the target lacks is said: GL refuses it and keeps the buffer it had.
    const GLenum buffer = drawBuffers[0].buffer;
    if (context && buffer >= GL_AUX0 && buffer <= GL_AUX3) {
        GLint auxBuffers = 0;
        gl.glGetIntegerv(GL_AUX_BUFFERS, &auxBuffers);
        const int wanted = int(buffer - GL_AUX0);
        if (wanted >= auxBuffers)
            DebugLog::print("%s: BUFFER%d: the %s has %d auxiliary buffers\n",
                            commandName(statement), wanted,
                            drawBuffers[0].target > 0 ? "render target" : "window", auxBuffers);
    }
    // Drawing goes on into the buffer GL kept: the capture reads that one.
    if (context && refused) {
        GLint kept = 0;
        gl.glGetIntegerv(GL_DRAW_BUFFER, &kept);
        if (kept != 0)
            drawBuffers[0].buffer = GLenum(kept);
    }
    dropGlErrors();
}

bool CBackEndOGL::BindRenderTargetImage(const char* name, GLenum bindTarget, int wglBuffer) {
    CRenderTargetOGL* record = RenderTarget(FindRenderTarget(name));
    if (!record)
        return false;
    dropGlErrors();
    if (record->uberMemory && glExtensions.has_GL_ZEX_uber_buffers) {
        gl.glAttachMemZEX(bindTarget, record->uberMemory);
        dropGlErrors();
        return true;
    }
    // A buffer that names none (TEXBINDTORENDERTARGET's 0 or an unknown value) binds nothing, as
    // on Direct3D 9: the texture shows no image rather than whichever buffer the driver picks.
    if (!glExtensions.has_WGL_ARB_render_texture || wglBuffer == 0)
        return false;
    const bool bound = record->pbuffer && gl.wglBindTexImageARB(record->pbuffer, wglBuffer);
    dropGlErrors();
    if (!bound && !record->textureBindFailureLogged) {
        record->textureBindFailureLogged = true;
        DebugLog::print(
            "TEXBINDTORENDERTARGET: the render target %s cannot be bound as a "
            "texture\n",
            record->name);
    }
    return bound;
}

void CBackEndOGL::ReleaseRenderTargetImage(const char* name, GLenum bindTarget, int wglBuffer) {
    CRenderTargetOGL* record = RenderTarget(FindRenderTarget(name));
    if (!record)
        return;
    if (record->uberMemory && glExtensions.has_GL_ZEX_uber_buffers)
        gl.glAttachMemZEX(bindTarget, 0);
    else if (glExtensions.has_WGL_ARB_render_texture && record->pbuffer && wglBuffer != 0)
        gl.wglReleaseTexImageARB(record->pbuffer, wglBuffer);
    dropGlErrors();
}

void CBackEndOGL::currentTargetSize(int* width, int* height) const {
    *width = windowWidth;
    *height = windowHeight;
    if (const CRenderTargetOGL* record = madeTarget(drawBuffers[0].target)) {
        *width = record->width;
        *height = record->height;
    }
}

void CBackEndOGL::ReadPixelsTest(CStatement* statement) {
    struct ReadFormat {
        int constant;
        GLenum format;
        GLenum type;
        int bytes;
    };
    static const ReadFormat kFormats[] = {
        {CONST_RGBA8888, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {CONST_RGBA16161616, GL_RGBA, GL_UNSIGNED_SHORT, 8},
        {CONST_RGBAFFFF, GL_RGBA, GL_FLOAT, 16},
        {CONST_RGB888, GL_RGB, GL_UNSIGNED_BYTE, 3},
        {CONST_RGB161616, GL_RGB, GL_UNSIGNED_SHORT, 6},
        {CONST_RGBFFF, GL_RGB, GL_FLOAT, 12},
        {CONST_BGRA8888, GL_BGRA, GL_UNSIGNED_BYTE, 4},
        {CONST_BGRA16161616, GL_BGRA, GL_UNSIGNED_SHORT, 8},
        {CONST_BGRAFFFF, GL_BGRA, GL_FLOAT, 16},
        {CONST_BGR888, GL_BGR, GL_UNSIGNED_BYTE, 3},
        {CONST_BGR161616, GL_BGR, GL_UNSIGNED_SHORT, 6},
        {CONST_BGRFFF, GL_BGR, GL_FLOAT, 12},
    };
    const int constant = GetParamInt(statement, 0);
    const int count = GetParamInt(statement, 1);
    const ReadFormat* format = nullptr;
    for (const ReadFormat& candidate : kFormats)
        if (candidate.constant == constant)
            format = &candidate;
    if (!format)
        return;
    gl.glReadBuffer(GL_BACK_LEFT);
    const int64_t bytes = int64_t(windowWidth) * int64_t(windowHeight) * format->bytes;
    void* buffer = (windowWidth > 0 && windowHeight > 0 && uint64_t(bytes) <= SIZE_MAX)
                       ? malloc(size_t(bytes))
                       : nullptr;
    if (!buffer) {
        DebugLog::print("READPIXELSTEST: no buffer of %d x %d pixels of %d bytes\n", windowWidth,
                        windowHeight, format->bytes);
        return;
    }
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (int i = 0; i < count; ++i)
        gl.glReadPixels(0, 0, windowWidth, windowHeight, format->format, format->type, buffer);
    free(buffer);
}

void CBackEndOGL::setPixelProjection() {
    int width;
    int height;
    currentTargetSize(&width, &height);
    gl.glGetFloatv(GL_PROJECTION_MATRIX, heldProjection.m);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // In pixels of the buffer's rows, bottom row 0, wherever the origin of the viewport is.
    if (drawsTopRowFirst())
        gl.glOrtho(0, width, height, 0, 0, 1);
    else
        gl.glOrtho(0, width, 0, height, 0, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
}

void CBackEndOGL::restoreScriptProjection() {
    // The script's matrices come back, so what it draws next keeps its place and its culling;
    // the modelview copy is GL's modelview as the script left it.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(heldProjection.m);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(modelview.m);
}

void CBackEndOGL::placeRaster(int x, int y) {
    int width;
    int height;
    currentTargetSize(&width, &height);
    const int insideX = x < 0 ? 0 : (x >= width ? width - 1 : x);
    const int insideY = y < 0 ? 0 : (y >= height ? height - 1 : y);
    gl.glRasterPos2i(insideX, insideY);
    if (insideX != x || insideY != y)
        gl.glBitmap(0, 0, 0, 0, GLfloat(x - insideX), GLfloat(y - insideY), nullptr);
}

void CBackEndOGL::beginPlainPixels() {
    // Everything that moves the raster position (a vertex program or shader) or colours a
    // fragment on its way (textures of any unit, a fragment program or shader, the secondary
    // colour, fog) is switched off; the enables go back as they were.
    gl.glPushAttrib(GL_ENABLE_BIT);
    DisableTextureTargets(false);
    DisableVertexTargets();
    DisableFragmentTargets();
    if (glExtensions.has_GL_EXT_secondary_color)
        gl.glDisable(GL_COLOR_SUM_EXT);
    gl.glDisable(GL_FOG);
}

void CBackEndOGL::endPlainPixels() {
    gl.glPopAttrib();
}

void CBackEndOGL::DrawImage(CStatement* statement) {
    const int x = GetParamInt(statement, 0);
    const int y = GetParamInt(statement, 1);
    if (!DrawImageFileOpens(statement))
        return;
    std::unique_ptr<TgaPicture> picture(new TgaPicture(GetParamText(statement, 2)));
    if (!picture->pixels)
        return;
    // x and y place the picture's bottom-left corner in pixels from the bottom left of what is
    // drawn into; the picture's first row is its top. glDrawPixels fills the buffer's rows
    // upwards: those of the window from the bottom of the picture, those of a target drawn top
    // row first from its top.
    int width;
    int height;
    currentTargetSize(&width, &height);
    int row = y;
    if (drawsTopRowFirst())
        row = height - y - picture->height;
    else
        reverseRows(*picture);
    setPixelProjection();
    beginPlainPixels();
    placeRaster(x, row);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glDrawPixels(picture->width, picture->height, GL_RGBA, GL_UNSIGNED_BYTE, picture->pixels);
    endPlainPixels();
    restoreScriptProjection();
}

void CBackEndOGL::CopyPixels(CStatement* statement) {
    const int x = GetParamInt(statement, 1);
    int y = GetParamInt(statement, 2);
    const int blockWidth = GetParamInt(statement, 3);
    const int blockHeight = GetParamInt(statement, 4);
    const int toX = GetParamInt(statement, 5);
    int toY = GetParamInt(statement, 6);
    // The rows of a target drawn top row first are counted from its top: the block and its place
    // are turned, and the copy keeps the rows' order.
    if (drawsTopRowFirst()) {
        int width;
        int height;
        currentTargetSize(&width, &height);
        y = height - y - blockHeight;
        toY = height - toY - blockHeight;
    }
    gl.glReadBuffer(colourBuffer(GetParamInt(statement, 0)));
    setPixelProjection();
    beginPlainPixels();
    placeRaster(toX, toY);
    gl.glCopyPixels(x, y, blockWidth, blockHeight, GL_COLOR);
    endPlainPixels();
    restoreScriptProjection();
}

void CBackEndOGL::Custom(CStatement*) {
    // Counts overdraw in the stencil buffer; every bit is written, so the count does not wrap
    // at 2.
    gl.glStencilFunc(GL_ALWAYS, 0, 0xFF);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl.glEnable(GL_STENCIL_TEST);
    gl.glStencilMask(0xFF);
}
