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
#include "render_gl/vertex_attributes_ogl.h"
#include "targets/back_end.h"
#include "targets/matrix_stack.h"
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
struct ProjectionBox;

// What a command needed and the driver lacks; each is logged once a run (LogMissingExtension).
enum class MissingExtension {
    PixelModeCombiner,
    PixelModeShader,
    PixelModeProgram,
    PixelModeProgramNv,
    VertexModeShader,
    VertexModeProgram,
    VertexModeProgramNv,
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
    // Gives the context just made the modelview and projection set before it existed.
    void LoadKeptMatrices();
    // A primitive that BEGIN left open ends (glEnd, counted as END counts) before any command
    // but the per-vertex ones and the interpreter's own that neither draw nor read the frame.
    void BeforeStatement(CStatement* statement) override;
    // Ends an open primitive with a line that says where it ended (e.g. "PRESENT at line 9") and
    // names the line of its BEGIN; nothing when none is open.
    void EndOpenPrimitive(const char* where);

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
    // The program bound on each target, by kind (the extension shader, ARB, NV, as
    // ProgramKindOGL counts them), null where none is: BINDPIXELPROGRAM and BINDVERTEXPROGRAM
    // set the one of the program's kind and clear the others (a pipeline has one program bound),
    // UNBIND* clears them, and the window opens with none. A target is on only while
    // the mode in force selects its kind and its program compiled; otherwise the pipeline is
    // fixed function, as Direct3D 9's is with no shader set.
    static constexpr int kProgramKinds = 3;
    CPixelProgramOGL* boundPixelPrograms[kProgramKinds] = {};
    CVertexProgramOGL* boundVertexPrograms[kProgramKinds] = {};
    // The kind whose target the last PIXELMODE or VERTEXMODE of the table selected, -1 for none
    // (FIXED, COMBINER); a mode outside the table leaves it.
    int pixelTargetKind = -1;
    int vertexTargetKind = -1;
    int openPrimitive = 0;
    int openPrimitiveLine = 0;  // the script line of its BEGIN
    int32_t verticesSinceBegin = 0;
    CFontOGL* font = nullptr;

    // The resource lists (functions and materials are CBackEnd's).
    ResourceList<CObjectOGL> objects;
    ResourceList<CTextureOGL> textures;
    ResourceList<CLightOGL> lights;
    ResourceList<CPixelProgramOGL> pixelPrograms;
    ResourceList<CVertexProgramOGL> vertexPrograms;

    CObjectOGL* recordingObject = nullptr;
    // The identity from construction on, as GL's own; before the window has a context it is
    // the only modelview there is.
    Matrix4 modelview;
    // The script's projection while DRAWIMAGE or COPYPIXELS draws under the pixel projection.
    Matrix4 heldProjection;
    // The projection the commands set while there is no context (the context takes it when it
    // is made); GL's own from then on.
    Matrix4 projectionWithoutContext;
    // PUSHMATRIX's saved modelview matrices (GL's own stack is not used).
    MatrixStack<Matrix4> modelviewStack;
    // GL's current vertex attributes as the script set them outside objects.
    VertexAttributesOGL scriptAttributes;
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
    // The driver's glClipControl (OpenGL 4.5, GL_ARB_clip_control), looked up with the first
    // pbuffer target; null when the driver lacks it. Every pbuffer context draws with the origin
    // at the upper left, so that a target's first row is the top of its picture, as a texture's
    // and a Direct3D 9 target's are.
    PFNGLCLIPCONTROLPROC clipControl = nullptr;
    bool clipControlSought = false;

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
    // Each fragment (vertex) target on or off as the mode in force and the program bound there
    // say, in the order of the mode's table, where its extension is present.
    void ApplyFragmentTargets();
    void ApplyVertexTargets();
    // The window's context exists and its programs are built: nothing is bound (the build left
    // the last program it compiled). The program commands given before the window run after
    // it (CBackEnd::RunKeptProgramCommands).
    void StartProgramPipelines();
    // Drawing has moved into another context (DRAWBUFFER): the programs bound and the targets
    // on as the modes say, there too (the programs themselves are shared).
    void CarryProgramPipelines();
    // No program is bound any more (the GL objects are being released); GL is not called.
    void ForgetProgramBindings();
    // PRINTXY's text: both pipelines fixed function, for good (the modes become FIXED; the bound
    // programs stay bound for a later mode).
    void UseFixedFunctionPipelines();

