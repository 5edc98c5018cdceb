// The Direct3D 9 renderer: the window and its window procedure, d3d9.dll loaded at run time, the
// device made from the -M, -V and -S options, the predefined script variables, the build of every
// resource when the window opens, the frame commands and the lookups by name that the resource
// classes use.
//
// The whole frame lives inside one Direct3D scene: it is begun when the window opens and after
// every present and ended just before every present, so every drawing command of the script
// runs between BeginScene and EndScene.
#pragma once

#include <windows.h>

#include <d3d9.h>
#include <d3dx9math.h>

#include "foundation/grow_array.h"
#include "render_d3d9/light_rules_dx9.h"
#include "render_d3d9/matrix_rules_dx9.h"
#include "targets/back_end.h"
#include "targets/matrix_stack.h"

class CFontDX9;
class CLightDX9;
class CObjectDX9;
class CPixelProgramDX9;
class CRenderTargetDX9;
class CTextureDX9;
class CVertexProgramDX9;

class CBackEndDX9 : public CBackEnd {
public:
    // The texts of -M, -V and -S, each possibly null.
    CBackEndDX9(const char* deviceTypeOption, const char* vertexProcessingOption,
                const char* syncOption);
    // Deletes the resources, then closes.
    ~CBackEndDX9() override;
    CBackEndDX9(const CBackEndDX9&) = delete;
    CBackEndDX9& operator=(const CBackEndDX9&) = delete;

    void OpenWindow(CStatement* statement, int windowed) override;
    void Present(CStatement* statement) override;
    void Blit(CStatement* statement) override;
    void Swap(CStatement* statement) override;
    void Sync(CStatement* statement) override;
    // SYNC presents on this renderer.
    bool SyncPresents() override { return true; }
    void Clear(CStatement* statement) override;
    void ClearColor(CStatement* statement) override;
    void ClearDepth(CStatement* statement) override;
    void ClearStencil(CStatement* statement) override;
    void* GetWindowHandle() override { return window; }
    // DRAWIMAGE draws nothing here; a file that cannot be opened still gets its line.
    void DrawImage(CStatement* statement) override { DrawImageFileOpens(statement); }
    // The window is gone (by CLOSE or by the user): its handles are forgotten.
    void WindowDestroyed() override;
    // The window's back buffer, read before the frame is presented; null when it cannot be read.
    Picture* CaptureImage() override;
    // Drawing geometry objects (objects_dx9.cpp).
    void RenderObject(CStatement* statement) override;
    void RenderSortedObject(CStatement* statement) override;
    void RenderObjectImmediate(CStatement* statement) override;
    void Tesselate(CStatement* statement) override;
    // Binding textures (textures_dx9.cpp).
    void BindTexture(CStatement* statement) override;
    void UnbindTexture(CStatement* statement) override;
    // Every texture the renderer sets on a unit goes through here, so that the fixed-function
    // stages combine the units' textures as OpenGL's texture units do.
    void SetStageTexture(DWORD unit, IDirect3DBaseTexture9* texture);
    // Sets the operations of every fixed-function stage from the units that hold a texture.
    void applyTextureStages();

    // ---- Matrices (matrices_dx9.cpp) ----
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
    void VertexTrackMatrix(CStatement* statement) override;
    // FRUSTUMFOV: angles in degrees; the aspect is the ratio of the two angles.
    virtual void SetPerspective(float fovX, float fovY, float nearPlane, float farPlane);
    // Tracked rows that a change re-uploads into the vertex shader constants.
    void UploadModelviewConstants();
    void UploadProjectionConstants();
    void UploadGenericMatrixConstants(int index);
    void UploadAllTrackConstants();
    // Tracking lasts one frame: every present forgets it.
    void FreeTrackedMatrices();
    // Sets the device's transforms from the matrices kept before it existed.
    void applyKeptTransforms();
    // Before an object draws: each unit's texture matrix in the form for the size of the
    // object's coordinate set of that number.
    void MatchTextureMatrices(const int texCoordSizes[8]);
    // Before an object draws: the device's projection moved by half a pixel of the render
    // target drawn into now (the window's or the selected target's), made again when the
    // target's size is not the one it was made for.
    void MatchProjectionToTarget();

