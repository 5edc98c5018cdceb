/*
 * A Direct3D 9 renderer for the script commands. The constructor loads D3DX and records the device
 * options and starting matrices. OpenWindow then builds the window, loads d3d9.dll by hand,
 * creates the device, publishes its capabilities as script variables and builds every resource
 * defined so far. It leaves a scene begun, and Present ends and reopens the scene around each
 * present, so a scene stays open between frames. CloseWindow undoes the setup in reverse:
 * resources, surfaces, device, the Direct3D object, the window and finally the DLL their code
 * lives in. Lookups go through the per-kind lists filled by the New methods.
 */
#include "render_d3d9/back_end_dx9.h"

#include <dxerr9.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/debug_log.h"
#include "foundation/platform.h"
#include "foundation/string_helpers.h"
#include "render_d3d9/back_end_rules_dx9.h"
#include "render_d3d9/font_dx9.h"
#include "render_d3d9/lights_dx9.h"
#include "render_d3d9/objects_dx9.h"
#include "render_d3d9/programs_dx9.h"
#include "render_d3d9/render_target_dx9.h"
#include "render_d3d9/textures_dx9.h"
#include "targets/target_owner.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/parser.h"
#include "targets/renderer_window_win32.h"

namespace {

const char kWindowClass[] = "VantorDX9BackendWindow";

// Releases only a non-null interface and nulls the pointer, so a second teardown, such as the
// destructor after CLOSE, releases nothing twice.
template <typename Interface>
void release(Interface*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

CBackEndDX9::CBackEndDX9(const char* deviceTypeOption, const char* vertexProcessingOption,
                         const char* syncOption) {
    // D3DX loads at its first call (an OpenGL run never loads it), and a call that finds no DLL
    // would end the process by an exception: without it the run fails here, said in the log.
    if (LoadLibraryA("d3dx9_43.dll") == nullptr) {
        DebugLog::print("Direct3D 9 is not available: cannot load d3dx9_43.dll\n");
        exitWithoutDevice();
    }
    DeviceOptionsDX9 options =
        chooseDeviceOptionsDX9(deviceTypeOption, vertexProcessingOption, syncOption);
    deviceType = static_cast<D3DDEVTYPE>(options.deviceType);
    behaviourFlags = options.behaviourFlags;
    presentationInterval = options.presentationInterval;
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&projection);
    // The look-at gives the identity matrix. Its z axis is eye - at = (0, 0, 1), x is up × z = (1,
    // 0, 0), and y is z × x = (0, 1, 0).
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, -1.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    for (int i = 0; i < 8; ++i) {
        D3DXMatrixIdentity(&genericMatrices[i]);
        D3DXMatrixIdentity(&textureMatrices[i]);
    }
    captionPrefix = "Vantor DX9: ";
}

// CloseWindow repeats DeleteResources and tests every handle for null, so it does nothing further
// after an earlier CLOSE.
CBackEndDX9::~CBackEndDX9() {
    DeleteResources();
    CloseWindow();  // lets the render targets and the font go too
}

// Nulling the current programs keeps later draws from reaching programs the lists just deleted.
void CBackEndDX9::DeleteResources() {
    objects.DeleteAll();
    textures.DeleteAll();
    lights.DeleteAll();
    pixelPrograms.DeleteAll();
    vertexPrograms.DeleteAll();
    currentPixelProgram = nullptr;
    currentVertexProgram = nullptr;
}

// Definitions only go into the lists here; buildResources builds whatever the lists hold when the
// window opens.
void CBackEndDX9::NewObject(CStatement* definition) {
    objects.Append(new CObjectDX9(this, definition));
}
void CBackEndDX9::NewTexture(CStatement* definition) {
    textures.Append(new CTextureDX9(this, definition));
}
void CBackEndDX9::NewLight(CStatement* definition) {
    lights.Append(new CLightDX9(this, definition));
}
void CBackEndDX9::NewPixelProgram(CStatement* definition) {
    pixelPrograms.Append(new CPixelProgramDX9(this, definition));
}
void CBackEndDX9::NewVertexProgram(CStatement* definition) {
    vertexPrograms.Append(new CVertexProgramDX9(this, definition));
}

// The order matters. The device must exist before its capabilities are read, the capabilities
// before the script variables that report them, and the state and resources before the kept
// commands run.
void CBackEndDX9::OpenWindow(CStatement* statement, int windowed) {
    // A second window would leave the first window, its device and every resource built for it
    // behind: the first one stays the renderer's.
    if (window != nullptr || device != nullptr) {
        DebugLog::print("%s: a window is already open\n", windowed ? "WINDOW" : "FULLSCREEN");
        return;
    }
    if (!WindowSizeAllowed(statement, windowed))
        return;
    // Parameters 0 and 1 of WINDOW or FULLSCREEN give the width and height that createWindow and
    // createDevice use.
    windowWidth = GetParamInt(statement, 0);
    windowHeight = GetParamInt(statement, 1);
    createWindow(windowed != 0);
    if (!loadDirect3D())
        exitWithoutDevice();
    createDevice(windowed != 0);
    device->GetDeviceCaps(&deviceCaps);
    setPredefinedVariables();
    // These calls add a reference to the back buffer and the depth surface, which CloseWindow
    // releases. They stay held so that drawing can return to them after a render target.
    device->GetRenderTarget(0, &defaultColorSurface);
    device->GetDepthStencilSurface(&defaultDepthSurface);
    // A failed matrix stack stays null; release skips it at close.
    if (FAILED(D3DXCreateMatrixStack(0, &matrixStack)))
        matrixStack = nullptr;
    setInitialState();
    createFont();
    buildResources();
    // This opens the first scene, and Present ends it before presenting and begins the next.
    device->BeginScene();
    RunKeptProgramCommands();
}

void CBackEndDX9::createWindow(bool windowed) {
    window =
        createRendererWindow(this, kWindowClass, "Vantor DX9", windowed, windowWidth, windowHeight);
    deviceContext = window ? GetDC(window) : nullptr;
}

// Each of the three steps logs its own failure, and the function returns false at the first step
// that fails.
bool CBackEndDX9::loadDirect3D() {
    library = LoadLibraryA("d3d9.dll");
    if (library == nullptr) {
        DebugLog::print("Direct3D 9 is not available: cannot load d3d9.dll\n");
        return false;
    }
    createEntry = reinterpret_cast<IDirect3D9*(WINAPI*)(UINT)>(
        reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
    if (createEntry == nullptr) {
        DebugLog::print("Direct3D 9 is not available: d3d9.dll has no Direct3DCreate9\n");
        return false;
    }
    direct3D = createEntry(D3D_SDK_VERSION);
    if (direct3D == nullptr) {
        DebugLog::print("Direct3D 9 is not available: Direct3DCreate9 failed\n");
        return false;
    }
    return true;
}

void CBackEndDX9::createDevice(bool windowed) {
    PresentChoiceDX9 choice = choosePresentParametersDX9(windowed, windowWidth, windowHeight,
                                                         colorDepth, zBufferDepth, stencilDepth);
    // Zeroing first leaves every field not set below at 0, including hDeviceWindow, so Direct3D
    // uses the focus window passed to CreateDevice.
    presentParameters = {};
    presentParameters.BackBufferWidth = choice.backBufferWidth;
    presentParameters.BackBufferHeight = choice.backBufferHeight;
    presentParameters.BackBufferFormat = static_cast<D3DFORMAT>(choice.backBufferFormat);
    presentParameters.BackBufferCount = choice.backBufferCount;
    presentParameters.Windowed = choice.windowed ? TRUE : FALSE;
    presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParameters.PresentationInterval = presentationInterval;
    presentParameters.EnableAutoDepthStencil = choice.enableAutoDepthStencil ? TRUE : FALSE;
    presentParameters.AutoDepthStencilFormat =
        static_cast<D3DFORMAT>(choice.autoDepthStencilFormat);

    HRESULT result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, deviceType, window, behaviourFlags,
                                            &presentParameters, &device);
    // A failed creation clears device before exiting, so nothing uses a partly made device.
    if (FAILED(result) || device == nullptr) {
        device = nullptr;
        DebugLog::print("cannot create the Direct3D 9 device: %s\n",
                        DXGetErrorDescription9A(result));
        exitWithoutDevice();
    }
}

void CBackEndDX9::exitWithoutDevice() {
    // Nothing the script draws could reach a frame, so the run is a failure, not a pass.
    exit(1);
}

void CBackEndDX9::setPredefinedVariables() {
    CParser* parser = owner ? owner->Parser() : nullptr;
    if (parser == nullptr)
        return;
    setvar_int(parser, "vntBACKEND", CONST_DX9, 0);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    // If the query fails, identifier stays zeroed and queried tells rendererDescriptionDX9 not to
    // trust its description.
    const bool queried =
        SUCCEEDED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier));
    setvar(parser, "vntRENDERER",
           rendererDescriptionDX9(queried, identifier.Description, sizeof identifier.Description)
               .c_str(),
           0);
    setvar_int(parser, "vntVSVERSION", vertexShaderVersionDX9(deviceCaps.VertexShaderVersion), 0);
    setvar_int(parser, "vntPSVERSION", pixelShaderVersionDX9(deviceCaps.PixelShaderVersion), 0);
}

