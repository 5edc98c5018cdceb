// Render targets and text of the Direct3D 9 back end on Wine's device, in one process: what
// CREATERENDERTARGET makes, what DRAWBUFFER and DRAWBUFFERS set on the four slots and the depth
// buffer, the state PRINTXY leaves, and that CLOSE lets every device object go before the
// device.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/font_dx9.h"
#include "render_d3d9/render_target_dx9.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs a script's "main" (which does not CLOSE) and leaves the renderer open for the test.
class RenderTargetDX9Test : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("run.log");
    }
    void TearDown() override {
        finish();
        DebugLog::close();
    }
    // Deletes the interpreter and its renderer; the quit message of the closed window must not
    // reach the next run.
    void finish() {
        delete interpreter;
        interpreter = nullptr;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    void run(const std::string& definitions, const std::string& main) {
        CParser* parsed = nullptr;
        const std::string script = definitions + "FUNCTION(\"main\") {\n" + main + "}\n";
        ASSERT_EQ(vnt_parse(&parsed, script.c_str()), 0) << script;
        parser.reset(parsed);
        interpreter = new CInterpreter(parser.get());
        backEnd = new CBackEndDX9("HAL", nullptr, nullptr);
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
        ASSERT_NE(backEnd->device, nullptr);
    }
    std::string log() {
        DebugLog::close();
        std::string text = folder.read("run.log");
        DebugLog::open("run.log");
        return text;
    }
    // The surface in a slot, null for an empty one; the caller's reference is dropped at once,
    // the pointer serves only for comparing.
    IDirect3DSurface9* slot(DWORD index) {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(backEnd->device->GetRenderTarget(index, &surface)))
            return nullptr;
        surface->Release();
        return surface;
    }
    IDirect3DSurface9* depth() {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(backEnd->device->GetDepthStencilSurface(&surface)))
            return nullptr;
        surface->Release();
        return surface;
    }

    TempFolder folder;
    std::unique_ptr<CParser> parser;
    CInterpreter* interpreter = nullptr;
    CBackEndDX9* backEnd = nullptr;
};

