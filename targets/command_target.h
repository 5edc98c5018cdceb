// The interface that every renderer and every resource answers: one operation per drawing
// command of the script language.
//
// How a command reaches its operation:
//  1. The start-up creates one renderer; CInterpreter::SetBackEnd makes it the bottom of the
//     interpreter's stack of targets and stores the interpreter in its owner field (as the
//     CTargetOwner interface of targets/target_owner.h).
//  2. Before "main" runs, the interpreter calls CreateResources on the renderer, which makes one
//     unbuilt resource object per definition block.
//  3. Each statement of the script calls the operation of its command's name on the current
//     target (the top of the stack) with the statement; the operation reads its parameters
//     through GetParamInt, GetParamFloat, GetParamText and GetParam. Before every statement it
//     runs, control flow included, the interpreter calls BeforeStatement on the current target.
//  4. While a renderer builds a resource it pushes it (BeginDefinition), runs the resource's
//     block, so the same command words reach the resource, and pops it (EndDefinition, where the
//     resource compiles, uploads or freezes what its block gave it).
//  5. An operation that a target does not implement falls to the default, which calls the empty
//     hook Unsupported: the command does nothing and the script goes on.
#pragma once

#include <cstdint>

class CTargetOwner;
class CStatement;
class Picture;

// Triangles and vertices drawn since the last present.
struct FrameStats {
    uint32_t triangles = 0;
    uint32_t vertices = 0;
};

class CCommandTarget {
public:
    // Renderers and resources are deleted through this base.
    virtual ~CCommandTarget() = default;

    // The empty hook of every operation a target does not implement.
    virtual void Unsupported() {}
    // Called before the interpreter runs each statement while this target is current, control
    // flow and the interpreter's own commands too; nothing by default. (The OpenGL renderer ends
    // a primitive that BEGIN left open before a command that cannot run inside one.)
    virtual void BeforeStatement(CStatement* statement) {}

    // Resources: bound by the renderer when a command names them, built between push and pop.
    virtual void Bind(CStatement* statement) { Unsupported(); }
    virtual void Unbind(CStatement* statement) { Unsupported(); }
    virtual void BeginDefinition() {}
    virtual void EndDefinition() {}

