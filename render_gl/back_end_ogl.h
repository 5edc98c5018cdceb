// The OpenGL renderer: the window with its rendering context, the predefined script variables,
// the build of every resource when the window opens, the frame and clear commands and the
// lookup of resources by name.
//
// Life of a run:
//  1. Constructed with no window; it loads the OpenGL library.
//  2. CreateResources, before "main": one unbuilt resource object per definition block, each
//     kind in a list of its own.
//  3. WINDOW or FULLSCREEN: the window, the context (with the depths asked for beforehand), the
//     predefined variables, then every resource is pushed on the interpreter's stack, its block
//     run against it and popped, which builds it.
//  4. Frames: the script clears, draws and presents; MAXFPS spaces the presents.
//  5. CLOSE, or the window closed from outside: the GL objects and the context are released,
//     the window is destroyed and the interpreter's quit flag ends the run.
//  6. Destruction deletes the resources and unloads OpenGL; a window still open is taken down
//     first, so no message can reach the freed renderer.
#pragma once

#include <cstdint>

#include "foundation/frustum_culler.h"
#include "foundation/grow_array.h"
#include "foundation/vector_math.h"
#include "glbinding/gl_headers.h"
#include "targets/back_end.h"
#include "targets/resource_name.h"

class CAnimationOGL;
class CBackEndOGL;
class CFontOGL;
class CLightOGL;
class CObjectOGL;
class CPixelProgramOGL;
class CTextureOGL;
class CVertexProgramOGL;
class OglWindowSystem;
struct CRenderTargetOGL;

// What a command needed and the driver lacks; each is logged once a run (LogMissingExtension).
enum class MissingExtension {
    PixelModeCombiner,
    PixelModeShader,
    PixelModeProgram,
    PixelModeProgramNv,
    VertexModeShader,
    VertexModeProgram,
    VertexModeProgramNv,
    PixelProgramArb,
    PixelProgramNv,
    PixelProgramShader,
    VertexProgramArb,
    VertexProgramNv,
    VertexProgramShader,
    PixelConstantShader,
    PixelConstantProgram,
    PixelConstantProgramNv,
    VertexConstantProgram,
    VertexConstantProgramNv,
    VertexTrackMatrix,
    Texture3D,
    Count
};

// What every OpenGL resource keeps of where it came from.
struct ResourceOriginOGL {
    ResourceOriginOGL(CBackEndOGL* backEnd, CStatement* definition);

    ResourceName name;
    CBackEndOGL* backEnd = nullptr;
    CStatement* definition = nullptr;
};

// Reads and drops every pending GL error (a bounded number of reads: glGetError keeps one flag
// per kind, and a driver that always answers an error must not hold us here).
void ClearGlErrors();

class CBackEndOGL : public CBackEnd {
public:
    static constexpr int kTextureSlots = 64;
    static constexpr int kDrawBufferPairs = 4;

    // Null takes the real window calls.
    explicit CBackEndOGL(OglWindowSystem* windowSystem = nullptr);
    ~CBackEndOGL() override;
    CBackEndOGL(const CBackEndOGL&) = delete;
    CBackEndOGL& operator=(const CBackEndOGL&) = delete;

    void OpenWindow(CStatement* statement, int windowed) override;
    void Present(CStatement* statement) override;
    void Blit(CStatement* statement) override;
    void Swap(CStatement* statement) override;
    void Sync(CStatement* statement) override;
    void Clear(CStatement* statement) override;
    void ClearColor(CStatement* statement) override;
    void ClearDepth(CStatement* statement) override;
    void ClearStencil(CStatement* statement) override;
    void* GetWindowHandle() override { return window; }
    Picture* CaptureImage() override;

    // Lookups by name, without regard to case; the first in definition order wins.
    CObjectOGL* FindObject(const char* name) const;
    CTextureOGL* FindTexture(const char* name) const;
    CPixelProgramOGL* FindPixelProgram(const char* name) const;
    CVertexProgramOGL* FindVertexProgram(const char* name) const;
    // 0 (the window) for a null or empty name, the smallest matching index from 1, else -1.
    int FindRenderTarget(const char* name) const;