    // ---- Render states, programs and the text colour (states_dx9.cpp) ----
    void Culling(CStatement* statement) override;
    void ZMode(CStatement* statement) override;
    void AlphaTest(CStatement* statement) override;
    void Blend(CStatement* statement) override;
    void Lighting(CStatement* statement) override;
    // Before an object draws: the specular colour is added only where lighting computes one.
    void ApplySpecularSum();
    // Whether the device holds a vertex shader, or a pixel shader, for the next draw.
    bool VertexShaderBound() const;
    bool PixelShaderBound() const;
    void PixelMode(CStatement* statement) override;
    void BindPixelProgram(CStatement* statement) override;
    void UnbindPixelProgram(CStatement* statement) override;
    void PixelConstant(CStatement* statement) override;
    void VertexMode(CStatement* statement) override;
    void BindVertexProgram(CStatement* statement) override;
    void UnbindVertexProgram(CStatement* statement) override;
    void VertexConstant(CStatement* statement) override;
    void Color3f(CStatement* statement) override;
    void Color4f(CStatement* statement) override;

    // ---- Lights and materials (lights_dx9.cpp) ----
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
    // The material and ambient light of a new device: OpenGL's defaults.
    void applyLightingDefaults();

    // Whether the device takes textures of that format in the current display mode's format.
    bool CheckTextureFormat(D3DFORMAT format);

    // Lookups by name: the first entry of the list whose name equals it without regard to case;
    // null for a null name or no match.
    CObjectDX9* FindObject(const char* name);
    CTextureDX9* FindTexture(const char* name);
    CLightDX9* FindLight(const char* name);
    CPixelProgramDX9* FindPixelProgram(const char* name);
    CVertexProgramDX9* FindVertexProgram(const char* name);
    CRenderTargetDX9* FindRenderTarget(const char* name);

    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HMODULE library = nullptr;
    IDirect3D9*(WINAPI* createEntry)(UINT) = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    DWORD behaviourFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    UINT presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // The back buffer and depth-stencil surface as they were right after the device was made.
    IDirect3DSurface9* defaultColorSurface = nullptr;
    IDirect3DSurface9* defaultDepthSurface = nullptr;
    D3DCAPS9 deviceCaps = {};
    // PRINTXY's colour, set by COLOR3F, COLOR4F and MATERIALDIFFUSE.
    D3DCOLOR textColor = 0xFFFFFFFF;
    D3DCOLOR clearColor = 0;
    float clearDepth = 1.0f;
    DWORD clearStencil = 0;
    D3DPRESENT_PARAMETERS presentParameters = {};
    D3DXMATRIX world;
    D3DXMATRIX view;
    D3DXMATRIX projection;
    // RASONLY's projection is the identity, which OpenGL reads with its clip depths of -1 to 1:
    // the device takes them to 0 to 1 until another projection replaces it, so that a depth
    // drawn there compares alike with later ones, and z from -1 to 0 is drawn, not clipped.
    bool rasterOnlyDepths = false;
    ID3DXMatrixStack* matrixStack = nullptr;

    // The resource lists (functions and materials are CBackEnd's); each count, not the array's
    // own, is the number of entries in use.
    ResourceList<CObjectDX9> objects;
    ResourceList<CTextureDX9> textures;
    ResourceList<CLightDX9> lights;
    ResourceList<CPixelProgramDX9> pixelPrograms;
    ResourceList<CVertexProgramDX9> vertexPrograms;
    int renderTargetCount = 0;
    GrowArray<CRenderTargetDX9*> renderTargets;

    int vertexMode = 2;  // FIXED
    CVertexProgramDX9* currentVertexProgram = nullptr;
    int pixelMode = 2;  // FIXED
    CPixelProgramDX9* currentPixelProgram = nullptr;