TEST_F(RenderTargetDX9Test, TargetsAreRenderTargetTexturesWithADepthBufferOfTheirOwnSize) {
    run("",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"big\", 1024, 512, 32, 24, 8);\n"
        "CREATERENDERTARGET(\"half\", 32, 32, 64, 0, 0, FLOAT);\n"
        "CREATERENDERTARGET(\"odd\", 16, 16, 8, 16, 0);\n"
        "CREATERENDERTARGET(\"none\", 0, 16, 32, 0, 0);\n");
    ASSERT_EQ(backEnd->renderTargetCount, 4);
    struct Wanted {
        const char* name;
        D3DFORMAT format;
        UINT width, height;
        D3DFORMAT depthFormat;  // D3DFMT_UNKNOWN: no depth surface
    };
    const Wanted wanted[] = {
        {"big", D3DFMT_A8R8G8B8, 1024, 512, D3DFMT_D24S8},
        {"HALF", D3DFMT_A16B16G16R16F, 32, 32, D3DFMT_UNKNOWN},
        {"odd", D3DFMT_A8R8G8B8, 16, 16, D3DFMT_D16},
    };
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.name);
        CRenderTargetDX9* target = backEnd->FindRenderTarget(w.name);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->texture, nullptr);
        ASSERT_NE(target->surface, nullptr);
        D3DSURFACE_DESC colour = {};
        ASSERT_EQ(target->surface->GetDesc(&colour), D3D_OK);
        EXPECT_EQ(colour.Format, w.format);
        EXPECT_EQ(colour.Usage, DWORD(D3DUSAGE_RENDERTARGET));
        EXPECT_EQ(colour.Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(colour.Width, w.width);
        EXPECT_EQ(colour.Height, w.height);
        if (w.depthFormat == D3DFMT_UNKNOWN) {
            EXPECT_EQ(target->depthSurface, nullptr);
            continue;
        }
        ASSERT_NE(target->depthSurface, nullptr);
        D3DSURFACE_DESC depthDescription = {};
        ASSERT_EQ(target->depthSurface->GetDesc(&depthDescription), D3D_OK);
        EXPECT_EQ(depthDescription.Format, w.depthFormat);
        EXPECT_EQ(depthDescription.Width, w.width);
        EXPECT_EQ(depthDescription.Height, w.height);
    }
    CRenderTargetDX9* none = backEnd->FindRenderTarget("none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->texture, nullptr);
    EXPECT_EQ(none->surface, nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("CREATERENDERTARGET: 8 colour bits name no render-target format; odd is "
                        "made A8R8G8B8"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("CREATERENDERTARGET: cannot make render target none of 0 x 16"),
              std::string::npos)
        << text;
}

TEST_F(RenderTargetDX9Test, DrawBuffersFillTheSlotsAndSlotZeroTakesTheDepthBuffer) {
    run("",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"a\", 32, 32, 32, 24, 8);\n"
        "CREATERENDERTARGET(\"b\", 32, 32, 32, 0, 0);\n"
        "DRAWBUFFERS(\"a\", 1, \"b\", 1);\n");
    CRenderTargetDX9* a = backEnd->FindRenderTarget("a");
    CRenderTargetDX9* b = backEnd->FindRenderTarget("b");
    ASSERT_TRUE(a && b);
    ASSERT_GE(backEnd->deviceCaps.NumSimultaneousRTs, 2u) << "the device draws into one target";
    EXPECT_EQ(slot(0), a->surface);
    EXPECT_EQ(slot(1), b->surface);
    EXPECT_EQ(slot(2), nullptr);
    EXPECT_EQ(slot(3), nullptr);
    EXPECT_EQ(depth(), a->depthSurface);
    EXPECT_EQ(backEnd->DrawDepthBits(), 24);
    EXPECT_EQ(backEnd->DrawStencilBits(), 8);

    // A target without depth bits draws without a depth buffer, and CLEAR asks for none.
    finish();
    run("",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"b\", 32, 32, 32, 0, 0);\n"
        "DRAWBUFFER(\"b\", 1);\n");
    EXPECT_EQ(slot(0), backEnd->FindRenderTarget("b")->surface);
    EXPECT_EQ(depth(), nullptr);
    EXPECT_EQ(backEnd->DrawDepthBits(), 0);
}

TEST_F(RenderTargetDX9Test, ADeviceWithOneSlotDrawsIntoTheFirstTargetAndSaysSo) {
    run("",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"a\", 32, 32, 32, 0, 0);\n"
        "CREATERENDERTARGET(\"b\", 32, 32, 32, 0, 0);\n");
    backEnd->deviceCaps.NumSimultaneousRTs = 1;  // as a device without several targets says
    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed, "FUNCTION(\"main\") { DRAWBUFFERS(\"a\", 1, \"b\", 1); }"), 0);
    std::unique_ptr<CParser> second(parsed);
    backEnd->DrawBuffer(parsed->firstStatement->body);
    EXPECT_EQ(slot(0), backEnd->FindRenderTarget("a")->surface);
    EXPECT_EQ(slot(1), nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("DRAWBUFFERS: the device draws into 1 render targets at once; slot 1 "
                        "draws into nothing"),
              std::string::npos)
        << text;
}

TEST_F(RenderTargetDX9Test, SlotZeroIsNeverLeftEmpty) {
    run("",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"a\", 32, 32, 32, 16, 0);\n"
        "DRAWBUFFER(\"a\", 1);\n"
        "DRAWBUFFER(\"a\", 0);\n");
    EXPECT_EQ(slot(0), backEnd->defaultColorSurface);
    EXPECT_EQ(depth(), backEnd->defaultDepthSurface);
    EXPECT_EQ(backEnd->drawTarget, nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("DRAWBUFFER: slot 0 cannot draw into nothing; it draws into the window's "
                        "back buffer"),
              std::string::npos)
        << text;
}

TEST_F(RenderTargetDX9Test, ATargetIsNotSampledWhileItIsDrawnInto) {
    run("TEXTURE(\"seen\") { TEXBINDTORENDERTARGET(\"rt\", 1); }\n"
        "TEXTURE(\"other\") { TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0); }\n",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"rt\", 32, 32, 32, 0, 0);\n"
        "BINDTEXTURE(0, \"seen\");\n"
        "BINDTEXTURE(1, \"other\");\n");
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(backEnd->device->GetTexture(0, &bound), D3D_OK);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(backEnd->FindRenderTarget("rt")->texture));
    bound->Release();
    CStatement* statement = nullptr;
    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed, "FUNCTION(\"main\") { DRAWBUFFER(\"rt\", 1); }"), 0);
    std::unique_ptr<CParser> second(parsed);
    statement = parsed->firstStatement->body;
    backEnd->DrawBuffer(statement);
    ASSERT_EQ(backEnd->device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    ASSERT_EQ(backEnd->device->GetTexture(1, &bound), D3D_OK);
    EXPECT_NE(bound, nullptr);  // another texture stays
    if (bound)
        bound->Release();
}

