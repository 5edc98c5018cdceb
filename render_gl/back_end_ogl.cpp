/*
 * Runs the OpenGL back end's life: the constructor loads the GL library, OpenWindow makes the
 * window, device context and GL context and then builds every listed resource, and takeDownWindow
 * or WindowDestroyed release the resources' GL objects before the context is deleted. The resource
 * lists own their records: NewObject and its kin append them, ReleaseGLObjects drops only their GL
 * objects, and DeleteResources deletes the records. The file also holds frame presentation, the
 * CLEAR commands and the lookups of resources by name. GL objects must be released while the
 * context still exists, which is why every teardown path calls ReleaseGLObjects before
 * DeleteContext.
 */
#include "render_gl/back_end_ogl.h"

#include <cstdio>

#include "foundation/debug_log.h"
#include "foundation/string_helpers.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/animation_ogl.h"
#include "render_gl/font_ogl.h"
#include "render_gl/lights_ogl.h"
#include "render_gl/objects_ogl.h"
#include "render_gl/programs_ogl.h"
#include "render_gl/render_target_ogl.h"
#include "render_gl/textures_ogl.h"
#include "render_gl/window_system_ogl.h"
#include "targets/target_owner.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/parser.h"
#include "script/records.h"

// Drains the GL error queue, but at most 16 entries, so a driver that keeps reporting an error
// cannot hold the loop forever.
void ClearGlErrors() {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

ResourceOriginOGL::ResourceOriginOGL(CBackEndOGL* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}

CBackEndOGL::CBackEndOGL(OglWindowSystem* windowSystem)
    : system(windowSystem ? windowSystem : &oglWindowSystem()) {
    captionPrefix = "Vantor OpenGL: ";
    modelview.SetIdentity();
    projectionWithoutContext.SetIdentity();
    // The GL library is loaded once per back end here; dglUnload in the destructor is its last
    // step.
    dglLoad("opengl32.dll");
}

CBackEndOGL::~CBackEndOGL() {
    DebugLog::print("CBackEndOGL::~CBackEndOGL()\n");
    // Only the destructor passes true, so the window is detached from the back end before it is
    // destroyed.
    if (window || context)
        takeDownWindow(true);
    // Records are deleted after takeDownWindow has released their GL objects.
    DeleteResources();
    delete font;
    delete animation;
    // Records made without a window (their creation failed) are still listed.
    releaseRenderTargets();
    dglUnload();
}

void CBackEndOGL::DeleteResources() {
    objects.DeleteAll();
    textures.DeleteAll();
    lights.DeleteAll();
    pixelPrograms.DeleteAll();
    vertexPrograms.DeleteAll();
}

void CBackEndOGL::NewObject(CStatement* definition) {
    objects.Append(new CObjectOGL(this, definition));
}
void CBackEndOGL::NewTexture(CStatement* definition) {
    textures.Append(new CTextureOGL(this, definition));
}
void CBackEndOGL::NewLight(CStatement* definition) {
    lights.Append(new CLightOGL(definition));
}
void CBackEndOGL::NewPixelProgram(CStatement* definition) {
    pixelPrograms.Append(new CPixelProgramOGL(this, definition));
}
void CBackEndOGL::NewVertexProgram(CStatement* definition) {
    vertexPrograms.Append(new CVertexProgramOGL(this, definition));
}

void CBackEndOGL::OpenWindow(CStatement* statement, int windowed) {
    // A second OpenWindow while a window exists does nothing, as does a size WindowSizeAllowed
    // refuses.
    if (window || !WindowSizeAllowed(statement, windowed))
        return;
    windowWidth = GetParamInt(statement, 0);
    windowHeight = GetParamInt(statement, 1);
    window = system->CreateRendererWindow(this, windowed, windowWidth, windowHeight, colorDepth);
    // When window creation fails, no context is made and no resource is built.
    if (!window)
        return;
    deviceContext = system->GetDeviceContext(window);
    context = system->CreateContext(deviceContext, colorDepth, zBufferDepth, stencilDepth);
    // From here on the order matters: the predefined variables read GL strings and extensions of
    // the new context, the bound-texture slots are cleared before any texture is built, and the
    // kept program commands run only after the resources and pipelines exist.
    LoadKeptMatrices();
    applyLightModel();
    setPredefinedVariables();
    gl.glViewport(0, 0, windowWidth, windowHeight);
    generateNeutralPrograms();
    for (CTextureOGL*& slot : boundTextures) slot = nullptr;
    buildResources();
    StartProgramPipelines();
    RunKeptProgramCommands();
    if (!windowed)
        system->ShowCursor(false);
}

void CBackEndOGL::setPredefinedVariables() {
    CParser* parser = owner ? owner->Parser() : nullptr;
    // Each extension is offered to the script as 10 when present and 0 when absent.
    const auto flag = [](int32_t present) { return present ? 10 : 0; };
    setvar_int(parser, "vntBACKEND", CONST_GL, 0);
    setvar_int(parser, "vntPSVERSION", 0, 0);
    setvar_int(parser, "vntVSVERSION", 0, 0);
    setvar_int(parser, "vntARB_FRAGMENT_PROGRAM", flag(glExtensions.has_GL_ARB_fragment_program),
               0);
    setvar_int(parser, "vntARB_VERTEX_PROGRAM", flag(glExtensions.has_GL_ARB_vertex_program), 0);
    setvar_int(parser, "vntZEX_FRAGMENT_SHADER", flag(glExtensions.has_GL_ZEX_fragment_shader), 0);
    setvar_int(parser, "vntEXT_VERTEX_SHADER", flag(glExtensions.has_GL_EXT_vertex_shader), 0);
    setvar_int(parser, "vntNV_FRAGMENT_PROGRAM", flag(glExtensions.has_GL_NV_fragment_program), 0);
    // Without a context (or from a driver that keeps it to itself) there is no string.
    const GLubyte* renderer = gl.glGetString(GL_RENDERER);
    setvar(parser, "vntRENDERER", renderer ? reinterpret_cast<const char*>(renderer) : "", 0);
    // The highest NV vertex program extension present wins: version 2 gives 20, 1.1 gives 11, the
    // first gives 10, none gives 0.
    int nvVertex = 0;
    if (glExtensions.has_GL_NV_vertex_program2)
        nvVertex = 20;
    else if (glExtensions.has_GL_NV_vertex_program1_1)
        nvVertex = 11;
    else if (glExtensions.has_GL_NV_vertex_program)
        nvVertex = 10;
    setvar_int(parser, "vntNV_VERTEX_PROGRAM", nvVertex, 0);
}

void CBackEndOGL::buildResources() {
    BuildAll(objects);
    BuildAll(textures);
    BuildAll(pixelPrograms);
    BuildAll(vertexPrograms);
}

void CBackEndOGL::ReleaseGLObjects() {
    // Closed from outside between a BEGIN and its END: GL takes no other call inside.
    if (openPrimitive != 0)
        finishPrimitive();
    system->ShowCursor(true);
    returnToWindowContext();
    const auto release = [](auto& resource) { resource.ReleaseGL(); };
    // Each list keeps its records and drops only their GL objects, so buildResources can remake
    // them when a window opens again.
    objects.ReleaseAll(release);
    textures.ReleaseAll(release);
    pixelPrograms.ReleaseAll(release);
    vertexPrograms.ReleaseAll(release);
    ForgetProgramBindings();
    releaseRenderTargets();
}

void CBackEndOGL::takeDownWindow(bool detach) {
    ReleaseGLObjects();
    if (context) {
        system->DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        // The handle is kept in a local so every later call gets the same window even after the
        // field is cleared.
        void* closing = window;
        if (detach)
            system->DetachWindow(closing);
        if (deviceContext) {
            system->ReleaseDeviceContext(closing, deviceContext);
            deviceContext = nullptr;
        }
        system->DestroyRendererWindow(closing);
        // The display mode is restored after the window is gone, so a full-screen mode does not
        // outlive it.
        system->RestoreDisplayMode();
        window = nullptr;
    }
}

void CBackEndOGL::CloseWindow() {
    takeDownWindow(false);
}

// The window is already destroyed, so this only releases the context and device context and tells
// the owner to quit; DestroyRendererWindow is not called.
void CBackEndOGL::WindowDestroyed() {
    if (context) {
        ReleaseGLObjects();
        system->DeleteContext(context);
        context = nullptr;
    }
    if (deviceContext) {
        system->ReleaseDeviceContext(window, deviceContext);
        deviceContext = nullptr;
    }
    // A full-screen window closed from outside must not leave the desktop in its display mode.
    if (window)
        system->RestoreDisplayMode();
    window = nullptr;
    if (owner)
        owner->Quit();
}

void CBackEndOGL::SetWindowTitle(const char* title) {
    if (window)
        system->SetTitle(window, title);
}

void CBackEndOGL::presentFrame() {
    // The statement has ended a primitive left open already; a present reached otherwise ends
    // it here at the latest.
    EndOpenPrimitive("the present");
    WaitForPresent();
    // The frame statistics restart at each present; without a device context there is no swap, but
    // Presented still runs.
    frameStats = FrameStats();
    if (deviceContext)
        gl.SwapBuffers(deviceContext);
    Presented();
}

// PRESENT, BLIT and SWAP all present the frame the same way.
void CBackEndOGL::Present(CStatement*) {
    presentFrame();
}
void CBackEndOGL::Blit(CStatement*) {
    presentFrame();
}
void CBackEndOGL::Swap(CStatement*) {
    presentFrame();
}
void CBackEndOGL::Sync(CStatement*) {
    gl.glFinish();
}
void CBackEndOGL::Clear(CStatement* statement) {
    const bool colour = GetParamInt(statement, 0) != 0;
    const bool depth = GetParamInt(statement, 1) != 0;
    const bool stencil = GetParamInt(statement, 2) != 0;
    // GL's write masks mask glClear too, but CLEAR clears what it names whatever COLORMASK,
    // ZMODE and STENCILMODE left (as Direct3D 9's Clear does): the masks are opened for the
    // clear and put back after it.
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    // -1 stands for all stencil bits open; it is only read back when STENCIL is cleared, and the
    // cast to GLuint puts back the saved mask unchanged.
    GLint stencilMask = -1;
    GLbitfield mask = 0;
    if (colour) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl.glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (depth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        gl.glDepthMask(GL_TRUE);
    }
    if (stencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        gl.glStencilMask(~GLuint(0));
    }
    // With no buffer named, the mask is 0 and glClear clears nothing, and no write mask is
    // touched.
    gl.glClear(mask);
    if (colour)
        gl.glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (depth)
        gl.glDepthMask(depthMask);
    if (stencil)
        gl.glStencilMask(GLuint(stencilMask));
}
void CBackEndOGL::ClearColor(CStatement* statement) {
    gl.glClearColor(static_cast<GLfloat>(GetParamFloat(statement, 0)),
                    static_cast<GLfloat>(GetParamFloat(statement, 1)),
                    static_cast<GLfloat>(GetParamFloat(statement, 2)),
                    static_cast<GLfloat>(GetParamFloat(statement, 3)));
}
void CBackEndOGL::ClearDepth(CStatement* statement) {
    gl.glClearDepth(GetParamFloat(statement, 0));
}
void CBackEndOGL::ClearStencil(CStatement* statement) {
    gl.glClearStencil(GetParamInt(statement, 0));
}

CObjectOGL* CBackEndOGL::FindObject(const char* name) const {
    return objects.Find(name);
}

CTextureOGL* CBackEndOGL::FindTexture(const char* name) const {
    return textures.Find(name);
}

CLightOGL* CBackEndOGL::FindLight(const char* name) const {
    return lights.Find(name);
}

CPixelProgramOGL* CBackEndOGL::FindPixelProgram(const char* name) const {
    return pixelPrograms.Find(name);
}

CVertexProgramOGL* CBackEndOGL::FindVertexProgram(const char* name) const {
    return vertexPrograms.Find(name);
}