    // Render targets, pixel operations, animation and text (render_target_ogl.cpp,
    // animation_ogl.cpp, font_ogl.cpp).
    void CreateRenderTarget(CStatement* statement) override;
    void DrawBuffer(CStatement* statement) override;
    void ReadPixelsTest(CStatement* statement) override;
    void DrawImage(CStatement* statement) override;
    void CopyPixels(CStatement* statement) override;
    void Custom(CStatement* statement) override;
    void LoadAnim(CStatement* statement) override;
    void RenderAnimFrame(CStatement* statement) override;
    void PrintXY(CStatement* statement) override;
    // The record of render target index, null for the window and outside the list.
    CRenderTargetOGL* RenderTarget(int index) const;
    // A texture that stands for the render target of that name shows its colour buffer
    // (wglBuffer: WGL_BACK_LEFT_ARB and so on) while bound to bindTarget: false when there is
    // no such target or it cannot be bound (said once per target).
    bool BindRenderTargetImage(const char* name, GLenum bindTarget, int wglBuffer);
    void ReleaseRenderTargetImage(const char* name, GLenum bindTarget, int wglBuffer);

    // The window is being destroyed (closed from outside, or by CLOSE): releases what lives in
    // the context and ends the run.
    void WindowDestroyed() override;

    // Releases the GL objects of every resource (the resources stay, unlisted) and every
    // render target.
    void ReleaseGLObjects();

    // ---- Matrices, projections and immediate mode (matrices_ogl.cpp) ----
    void Identity(CStatement* statement) override;
    void MultMatrix(CStatement* statement) override;
    void LoadMatrix(CStatement* statement) override;
    void FrustumFov(CStatement* statement) override;
    void Frustum(CStatement* statement) override;
    void RasOnly(CStatement* statement) override;
    void Ortho(CStatement* statement) override;
    void Translate(CStatement* statement) override;
    void Rotate(CStatement* statement) override;
    void Scale(CStatement* statement) override;
    void PushMatrix(CStatement* statement) override;
    void PopMatrix(CStatement* statement) override;
    void MatrixIdentity(CStatement* statement) override;
    void MatrixFrustum(CStatement* statement) override;
    void MatrixOrtho(CStatement* statement) override;
    void MatrixTranslate(CStatement* statement) override;
    void MatrixRotate(CStatement* statement) override;
    void MatrixScale(CStatement* statement) override;
    void MatrixMultiply(CStatement* statement) override;
    void MatrixLoad(CStatement* statement) override;
    void MatrixLookAt(CStatement* statement) override;
    // The projection of FRUSTUMFOV (and of animation frames): full opening angles in degrees.
    virtual void SetPerspective(float fovX, float fovY, float zNear, float zFar);
    // BEGIN, END and the per-vertex commands go to GL, or to the object RENDERTOOBJECT records.
    void Begin(CStatement* statement) override;
    void End(CStatement* statement) override;
    void Normal3f(CStatement* statement) override;
    void TexCoord2f(CStatement* statement) override;
    void TexCoord3f(CStatement* statement) override;
    void TexCoord4f(CStatement* statement) override;
    void Color3f(CStatement* statement) override;
    void Color4f(CStatement* statement) override;
    void Specular3f(CStatement* statement) override;
    void Vertex2f(CStatement* statement) override;
    void Vertex3f(CStatement* statement) override;
    void Vertex4f(CStatement* statement) override;
    void FogCoord(CStatement* statement) override;
    void Triangle(CStatement* statement) override;
    void TriangleFan(CStatement* statement) override;
    void TriangleStrip(CStatement* statement) override;
    void TriangleList(CStatement* statement) override;
    // Reads GL's modelview matrix into the copy.
    void RefreshModelview();

    // ---- Geometry objects (objects_ogl.cpp) ----
    void RenderObject(CStatement* statement) override;
    void RenderObjectImmediate(CStatement* statement) override;
    void RenderSortedObject(CStatement* statement) override;
    void Tesselate(CStatement* statement) override;
    void BeginRenderToObject(const char* objectName, int capture) override;
    void EndRenderToObject() override;
    // The object whose arrays are pointed to (a material block may draw another in between).
    CObjectOGL* boundObject = nullptr;