TEST_F(RenderTargetDX9Test, TextLeavesTheDeviceStateAsItWas) {
    run("TEXTURE(\"t\") { TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0); }\n",
        "WINDOW(64, 48);\nBINDTEXTURE(0, \"t\");\n");
    IDirect3DDevice9* device = backEnd->device;
    ASSERT_NE(backEnd->font, nullptr);
    ASSERT_NE(backEnd->font->glyphTexture, nullptr);
    ASSERT_NE(backEnd->font->drawStateBlock, nullptr);
    // States the text changes, set to other values than its own.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    const D3DRENDERSTATETYPE states[] = {
        D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_CULLMODE, D3DRS_ZENABLE,
        D3DRS_FOGENABLE,        D3DRS_SRCBLEND,        D3DRS_ALPHAREF, D3DRS_COLORWRITEENABLE};
    DWORD before[8], after[8];
    for (int i = 0; i < 8; ++i) device->GetRenderState(states[i], &before[i]);
    IDirect3DBaseTexture9* textureBefore = nullptr;
    device->GetTexture(0, &textureBefore);

    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed, "FUNCTION(\"main\") { PRINTXY(2, 2, \"Text\\nand more\"); }"), 0);
    std::unique_ptr<CParser> second(parsed);
    backEnd->PrintXY(parsed->firstStatement->body);

    for (int i = 0; i < 8; ++i) {
        device->GetRenderState(states[i], &after[i]);
        EXPECT_EQ(after[i], before[i]) << "render state " << states[i];
    }
    IDirect3DBaseTexture9* textureAfter = nullptr;
    device->GetTexture(0, &textureAfter);
    EXPECT_EQ(textureAfter, textureBefore);
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_ADD));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device->GetFVF(&value);
    EXPECT_EQ(value, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    if (textureBefore)
        textureBefore->Release();
    if (textureAfter)
        textureAfter->Release();
}

TEST_F(RenderTargetDX9Test, ClearAsksOnlyForTheBuffersThatExist) {
    // The target has no depth buffer: asking for depth and stencil would refuse the whole clear.
    run("",
        "ZBUFFERDEPTH(24);\nSTENCILDEPTH(8);\nWINDOW(16, 16);\n"
        "CREATERENDERTARGET(\"rt\", 16, 16, 32, 0, 0);\nDRAWBUFFER(\"rt\", 1);\n"
        "CLEARCOLOR(0, 1, 0, 1);\nCLEAR(1, 1, 1);\n");
    EXPECT_EQ(backEnd->DrawDepthBits(), 0);
    EXPECT_EQ(backEnd->DrawStencilBits(), 0);
    IDirect3DDevice9* device = backEnd->device;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(backEnd->FindRenderTarget("rt")->surface, copy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(
        static_cast<const unsigned char*>(locked.pBits) + 8 * locked.Pitch + 8 * 4);
    copy->UnlockRect();
    copy->Release();
    EXPECT_EQ(pixel, 0xFF00FF00u);
    // Back on the window its own depth-stencil buffer is cleared again.
    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed, "FUNCTION(\"main\") { DRAWBUFFER(\"\", 1); }"), 0);
    std::unique_ptr<CParser> second(parsed);
    backEnd->DrawBuffer(parsed->firstStatement->body);
    EXPECT_EQ(backEnd->DrawDepthBits(), 24);
    EXPECT_EQ(backEnd->DrawStencilBits(), 8);
}

// Every texture, surface and buffer holds the device: its count is the number of device
// objects alive (and the references the device holds to those it has bound).
ULONG deviceReferences(IDirect3DDevice9* device) {
    device->AddRef();
    return device->Release();
}