    // Every draw calls this before it starts (before glBegin, glDrawArrays or glDrawElements):
    // in PROGRAM vertex mode it writes the rows that VERTEXTRACKMATRIX asked for, from GL's
    // current matrices, into the bound ARB vertex program's local parameters (in PROGRAMNV mode
    // the rows that glTrackMatrixNV cannot track into the NV program parameters).
    void UploadTrackedMatrices();
    // One log line naming the command and the extension it needed, the first time only.
    void LogMissingExtension(MissingExtension kind, const char* command, const char* extension);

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
    bool missingInverseLogged = false;  // a tracked inverse that does not exist has been told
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
    // The effect of PIXELMODE and VERTEXMODE for the mode stored (states_ogl.cpp).
    void switchPixelPipeline();
    void switchVertexPipeline();
    // One target of a kind on or off as the mode and its program say.
    void setFragmentTarget(int kind);
    void setVertexTarget(int kind);
    // Binds the program on the target of its kind and switches that target as the mode says
    // (programs_ogl.cpp).
    void bindPixelProgram(CPixelProgramOGL* program);
    void bindVertexProgram(CVertexProgramOGL* program);
    template <typename Program>
    void bindOnPipeline(Program* program, Program* (&bound)[kProgramKinds], int targetKind,
                        void (CBackEndOGL::*bindNeutral)(int), void (CBackEndOGL::*setTarget)(int));
    // The target of that kind gets its neutral name (the extension shaders 0), which draws
    // nothing and is never drawn with: its target is off while it is bound.
    void bindNeutralFragmentProgram(int kind);
    void bindNeutralVertexProgram(int kind);

    // Present, Blit and Swap: the limiter, the frame counts, the swap.
    void presentFrame();
    void setPredefinedVariables();
    // The light model of every context the renderer draws in (lights_ogl.cpp): the lit specular
    // colour added after texturing, as Direct3D 9 adds it, and no secondary colour added while a
    // vertex program draws. keepColorControl sets it again when the vertex pipeline changed it.
    void applyLightModel();
    void keepColorControl();
    GLenum wantedColorControl() const;
    GLenum colorControl = GL_SEPARATE_SPECULAR_COLOR;  // what the current context has
    void generateNeutralPrograms();                    // programs_ogl.cpp
    void releaseRenderTargets();                       // render_target_ogl.cpp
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
    // The script's projection is held, and restoreScriptProjection loads it and the modelview
    // copy again afterwards.
    void setPixelProjection();
    void restoreScriptProjection();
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
    // A pbuffer target that was made (it has a context of its own).
    bool isPbufferTarget(int index) const;
    // The record of a target that was made (a pbuffer or uber memory), else null: one that could
    // not be made draws into the window.
    CRenderTargetOGL* madeTarget(int index) const;
    // Whether what pair 0 draws into has its first row at the top of the picture (a pbuffer
    // drawn with the upper-left origin): its pixel commands and the capture turn the rows.
    bool drawsTopRowFirst() const;
    // Looks glClipControl up once (a line when the driver lacks it).
    void findClipControl();
    // Places the raster position at pixel (x, y) of what is drawn into, also outside it, where
    // glRasterPos alone would leave it invalid and the pixels undrawn: the position is set
    // inside and moved by a bitmap of no pixels.
    void placeRaster(int x, int y);
    // Draws into the window again, in its own context: the objects of the window are released
    // there.
    void returnToWindowContext();

    OglWindowSystem* system;

    // ---- Helpers of the drawing concerns (matrices_ogl.cpp) ----
    // Changes the matrix that parameter 0 of a MATRIX* command names: glCall on GL's, or without
    // a context matrix replacing or multiplied onto the kept one; gives that matrix's GL mode.
    template <typename GlCall>
    GLenum onMatrix(CStatement* statement, const Matrix4& matrix, bool replaces, GlCall glCall);
    // The modelview times factor: glCall on GL's and the copy read back, or the copy alone
    // without a context.
    template <typename GlCall>
    void multiplyModelview(const Matrix4& factor, GlCall glCall);
    // Without a context: the kept modelview or projection replaced by matrix, or multiplied by
    // it (the other matrices live in a context only).
    void keepMatrixChange(GLenum mode, const Matrix4& matrix, bool replaces);
    // The projection of FRUSTUM and ORTHO (and FRUSTUMFOV's box) replaces GL's, or the kept one.
    void loadProjection(const ProjectionBox& box, bool perspective);
    // The box's frustum becomes the one objects are culled by.
    void setFrustum(const ProjectionBox& box);
    // A vertex sent inside BEGIN and END counts for the frame.
    void countVertex();
    // glEnd of the open primitive, with its counts.
    void finishPrimitive();
};