    // ---- Lights and materials (lights_ogl.cpp) ----
    void Lighting(CStatement* statement) override;
    void BindLight(CStatement* statement) override;
    void UnbindLight(CStatement* statement) override;
    void SetLightDir(CStatement* statement) override;
    void SetLightSpotDir(CStatement* statement) override;
    void SetLightPos(CStatement* statement) override;
    void MaterialAmbient(CStatement* statement) override;
    void MaterialDiffuse(CStatement* statement) override;
    void MaterialSpecular(CStatement* statement) override;
    void MaterialEmission(CStatement* statement) override;
    void MaterialShininess(CStatement* statement) override;
    void UseMaterial(CStatement* statement) override;
    // The first light record of that name, without regard to case (defined with the other
    // lookups).
    CLightOGL* FindLight(const char* name) const;

    void* window = nullptr;
    HGLRC context = nullptr;
    HDC deviceContext = nullptr;
    GLuint arbVertexProgram = 0;
    GLuint arbFragmentProgram = 0;
    GLuint nvVertexProgram = 0;
    GLuint nvFragmentProgram = 0;
    int pixelMode = 2;   // FIXED
    int vertexMode = 2;  // FIXED
    int openPrimitive = 0;
    int32_t verticesSinceBegin = 0;
    CFontOGL* font = nullptr;

    // The resource lists (functions and materials are CBackEnd's).
    ResourceList<CObjectOGL> objects;
    ResourceList<CTextureOGL> textures;
    ResourceList<CLightOGL> lights;
    ResourceList<CPixelProgramOGL> pixelPrograms;
    ResourceList<CVertexProgramOGL> vertexPrograms;

    CObjectOGL* recordingObject = nullptr;
    Matrix4 modelview;  // the identity from construction on, as GL's own
    FrustumParams frustum;
    int32_t frustumValid = 0;
    // GL's projection is the identity (as it starts): only then are MATRIXFRUSTUM's planes
    // those of the projection it makes.
    bool projectionIsIdentity = true;

    struct DrawBufferPair {
        int target;     // render-target index: 0 the window, -1 unused
        GLenum buffer;  // GL colour buffer
    };
    DrawBufferPair drawBuffers[kDrawBufferPairs] = {
        {0, GL_BACK_LEFT}, {-1, GL_NONE}, {-1, GL_NONE}, {-1, GL_NONE}};

    int renderTargetCount = 1;  // entry 0 stands for the window and has no record
    GrowArray<CRenderTargetOGL*> renderTargets;

    CAnimationOGL* animation = nullptr;
    int32_t animationDraws = 0;  // RENDERANIMFRAME draws in progress (a material may nest one)
    CTextureOGL* boundTextures[kTextureSlots] = {};

    // --- Textures, render states and programs (textures_ogl.cpp, states_ogl.cpp,
    // programs_ogl.cpp).
    void BindTexture(CStatement* statement) override;
    void UnbindTexture(CStatement* statement) override;
    void Culling(CStatement* statement) override;
    void ZMode(CStatement* statement) override;
    void ColorMask(CStatement* statement) override;
    void AlphaTest(CStatement* statement) override;
    void StencilMode(CStatement* statement) override;
    void StencilOp(CStatement* statement) override;
    void Blend(CStatement* statement) override;
    void TexEnv(CStatement* statement) override;
    void Smoothing(CStatement* statement) override;
    void LineWidth(CStatement* statement) override;
    void PixelMode(CStatement* statement) override;
    void VertexMode(CStatement* statement) override;
    void BindPixelProgram(CStatement* statement) override;
    void UnbindPixelProgram(CStatement* statement) override;
    void BindVertexProgram(CStatement* statement) override;
    void UnbindVertexProgram(CStatement* statement) override;
    void PixelConstant(CStatement* statement) override;
    void VertexConstant(CStatement* statement) override;
    void VertexTrackMatrix(CStatement* statement) override;

    // Switch the fragment targets (ZEX shader, ARB and NV programs) or the vertex targets (ARB
    // and NV programs, EXT shader) off, each where its extension is present; the modes stay.
    void DisableFragmentTargets();
    void DisableVertexTargets();

    // Every draw calls this before it starts (before glBegin, glDrawArrays or glDrawElements):
    // in PROGRAM vertex mode it writes the rows that VERTEXTRACKMATRIX asked for, from GL's
    // current matrices, into the bound ARB vertex program's local parameters (in PROGRAMNV mode
    // the rows that glTrackMatrixNV cannot track into the NV program parameters).
    void UploadTrackedMatrices();
    // One log line naming the command and the extension it needed, the first time only.
    void LogMissingExtension(MissingExtension kind, const char* command, const char* extension);
    // Gives the neutral program names the pass-through programs that UNBIND* binds.
    void LoadNeutralPrograms();