    // Window and buffers.
    virtual void ColorDepth(CStatement* statement) { Unsupported(); }
    virtual void Buffers(CStatement* statement) { Unsupported(); }
    virtual void ZBufferDepth(CStatement* statement) { Unsupported(); }
    virtual void StencilDepth(CStatement* statement) { Unsupported(); }
    // windowed is 1 for WINDOW, 0 for FULLSCREEN.
    virtual void OpenWindow(CStatement* statement, int windowed) { Unsupported(); }
    virtual void Close() { Unsupported(); }
    virtual void Caption(CStatement* statement) { Unsupported(); }
    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }

    // Textures.
    virtual void Format(CStatement* statement) { Unsupported(); }
    virtual void TexSize(CStatement* statement) { Unsupported(); }
    virtual void TexAtan(CStatement* statement) { Unsupported(); }
    virtual void TexFile(CStatement* statement) { Unsupported(); }
    virtual void SetPixel1D(CStatement* statement) { Unsupported(); }
    virtual void SetPixel2D(CStatement* statement) { Unsupported(); }
    virtual void SetPixel3D(CStatement* statement) { Unsupported(); }
    virtual void TexUpload(CStatement* statement) { Unsupported(); }
    virtual void MinFilter(CStatement* statement) { Unsupported(); }
    virtual void MagFilter(CStatement* statement) { Unsupported(); }
    virtual void Anisotropy(CStatement* statement) { Unsupported(); }
    virtual void AddressMode(CStatement* statement) { Unsupported(); }
    virtual void TexBindToRenderTarget(CStatement* statement) { Unsupported(); }
    virtual void TexNoise3D(CStatement* statement) { Unsupported(); }
    virtual void TexChess(CStatement* statement) { Unsupported(); }

    // Program texts.
    virtual void PixelProgramFromFile(CStatement* statement) { Unsupported(); }
    virtual void PixelProgramText(CStatement* statement) { Unsupported(); }
    virtual void VertexProgramFromFile(CStatement* statement) { Unsupported(); }
    virtual void VertexProgramText(CStatement* statement) { Unsupported(); }

    // Frames.
    virtual void Present(CStatement* statement) { Unsupported(); }
    virtual void Blit(CStatement* statement) { Unsupported(); }
    virtual void Swap(CStatement* statement) { Unsupported(); }
    virtual void Sync(CStatement* statement) { Unsupported(); }
    // Whether Sync presents a frame here, so that the counters count SYNC as they count PRESENT.
    virtual bool SyncPresents() { return false; }
    // Called once before "main" with the first top-level statement.
    virtual void CreateResources(CStatement* first) { Unsupported(); }
    virtual void Clear(CStatement* statement) { Unsupported(); }
    virtual void ClearColor(CStatement* statement) { Unsupported(); }
    virtual void ClearDepth(CStatement* statement) { Unsupported(); }
    virtual void ClearStencil(CStatement* statement) { Unsupported(); }

    // Matrices.
    virtual void Identity(CStatement* statement) { Unsupported(); }
    virtual void MultMatrix(CStatement* statement) { Unsupported(); }
    virtual void LoadMatrix(CStatement* statement) { Unsupported(); }
    virtual void FrustumFov(CStatement* statement) { Unsupported(); }
    virtual void Frustum(CStatement* statement) { Unsupported(); }
    virtual void RasOnly(CStatement* statement) { Unsupported(); }
    virtual void Ortho(CStatement* statement) { Unsupported(); }
    virtual void Translate(CStatement* statement) { Unsupported(); }
    virtual void Rotate(CStatement* statement) { Unsupported(); }
    virtual void Scale(CStatement* statement) { Unsupported(); }
    virtual void PushMatrix(CStatement* statement) { Unsupported(); }
    virtual void PopMatrix(CStatement* statement) { Unsupported(); }
    virtual void MatrixIdentity(CStatement* statement) { Unsupported(); }
    virtual void MatrixFrustum(CStatement* statement) { Unsupported(); }
    virtual void MatrixOrtho(CStatement* statement) { Unsupported(); }
    virtual void MatrixTranslate(CStatement* statement) { Unsupported(); }
    virtual void MatrixRotate(CStatement* statement) { Unsupported(); }
    virtual void MatrixScale(CStatement* statement) { Unsupported(); }
    virtual void MatrixMultiply(CStatement* statement) { Unsupported(); }
    virtual void MatrixLoad(CStatement* statement) { Unsupported(); }
    virtual void MatrixLookAt(CStatement* statement) { Unsupported(); }

    // Immediate mode and geometry objects.
    virtual void Begin(CStatement* statement) { Unsupported(); }
    virtual void End(CStatement* statement) { Unsupported(); }
    virtual void Normal3f(CStatement* statement) { Unsupported(); }
    virtual void TexCoord2f(CStatement* statement) { Unsupported(); }
    virtual void TexCoord3f(CStatement* statement) { Unsupported(); }
    virtual void TexCoord4f(CStatement* statement) { Unsupported(); }
    virtual void Color3f(CStatement* statement) { Unsupported(); }
    virtual void Color4f(CStatement* statement) { Unsupported(); }
    virtual void Specular3f(CStatement* statement) { Unsupported(); }
    virtual void Vertex2f(CStatement* statement) { Unsupported(); }
    virtual void Vertex3f(CStatement* statement) { Unsupported(); }
    virtual void Vertex4f(CStatement* statement) { Unsupported(); }
    virtual void FogCoord(CStatement* statement) { Unsupported(); }
    virtual void UseMaterial(CStatement* statement) { Unsupported(); }
    virtual void Triangle(CStatement* statement) { Unsupported(); }
    virtual void TriangleFan(CStatement* statement) { Unsupported(); }
    virtual void TriangleStrip(CStatement* statement) { Unsupported(); }
    virtual void TriangleList(CStatement* statement) { Unsupported(); }
    virtual void ObjectFit(CStatement* statement) { Unsupported(); }

    // Binding and drawing resources.
    virtual void BindTexture(CStatement* statement) { Unsupported(); }
    virtual void UnbindTexture(CStatement* statement) { Unsupported(); }
    virtual void RenderObject(CStatement* statement) { Unsupported(); }
    virtual void RenderObjectImmediate(CStatement* statement) { Unsupported(); }
    virtual void RenderSortedObject(CStatement* statement) { Unsupported(); }
    virtual void Tesselate(CStatement* statement) { Unsupported(); }
    // The name stays the caller's: a renderer copies what it keeps.
    virtual void BeginRenderToObject(const char* objectName, int capture) { Unsupported(); }
    virtual void EndRenderToObject() { Unsupported(); }

    // Render states.
    virtual void Culling(CStatement* statement) { Unsupported(); }
    virtual void ZMode(CStatement* statement) { Unsupported(); }
    virtual void ColorMask(CStatement* statement) { Unsupported(); }
    virtual void AlphaTest(CStatement* statement) { Unsupported(); }
    virtual void StencilMode(CStatement* statement) { Unsupported(); }
    virtual void StencilOp(CStatement* statement) { Unsupported(); }
    virtual void Blend(CStatement* statement) { Unsupported(); }
    virtual void TexEnv(CStatement* statement) { Unsupported(); }

    // Programs.
    virtual void PixelMode(CStatement* statement) { Unsupported(); }
    virtual void BindPixelProgram(CStatement* statement) { Unsupported(); }
    virtual void UnbindPixelProgram(CStatement* statement) { Unsupported(); }
    virtual void PixelConstant(CStatement* statement) { Unsupported(); }
    virtual void VertexMode(CStatement* statement) { Unsupported(); }
    virtual void VertexTrackMatrix(CStatement* statement) { Unsupported(); }
    virtual void BindVertexProgram(CStatement* statement) { Unsupported(); }
    virtual void UnbindVertexProgram(CStatement* statement) { Unsupported(); }
    virtual void VertexConstant(CStatement* statement) { Unsupported(); }

    // Lights and materials.
    virtual void Lighting(CStatement* statement) { Unsupported(); }
    virtual void BindLight(CStatement* statement) { Unsupported(); }
    virtual void UnbindLight(CStatement* statement) { Unsupported(); }
    virtual void SetLightDir(CStatement* statement) { Unsupported(); }
    virtual void SetLightSpotDir(CStatement* statement) { Unsupported(); }
    virtual void SetLightPos(CStatement* statement) { Unsupported(); }
    virtual void MaterialAmbient(CStatement* statement) { Unsupported(); }
    virtual void MaterialDiffuse(CStatement* statement) { Unsupported(); }
    virtual void MaterialSpecular(CStatement* statement) { Unsupported(); }
    virtual void MaterialEmission(CStatement* statement) { Unsupported(); }
    virtual void MaterialShininess(CStatement* statement) { Unsupported(); }

    // Render targets, pacing and the rest.
    virtual void CreateRenderTarget(CStatement* statement) { Unsupported(); }
    virtual void DrawBuffer(CStatement* statement) { Unsupported(); }
    virtual void MaxFps(CStatement* statement) { Unsupported(); }
    virtual void Custom(CStatement* statement) { Unsupported(); }
    virtual void ReadPixelsTest(CStatement* statement) { Unsupported(); }
    virtual void LoadAnim(CStatement* statement) { Unsupported(); }
    virtual void RenderAnimFrame(CStatement* statement) { Unsupported(); }
    virtual void Smoothing(CStatement* statement) { Unsupported(); }
    virtual void LineWidth(CStatement* statement) { Unsupported(); }
    virtual void DrawImage(CStatement* statement) { Unsupported(); }
    virtual void CopyPixels(CStatement* statement) { Unsupported(); }
    virtual void PrintXY(CStatement* statement) { Unsupported(); }
    // A new picture of the colour buffer, which the caller deletes; null when there is none.
    virtual Picture* CaptureImage() {
        Unsupported();
        return nullptr;
    }
    // The renderer's counts of the frame being drawn; null for a target that draws nothing.
    virtual FrameStats* GetFrameStats() { return nullptr; }
    virtual void AttachToTexture(CStatement* statement) { Unsupported(); }
    virtual void AttachToObject(CStatement* statement) { Unsupported(); }
    virtual void AttachToBuffer(CStatement* statement) { Unsupported(); }
    // 1 when a key was pressed since the last call.
    virtual int Key() {
        Unsupported();
        return 0;
    }
    // The renderer's window (an HWND), null when it has none.
    virtual void* GetWindowHandle() { return nullptr; }

    // The interpreter that owns the renderer; null for resources.
    CTargetOwner* owner = nullptr;
};