    // ---- Matrices (matrices_dx9.cpp) ----
    D3DXMATRIX genericMatrices[8];
    D3DXMATRIX textureMatrices[8];
    // The coordinate size each unit's device texture transform was made for (2, 4, or 3 for any
    // other size).
    int textureMatrixInput[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    MatrixTrackTableDX9 trackTable;
    bool missingInverseLogged = false;  // a tracked inverse that does not exist has been told
    // PUSHMATRIX's saved world matrices.
    MatrixStack<D3DXMATRIX> worldStack;
    // The render target size the device's projection was last moved for.
    DWORD projectionTargetWidth = 0;
    DWORD projectionTargetHeight = 0;

    // Which fixed-function stages hold a texture.
    static constexpr int kTextureStages = 8;
    bool stageTextured[kTextureStages] = {};

    // ---- Lights and materials (lights_dx9.cpp) ----
    bool lightingOn = false;
    D3DMATERIAL9 material = {};
    // The device's light slots as OpenGL keeps its lights.
    LightSlotDX9 lightSlots[kLightSlotsDX9];

    // ---- Render targets and text (render_target_dx9.cpp, font_dx9.cpp) ----
    void CreateRenderTarget(CStatement* statement) override;
    void DrawBuffer(CStatement* statement) override;
    void PrintXY(CStatement* statement) override;
    // The depth and stencil bits of the depth-stencil surface that drawing uses now: the
    // window's, or the selected render target's (0 when it has none). CLEAR clears only those.
    int DrawDepthBits() const;
    int DrawStencilBits() const;
    CFontDX9* font = nullptr;
    // The render target of slot 0, null while slot 0 draws into the back buffer.
    CRenderTargetDX9* drawTarget = nullptr;
    // What the device's last release at CLOSE left of its count: 0 when every device object of
    // the renderer was let go before it.
    ULONG deviceReferencesLeft = 0;

protected:
    void NewObject(CStatement* definition) override;
    void NewTexture(CStatement* definition) override;
    void NewLight(CStatement* definition) override;
    void NewPixelProgram(CStatement* definition) override;
    void NewVertexProgram(CStatement* definition) override;
    void DeleteResources() override;
    // CLOSE's teardown, also run by the destructor.
    void CloseWindow() override;
    void SetWindowTitle(const char* title) override;

private:
    // ---- Matrices (matrices_dx9.cpp) ----
    void uploadTrackedRows(int upload, int genericIndex);
    void setTransform(uint32_t transform, const D3DXMATRIX& matrix);
    // The device's projection: the matrix moved by half a pixel of the current render target.
    void setDeviceProjection(const D3DXMATRIX& matrix);
    void setWorld(const D3DXMATRIX& matrix);
    void setProjection(const D3DXMATRIX& matrix);
    void applyTextureMatrix(int unit);
    D3DXMATRIX* matrixOf(const MatrixTargetDX9& target);
    // A MATRIX* command: the target of parameter 0 becomes factor, or factor × target.
    void changeMatrix(CStatement* statement, const D3DXMATRIX& factor, bool multiply);

    // ---- Lights and materials (lights_dx9.cpp) ----
    // Hands the slot's light to the device (which keeps it on or off as it was).
    void applyLightSlot(int slot);
    // The slot and the vector of SETLIGHTPOS, SETLIGHTDIR and SETLIGHTSPOTDIR; false when there
    // is no device or no such slot (said in the log).
    bool lightVectorCommand(CStatement* statement, const char* command, int& slot, float vector[3]);
    void setMaterial();

    // ---- Render targets and text ----
    void createFont();
    // Both run before the device is released.
    void releaseFont();
    void releaseRenderTargets();
    // CREATERENDERTARGET of a name that exists: the target keeps its objects when they serve the
    // new request, else it is made again in place and what drew into it or sampled it follows.
    void remakeRenderTarget(CRenderTargetDX9* target, CStatement* statement);
    // Makes the target's objects, unless its request is one neither renderer makes.
    void makeRenderTarget(CRenderTargetDX9* target);
    // Every unit that samples `from` samples `to` instead.
    void replaceSampledTexture(IDirect3DBaseTexture9* from, IDirect3DBaseTexture9* to);
    void stopSamplingDrawTargets(CRenderTargetDX9* const* selected);

    // Steps of OpenWindow.
    void createWindow(bool windowed);
    bool loadDirect3D();
    void createDevice(bool windowed);
    void setPredefinedVariables();
    void setInitialState();
    void buildResources();
    // Every failure that leaves the run without a device ends the process.
    [[noreturn]] void exitWithoutDevice();
};