// Lighting is off, the depth test passes every pixel, and clockwise triangles are culled until the
// script says otherwise.
void CBackEndDX9::setInitialState() {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Matrix commands before WINDOW kept their matrices for the device made now.
    applyKeptTransforms();
    applyLightingDefaults();
    // No unit holds a texture yet: every stage off, so the vertex colour is drawn.
    applyTextureStages();
}

void CBackEndDX9::buildResources() {
    BuildAll(objects);
    BuildAll(textures);
    // Lights are made with Create rather than BuildAll.
    for (int i = 0; i < lights.count; ++i) lights[i]->Create();
    BuildAll(pixelPrograms);
    BuildAll(vertexPrograms);
}

void CBackEndDX9::CloseWindow() {
    DeleteResources();  // their buffers and textures live in d3d9.dll, which is unloaded below
    release(matrixStack);
    releaseRenderTargets();
    releaseFont();
    release(defaultColorSurface);
    release(defaultDepthSurface);
    if (device != nullptr) {
        // Every texture, buffer, surface, shader and state block holds the device: what is left
        // after this release was never let go.
        deviceReferencesLeft = device->Release();
        device = nullptr;
        if (deviceReferencesLeft != 0)
            DebugLog::print("CLOSE: %lu Direct3D 9 device objects were not released\n",
                            deviceReferencesLeft);
    }
    release(direct3D);
    if (window != nullptr) {
        // The handle is copied into closing, so ReleaseDC and DestroyWindow use it whatever
        // becomes of window while it is destroyed.
        HWND closing = window;
        if (deviceContext)
            ReleaseDC(closing, deviceContext);
        deviceContext = nullptr;
        // WM_DESTROY posts the quit message, so the run ends before the next statement.
        DestroyWindow(closing);
        window = nullptr;
    }
    // d3d9.dll is freed last, once the device and the Direct3D object taken from it are released.
    if (library != nullptr) {
        FreeLibrary(library);
        library = nullptr;
        createEntry = nullptr;
    }
}

