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

namespace {

// Appends at the list's own count, which may lie below the array's (ReleaseGLObjects empties
// the lists without deleting their objects).
template <typename T>
void appendToList(GrowArray<T*>& list, int& count, T* item) {
    if (T** slot = list.At(count)) {
        *slot = item;
        ++count;
    }
}

// Every object the list ever held: its own count, not the list's, which ReleaseGLObjects sets to
// 0 without deleting anything.
template <typename T>
void deleteAll(GrowArray<T*>& list, int& count) {
    for (unsigned i = 0; i < list.count; ++i) {
        delete list.data[i];
        list.data[i] = nullptr;
    }
    count = 0;
}

template <typename T>
void releaseAll(GrowArray<T*>& list, int& count) {
    for (int i = 0; i < count; ++i) list.data[i]->ReleaseGL();
    count = 0;
}

template <typename T>
T* findByName(const GrowArray<T*>& list, int count, const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (equalsIgnoringCase(list.data[i]->origin.name.text, name))
            return list.data[i];
    return nullptr;
}

}  // namespace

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
    lastSwap = system->TickCount();
    modelview.SetIdentity();
    dglLoad("opengl32.dll");
}

CBackEndOGL::~CBackEndOGL() {
    DebugLog::print("CBackEndOGL::~CBackEndOGL()\n");
    if (window || context)
        takeDownWindow(true);
    deleteAll(objects, objectCount);
    deleteAll(textures, textureCount);
    deleteAll(lights, lightCount);
    deleteAll(pixelPrograms, pixelProgramCount);
    deleteAll(vertexPrograms, vertexProgramCount);
    delete font;
    delete animation;
    // Records made without a window (their creation failed) are still listed.
    releaseRenderTargets();
    dglUnload();
}

void CBackEndOGL::CreateResources(CStatement* first) {
    functionCount = 0;
    objectCount = 0;
    textureCount = 0;
    materialCount = 0;
    lightCount = 0;
    pixelProgramCount = 0;
    vertexProgramCount = 0;
    for (CStatement* statement = first; statement; statement = statement->next) {
        switch (statement->id) {
            case CMD_FUNCTION:
                appendToList(functions, functionCount, statement);
                break;
            case CMD_OBJECT:
                appendToList(objects, objectCount, new CObjectOGL(this, statement));
                break;
            case CMD_MATERIAL:
                appendToList(materials, materialCount, statement);
                break;
            case CMD_TEXTURE:
                appendToList(textures, textureCount, new CTextureOGL(this, statement));
                break;
            case CMD_LIGHT:
                appendToList(lights, lightCount, new CLightOGL(statement));
                break;
            case CMD_PIXELPROGRAM:
                appendToList(pixelPrograms, pixelProgramCount,
                             new CPixelProgramOGL(this, statement));
                break;
            case CMD_VERTEXPROGRAM:
                appendToList(vertexPrograms, vertexProgramCount,
                             new CVertexProgramOGL(this, statement));
                break;
            default:
                break;
        }
    }
}

void CBackEndOGL::OpenWindow(CStatement* statement, int windowed) {
    if (window)
        return;
    windowWidth = GetParamInt(statement, 0);
    windowHeight = GetParamInt(statement, 1);
    window = system->CreateRendererWindow(this, windowed, windowWidth, windowHeight, colorDepth);
    if (!window)
        return;
    deviceContext = system->GetDeviceContext(window);
    context = system->CreateContext(deviceContext, colorDepth, zBufferDepth, stencilDepth);
    setPredefinedVariables();
    gl.glViewport(0, 0, windowWidth, windowHeight);
    generateNeutralPrograms();
    for (CTextureOGL*& slot : boundTextures) slot = nullptr;
    buildResources();
    if (!windowed)
        system->ShowCursor(false);
}

void CBackEndOGL::setPredefinedVariables() {
    CParser* parser = owner ? owner->Parser() : nullptr;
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
    int nvVertex = 0;
    if (glExtensions.has_GL_NV_vertex_program2)
        nvVertex = 20;
    else if (glExtensions.has_GL_NV_vertex_program1_1)
        nvVertex = 11;
    else if (glExtensions.has_GL_NV_vertex_program)
        nvVertex = 10;
    setvar_int(parser, "vntNV_VERTEX_PROGRAM", nvVertex, 0);
}