    // One tracked register: row `row` of the matrix (script constant) with its modifier.
    struct TrackedRow {
        int reg;
        int matrix;
        int modifier;
        int row;
        bool trackedByNv;  // glTrackMatrixNV keeps it for NV programs
    };
    int trackedRowCount = 0;
    GrowArray<TrackedRow> trackedRows;
    uint32_t missingExtensionsLogged = 0;
    // GL_MAX_TEXTURE_UNITS and GL_MAX_TEXTURE_IMAGE_UNITS_ARB, read once a context exists.
    int fixedTextureUnits = 0;
    int imageTextureUnits = 0;
    // The units of fixed-function texturing (1 without multitexture), within the slots.
    int FixedFunctionTextureUnits();
    // The units BINDTEXTURE takes: the fixed-function ones and, with fragment programs, the
    // image units they sample; within the 64 slots.
    int BindableTextureUnits();
    // Every texture target of every fixed-function unit off (unit 0's 2D target left as it is
    // when asked), whatever is bound there; unit 0 active afterwards.
    void DisableTextureTargets(bool keepUnitZero2D);

protected:
    void NewObject(CStatement* definition) override;
    void NewTexture(CStatement* definition) override;
    void NewLight(CStatement* definition) override;
    void NewPixelProgram(CStatement* definition) override;
    void NewVertexProgram(CStatement* definition) override;
    void DeleteResources() override;
    void CloseWindow() override;
    void SetWindowTitle(const char* title) override;

private:
    // Selects the unit for BINDTEXTURE and UNBINDTEXTURE; false, with a log line, for a unit
    // outside the slots and the driver's units.
    bool selectTextureUnit(const char* command, int unit);
    // Unbinds the texture the selected unit has, if any.
    void releaseTextureUnit(int unit);
    // Every unit's texture unbound and its slot cleared (DRAWBUFFER, PRINTXY); unit 0 active.
    void releaseAllTextureUnits();
    void trackRow(const TrackedRow& row);

    // Present, Blit and Swap: the limiter, the frame counts, the swap.
    void presentFrame();
    void setPredefinedVariables();
    // The light model of every context the renderer draws in (lights_ogl.cpp): the lit specular
    // colour added after texturing, as Direct3D 9 adds it.
    void applyLightModel();
    void generateNeutralPrograms();  // programs_ogl.cpp
    void releaseRenderTargets();     // render_target_ogl.cpp
    // CREATERENDERTARGET's making of the target the record asks for; a failure is said and
    // leaves the record without pbuffer or memory.
    void makeRenderTarget(CRenderTargetOGL& target);
    // CREATERENDERTARGET of an existing name with another request: the target at that index is
    // made again in place, and drawing that went into it goes into the new one.
    void remakeRenderTarget(int index, const CRenderTargetOGL& request);
    void buildResources();
    // Releases the context and the device context and destroys the window; detach first keeps
    // the window procedure away from this renderer.
    void takeDownWindow(bool detach);
    // The size of what draw-buffer pair 0 draws into: the window's, or its render target's.
    void currentTargetSize(int* width, int* height) const;
    // glOrtho in pixels of the current target, identity modelview: DRAWIMAGE and COPYPIXELS.
    void setPixelProjection();
    // Around the pixel rectangle of DRAWIMAGE and COPYPIXELS: the pixels reach the buffer where
    // asked with their own colours, whatever texturing, programs or fog the script left on; the
    // end puts those back. Unit 0 is active afterwards.
    void beginPlainPixels();
    void endPlainPixels();
    // Makes the context of the new pair 0 current where it differs from the old one's, with the
    // clear values and matrices the script set.
    void switchContext(int oldTarget, int newTarget);
    // The device context and context that drawing into a target uses.
    void contextOf(int target, HDC* dc, HGLRC* drawingContext) const;
    bool isPbufferTarget(int index) const;
    // Draws into the window again, in its own context: the objects of the window are released
    // there.
    void returnToWindowContext();

    OglWindowSystem* system;

    // ---- Helpers of the drawing concerns (matrices_ogl.cpp) ----
    // Runs operation(mode) on the matrix that parameter 0 of a MATRIX* command names.
    template <typename Operation>
    void onMatrix(CStatement* statement, Operation operation);
    // A vertex sent inside BEGIN and END counts for the frame.
    void countVertex();
};