TEST_F(RenderTargetDX9Test, ATargetMadeAgainByNameStaysOneThatDrawingAndTexturesFollow) {
    run("TEXTURE(\"seen\") { TEXBINDTORENDERTARGET(\"rt\", 1); }\n",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"rt\", 32, 32, 32, 24, 8);\n"
        "DRAWBUFFER(\"rt\", 1);\n"
        "BINDTEXTURE(0, \"seen\");\n");
    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed,
                        "FUNCTION(\"main\") { CREATERENDERTARGET(\"rt\", 32, 32, 32, 24, 8);\n"
                        "CREATERENDERTARGET(\"RT\", 16, 8, 64, 0, 0, FLOAT);\n"
                        "BINDTEXTURE(0, \"seen\"); }"),
              0);
    std::unique_ptr<CParser> second(parsed);
    CStatement* same = parsed->firstStatement->body;
    CStatement* other = same->next;
    CStatement* bind = other->next;
    CRenderTargetDX9* target = backEnd->FindRenderTarget("rt");
    ASSERT_NE(target, nullptr);
    IDirect3DTexture9* firstTexture = target->texture;
    const ULONG references = deviceReferences(backEnd->device);
    // The same request again, as a script that runs it every frame does: the target stays.
    for (int i = 0; i < 1000; ++i) backEnd->CreateRenderTarget(same);
    EXPECT_EQ(backEnd->renderTargetCount, 1);
    EXPECT_EQ(backEnd->FindRenderTarget("rt"), target);
    EXPECT_EQ(target->texture, firstTexture);
    EXPECT_EQ(deviceReferences(backEnd->device), references);

    // Another request under the name makes the target again in place: the slot it is drawn
    // into, the depth buffer and the unit that samples it follow the new one.
    backEnd->CreateRenderTarget(other);
    EXPECT_EQ(backEnd->renderTargetCount, 1);
    ASSERT_EQ(backEnd->FindRenderTarget("rt"), target);
    ASSERT_NE(target->surface, nullptr);
    D3DSURFACE_DESC description = {};
    ASSERT_EQ(target->surface->GetDesc(&description), D3D_OK);
    EXPECT_EQ(description.Width, 16u);
    EXPECT_EQ(description.Height, 8u);
    EXPECT_EQ(description.Format, D3DFMT_A16B16G16R16F);
    EXPECT_EQ(slot(0), target->surface);
    EXPECT_EQ(depth(), nullptr);  // the new request has no depth bits
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(backEnd->device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(target->texture));
    if (bound)
        bound->Release();
    // A TEXTURE bound to the target binds the new texture from now on.
    backEnd->BindTexture(bind);
    ASSERT_EQ(backEnd->device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(target->texture));
    if (bound)
        bound->Release();

    // Made again and again, alternating: the number of device objects does not grow (the
    // TEXTURE lets the texture it held go at its next binding).
    const ULONG afterOne = deviceReferences(backEnd->device);
    for (int i = 0; i < 500; ++i) {
        backEnd->CreateRenderTarget(same);
        backEnd->CreateRenderTarget(other);
    }
    backEnd->BindTexture(bind);
    EXPECT_EQ(backEnd->renderTargetCount, 1);
    EXPECT_EQ(deviceReferences(backEnd->device), afterOne);
    EXPECT_EQ(slot(0), target->surface);
}

TEST_F(RenderTargetDX9Test, CloseLetsEveryDeviceObjectGoBeforeTheDevice) {
    run("TEXTURE(\"seen\") { TEXBINDTORENDERTARGET(\"rt\", 1); }\n"
        "TEXTURE(\"t\") { TEXSIZE(2, 2); TEXUPLOAD(TEXTURE_2D, 0); }\n"
        "OBJECT(\"o\") { BEGIN(TRIANGLES); VERTEX3F(0, 0, 0); VERTEX3F(1, 0, 0);\n"
        "                VERTEX3F(0, 1, 0); END(); }\n",
        "WINDOW(64, 48);\n"
        "CREATERENDERTARGET(\"rt\", 32, 32, 32, 24, 8);\n"
        "DRAWBUFFER(\"rt\", 1);\nRENDEROBJECT(\"o\");\nDRAWBUFFER(\"\", 1);\n"
        "BINDTEXTURE(0, \"seen\");\nBINDTEXTURE(1, \"t\");\nRENDEROBJECT(\"o\");\n"
        "PRINTXY(1, 1, \"text\");\nPRESENT();\n");
    backEnd->Close();
    EXPECT_EQ(backEnd->device, nullptr);
    EXPECT_EQ(backEnd->deviceReferencesLeft, 0u);
    EXPECT_EQ(backEnd->renderTargetCount, 0);
    EXPECT_EQ(backEnd->font, nullptr);
    const std::string text = log();
    EXPECT_EQ(text.find("device objects were not released"), std::string::npos) << text;
}