void CBackEndDX9::WindowDestroyed() {
    // The handle may be given to another window from now on: nothing may use it again. The
    // device is released by CLOSE or the destructor; the run ends before the next statement.
    window = nullptr;
    deviceContext = nullptr;
    if (owner)
        owner->Quit();
}

void CBackEndDX9::SetWindowTitle(const char* title) {
    if (window)
        SetWindowTextA(window, title);
}

// The scene is ended before the present and begun again after it. The frame statistics are reset
// and tracked matrices are freed between frames. Without a device, only the waiting and the
// bookkeeping run.
void CBackEndDX9::Present(CStatement* statement) {
    if (device)
        device->EndScene();
    WaitForPresent();
    frameStats = FrameStats();
    if (device)
        device->Present(nullptr, nullptr, nullptr, nullptr);
    Presented();
    FreeTrackedMatrices();
    if (device)
        device->BeginScene();
}

// Blit, Swap and Sync all show the frame the same way Present does.
void CBackEndDX9::Blit(CStatement* statement) {
    Present(statement);
}
void CBackEndDX9::Swap(CStatement* statement) {
    Present(statement);
}
void CBackEndDX9::Sync(CStatement* statement) {
    Present(statement);
}

// Depth and stencil are cleared only when asked for and when the buffer has bits. For example,
// CLEAR 1,1,1 with no stencil bits clears the target and depth only.
void CBackEndDX9::Clear(CStatement* statement) {
    if (device == nullptr)
        return;
    DWORD flags = 0;
    if (GetParamInt(statement, 0) != 0)
        flags |= D3DCLEAR_TARGET;
    if (GetParamInt(statement, 1) != 0 && DrawDepthBits() != 0)
        flags |= D3DCLEAR_ZBUFFER;
    if (GetParamInt(statement, 2) != 0 && DrawStencilBits() != 0)
        flags |= D3DCLEAR_STENCIL;
    HRESULT result = device->Clear(0, nullptr, flags, clearColor, clearDepth, clearStencil);
    if (FAILED(result))
        DebugLog::print("CLEAR failed: %s\n", DXGetErrorDescription9A(result));
}