template <typename T>
void CBackEndOGL::buildAll(GrowArray<T*>& list, const int& count) {
    // The count is read anew each time: a window closed while a block runs empties the lists.
    for (int i = 0; i < count && owner; ++i) {
        T* resource = list.data[i];
        CStatement* definition = resource->origin.definition;
        owner->PushTarget(resource);
        owner->ExecuteBlock(definition ? definition->body : nullptr);
        owner->PopTarget();
    }
}

void CBackEndOGL::buildResources() {
    buildAll(objects, objectCount);
    buildAll(textures, textureCount);
    buildAll(pixelPrograms, pixelProgramCount);
    buildAll(vertexPrograms, vertexProgramCount);
}

void CBackEndOGL::ReleaseGLObjects() {
    system->ShowCursor(true);
    returnToWindowContext();
    releaseAll(objects, objectCount);
    releaseAll(textures, textureCount);
    releaseAll(pixelPrograms, pixelProgramCount);
    releaseAll(vertexPrograms, vertexProgramCount);
    releaseRenderTargets();
}

void CBackEndOGL::takeDownWindow(bool detach) {
    ReleaseGLObjects();
    if (context) {
        system->DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        void* closing = window;
        if (detach)
            system->DetachWindow(closing);
        if (deviceContext) {
            system->ReleaseDeviceContext(closing, deviceContext);
            deviceContext = nullptr;
        }
        system->DestroyRendererWindow(closing);
        system->RestoreDisplayMode();
        window = nullptr;
    }
}

void CBackEndOGL::Close() {
    takeDownWindow(false);
    // Also without a window: CLOSE ends the run.
    if (owner)
        owner->Quit();
}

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
    window = nullptr;
    if (owner)
        owner->Quit();
}

void CBackEndOGL::MouseButtonDown(int x, int y) {
    if (owner)
        owner->ArcballBegin(x, y);
}
void CBackEndOGL::MouseMove(int x, int y) {
    if (owner)
        owner->ArcballDrag(x, y);
}
void CBackEndOGL::MouseButtonUp(int x, int y) {
    if (owner)
        owner->ArcballEnd(x, y);
}

void CBackEndOGL::Caption(CStatement* statement) {
    char title[256];
    snprintf(title, sizeof(title), "Vantor OpenGL: %s", GetParamText(statement, 0));
    if (window)
        system->SetTitle(window, title);
}

void CBackEndOGL::presentFrame() {
    if (maxFps > 0) {
        const uint32_t interval = 1000u / static_cast<uint32_t>(maxFps);
        const uint32_t elapsed = system->TickCount() - lastSwap;
        if (elapsed < interval)
            system->Sleep(interval - elapsed);
    }
    frameStats = FrameStats();
    if (deviceContext)
        gl.SwapBuffers(deviceContext);
    lastSwap = system->TickCount();
}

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
void CBackEndOGL::MaxFps(CStatement* statement) {
    maxFps = GetParamInt(statement, 0);
}

void CBackEndOGL::Clear(CStatement* statement) {
    GLbitfield mask = 0;
    if (GetParamInt(statement, 0))
        mask |= GL_COLOR_BUFFER_BIT;
    if (GetParamInt(statement, 1))
        mask |= GL_DEPTH_BUFFER_BIT;
    if (GetParamInt(statement, 2))
        mask |= GL_STENCIL_BUFFER_BIT;
    gl.glClear(mask);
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

int CBackEndOGL::Key() {
    if (keyPresses == 0)
        return 0;
    keyPresses = 0;
    return 1;
}

CObjectOGL* CBackEndOGL::FindObject(const char* name) const {
    return findByName(objects, objectCount, name);
}

CTextureOGL* CBackEndOGL::FindTexture(const char* name) const {
    return findByName(textures, textureCount, name);
}

CLightOGL* CBackEndOGL::FindLight(const char* name) const {
    return findByName(lights, lightCount, name);
}

CPixelProgramOGL* CBackEndOGL::FindPixelProgram(const char* name) const {
    return findByName(pixelPrograms, pixelProgramCount, name);
}

CVertexProgramOGL* CBackEndOGL::FindVertexProgram(const char* name) const {
    return findByName(vertexPrograms, vertexProgramCount, name);
}