TEST_F(RenderTargetDX9Test, ADeviceObjectLeftAliveAtCloseIsReported) {
    run("", "WINDOW(64, 48);\n");
    // CLOSE unloads d3d9.dll: the texture left alive must still be released after it.
    HMODULE library = LoadLibraryA("d3d9.dll");
    IDirect3DTexture9* kept = nullptr;
    ASSERT_EQ(backEnd->device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &kept,
                                             nullptr),
              D3D_OK);
    backEnd->Close();
    EXPECT_EQ(backEnd->deviceReferencesLeft, 1u);
    const std::string text = log();
    EXPECT_NE(text.find("CLOSE: 1 Direct3D 9 device objects were not released"), std::string::npos)
        << text;
    kept->Release();  // the last reference of the device goes with it
    FreeLibrary(library);
}

// Device steps of the capture that fail on request: each stands in for one method of the device
// through a copy of the device's table of methods.
HRESULT STDMETHODCALLTYPE failGetBackBuffer(IDirect3DDevice9*, UINT, UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface9**) {
    return D3DERR_INVALIDCALL;
}
HRESULT STDMETHODCALLTYPE failCreateOffscreenPlainSurface(IDirect3DDevice9*, UINT, UINT, D3DFORMAT,
                                                          D3DPOOL, IDirect3DSurface9**, HANDLE*) {
    return D3DERR_OUTOFVIDEOMEMORY;
}
HRESULT STDMETHODCALLTYPE failGetRenderTargetData(IDirect3DDevice9*, IDirect3DSurface9*,
                                                  IDirect3DSurface9*) {
    return D3DERR_DEVICELOST;
}

// The slot of a virtual method in its table: this compiler's pointer to a virtual member holds
// one more than the slot's byte offset.
template <typename Method>
int methodSlot(Method method) {
    ptrdiff_t raw = 0;
    static_assert(sizeof(method) >= sizeof(raw), "a pointer to a member holds the offset first");
    memcpy(&raw, &method, sizeof(raw));
    return int((raw - 1) / ptrdiff_t(sizeof(void*)));
}

// A capture whose device step fails gives no picture and says which step failed and why.
TEST_F(RenderTargetDX9Test, ACaptureStepThatFailsIsSaid) {
    run("", "COLORDEPTH(32);\nWINDOW(64, 48);\n");
    const struct {
        int slot;
        void* replacement;
        const char* line;
    } cases[] = {
        {methodSlot(&IDirect3DDevice9::GetBackBuffer), reinterpret_cast<void*>(&failGetBackBuffer),
         "capture: GetBackBuffer failed: "},
        {methodSlot(&IDirect3DDevice9::CreateOffscreenPlainSurface),
         reinterpret_cast<void*>(&failCreateOffscreenPlainSurface),
         "capture: CreateOffscreenPlainSurface failed: "},
        {methodSlot(&IDirect3DDevice9::GetRenderTargetData),
         reinterpret_cast<void*>(&failGetRenderTargetData),
         "capture: GetRenderTargetData failed: "},
    };
    IDirect3DDevice9* device = backEnd->device;
    void** methods = *reinterpret_cast<void***>(device);
    constexpr int kMethods = 119;  // IUnknown's 3 and IDirect3DDevice9's 116
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_GT(c.slot, 2);
        ASSERT_LT(c.slot, kMethods);
        void* patched[kMethods];
        memcpy(patched, methods, sizeof(patched));
        patched[c.slot] = c.replacement;
        *reinterpret_cast<void***>(device) = patched;
        std::unique_ptr<Picture> picture(backEnd->CaptureImage());
        *reinterpret_cast<void***>(device) = methods;
        EXPECT_EQ(picture, nullptr);
        const std::string text = log();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    // Unpatched, the frame is read.
    std::unique_ptr<Picture> picture(backEnd->CaptureImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 64);
}

}  // namespace