void CBackEndDX9::ClearColor(CStatement* statement) {
    clearColor = packClearColorDX9(GetParamFloat(statement, 0), GetParamFloat(statement, 1),
                                   GetParamFloat(statement, 2), GetParamFloat(statement, 3));
}

void CBackEndDX9::ClearDepth(CStatement* statement) {
    clearDepth = static_cast<float>(GetParamFloat(statement, 0));
}

void CBackEndDX9::ClearStencil(CStatement* statement) {
    clearStencil = static_cast<DWORD>(GetParamInt(statement, 0));
}

// The check uses the current display mode's format as the adapter format, so it returns false
// before a device exists.
bool CBackEndDX9::CheckTextureFormat(D3DFORMAT format) {
    if (device == nullptr || direct3D == nullptr)
        return false;
    D3DDISPLAYMODE mode = {};
    if (FAILED(device->GetDisplayMode(0, &mode)))
        return false;
    return SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, deviceType, mode.Format, 0,
                                                 D3DRTYPE_TEXTURE, format));
}

CObjectDX9* CBackEndDX9::FindObject(const char* name) {
    return objects.Find(name);
}
CTextureDX9* CBackEndDX9::FindTexture(const char* name) {
    return textures.Find(name);
}
CLightDX9* CBackEndDX9::FindLight(const char* name) {
    return lights.Find(name);
}
CPixelProgramDX9* CBackEndDX9::FindPixelProgram(const char* name) {
    return pixelPrograms.Find(name);
}
CVertexProgramDX9* CBackEndDX9::FindVertexProgram(const char* name) {
    return vertexPrograms.Find(name);
}
// The loop stops at whichever of renderTargetCount and the array's count is smaller. It skips
// empty entries, matches names ignoring case, and returns null for a null name or no match.
CRenderTargetDX9* CBackEndDX9::FindRenderTarget(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < renderTargetCount && unsigned(i) < renderTargets.count; ++i)
        if (renderTargets.data[i] && equalsIgnoringCase(renderTargets.data[i]->name.text, name))
            return renderTargets.data[i];
    return nullptr;
}
