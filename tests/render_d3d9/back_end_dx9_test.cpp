// The Direct3D 9 back end on Wine's device, in one process: scripts run against CBackEndDX9 and
// the test looks at the device and the renderer afterwards. What the options make of the device,
// the depth buffer, the lookups, KEY, the frame limiter, CLOSE and a window destroyed from outside.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/lights_dx9.h"
#include "render_d3d9/textures_dx9.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/support/temp_folder.h"

namespace {

class BackEndDX9Test : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("run.log");
    }
    void TearDown() override {
        delete interpreter;  // deletes the renderer
        interpreter = nullptr;
        drainMessages();
        DebugLog::close();
    }

    // Parses the script, makes the renderer with the options and runs "main".
    void run(const char* script, const char* deviceType = "HAL",
             const char* vertexProcessing = nullptr, const char* sync = nullptr) {
        CParser* parsed = nullptr;
        ASSERT_EQ(vnt_parse(&parsed, script), 0) << folder.read("run.log");
        parser.reset(parsed);
        interpreter = new CInterpreter(parser.get());
        backEnd = new CBackEndDX9(deviceType, vertexProcessing, sync);
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
    }

    // The quit message of a closed window must not reach the next test's interpreter.
    static void drainMessages() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }

    std::string log() {
        DebugLog::close();
        return folder.read("run.log");
    }

    TempFolder folder;
    std::unique_ptr<CParser> parser;
    CInterpreter* interpreter = nullptr;
    CBackEndDX9* backEnd = nullptr;
};

const char kOpenWindow[] = "FUNCTION(\"main\") { WINDOW(64, 48); }\n";

struct DeviceCase {
    const char* deviceType;
    const char* vertexProcessing;
    const char* sync;
    D3DDEVTYPE wantedType;
    DWORD wantedProcessing;
    UINT wantedInterval;
};

const DeviceCase kDeviceCases[] = {
    {"HAL", nullptr, nullptr, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
     D3DPRESENT_INTERVAL_DEFAULT},
    {"ref", nullptr, nullptr, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     D3DPRESENT_INTERVAL_DEFAULT},
    {"REF", "MIXED", nullptr, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     D3DPRESENT_INTERVAL_DEFAULT},
    {nullptr, "MIXED", nullptr, D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING,
     D3DPRESENT_INTERVAL_DEFAULT},
    {nullptr, nullptr, "off", D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
     D3DPRESENT_INTERVAL_IMMEDIATE},
};

TEST_F(BackEndDX9Test, OptionsDecideTheDeviceThatIsMade) {
    for (const DeviceCase& c : kDeviceCases) {
        SCOPED_TRACE(std::string("-M ") + (c.deviceType ? c.deviceType : "(none)") + " -V " +
                     (c.vertexProcessing ? c.vertexProcessing : "(none)") + " -S " +
                     (c.sync ? c.sync : "(none)"));
        run(kOpenWindow, c.deviceType, c.vertexProcessing, c.sync);
        ASSERT_NE(backEnd->device, nullptr);
        D3DDEVICE_CREATION_PARAMETERS creation = {};
        ASSERT_EQ(backEnd->device->GetCreationParameters(&creation), D3D_OK);
        EXPECT_EQ(creation.DeviceType, c.wantedType);
        EXPECT_EQ(creation.BehaviorFlags & 0xE0, c.wantedProcessing);
        EXPECT_EQ(creation.hFocusWindow, backEnd->window);
        EXPECT_EQ(backEnd->presentParameters.PresentationInterval, c.wantedInterval);
        D3DSURFACE_DESC back = {};
        ASSERT_EQ(backEnd->defaultColorSurface->GetDesc(&back), D3D_OK);
        EXPECT_EQ(back.Width, 64u);
        EXPECT_EQ(back.Height, 48u);
        delete interpreter;
        interpreter = nullptr;
        drainMessages();
    }
}

TEST_F(BackEndDX9Test, DepthRequestsBeforeTheWindowChooseTheDepthBuffer) {
    run("FUNCTION(\"main\") { ZBUFFERDEPTH(0); WINDOW(32, 32); }\n");
    EXPECT_EQ(backEnd->defaultDepthSurface, nullptr);
    EXPECT_FALSE(backEnd->presentParameters.EnableAutoDepthStencil);
    delete interpreter;
    interpreter = nullptr;
    drainMessages();

    run("FUNCTION(\"main\") { ZBUFFERDEPTH(24); STENCILDEPTH(8); WINDOW(32, 32); }\n");
    ASSERT_NE(backEnd->defaultDepthSurface, nullptr);
    D3DSURFACE_DESC depth = {};
    ASSERT_EQ(backEnd->defaultDepthSurface->GetDesc(&depth), D3D_OK);
    EXPECT_EQ(depth.Format, D3DFMT_D24S8);
}

TEST_F(BackEndDX9Test, InitialStateAndTheOpenScene) {
    run(kOpenWindow);
    IDirect3DDevice9* device = backEnd->device;
    ASSERT_NE(device, nullptr);
    DWORD value = 0;
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, DWORD(D3DCMP_ALWAYS));
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    // Highlights as OpenGL's viewer at infinity makes them.
    device->GetRenderState(D3DRS_LOCALVIEWER, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    // Looking down -z from the origin with y up: the identity, which the device gets with z
    // turned round (its eye space is left-handed) and the projection turning it back, then
    // moving clip space by half a pixel of the 64 x 48 window (pixel centres as OpenGL's).
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_FLOAT_EQ(backEnd->view.m[row][col], row == col ? 1.0f : 0.0f) << row << col;
    D3DMATRIX view = {}, projection = {};
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const float diagonal = row == col ? (row == 2 ? -1.0f : 1.0f) : 0.0f;
            EXPECT_FLOAT_EQ(view.m[row][col], diagonal) << row << "," << col;
            const float moved = row == 3 && col == 0   ? -1.0f / 64
                                : row == 3 && col == 1 ? 1.0f / 48
                                                       : 0;
            EXPECT_FLOAT_EQ(projection.m[row][col], diagonal + moved) << row << "," << col;
        }
    EXPECT_NE(backEnd->matrixStack, nullptr);
    // A scene is open: beginning another one fails.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
}

TEST_F(BackEndDX9Test, ClearWithoutADepthBufferClearsTheColourOnly) {
    run("FUNCTION(\"main\") { ZBUFFERDEPTH(0); WINDOW(16, 16); CLEARCOLOR(0, 1, 0, 1);\n"
        "CLEAR(1, 1, 1); }\n");
    std::unique_ptr<Picture> picture(backEnd->CaptureImage());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 16);
    ASSERT_EQ(picture->height, 16);
    for (int i = 0; i < 16 * 16; ++i) {
        const unsigned char* p = picture->pixels + 4 * i;
        ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 0xFF00FF00) << "pixel " << i;
    }
}

TEST_F(BackEndDX9Test, LookupsIgnoreCaseAndTheFirstDefinitionWins) {
    run("TEXTURE(\"t\") { }\nTEXTURE(\"T\") { }\nMATERIAL(\"Stone\") { }\n"
        "FUNCTION(\"main\") { }\n");
    ASSERT_EQ(backEnd->textures.count, 2);
    EXPECT_EQ(backEnd->FindTexture("T"), backEnd->textures[0]);
    EXPECT_EQ(backEnd->FindTexture("t"), backEnd->textures[0]);
    EXPECT_EQ(backEnd->FindTexture("u"), nullptr);
    EXPECT_EQ(backEnd->FindTexture(nullptr), nullptr);
    // A texture and an object may share a name: each kind has its own list.
    EXPECT_EQ(backEnd->FindObject("t"), nullptr);
    ASSERT_NE(backEnd->FindMaterial("STONE"), nullptr);
    EXPECT_EQ(backEnd->FindMaterial("STONE")->id, CMD_MATERIAL);
    EXPECT_EQ(backEnd->FindRenderTarget(""), nullptr);
}

// A LIGHT block is read when the resources are made, before "main" runs, as the OpenGL
// renderer reads it: its variables have their values from then, not from the window's opening.
TEST_F(BackEndDX9Test, LightBlocksTakeTheirVariablesWhenTheResourcesAreMade) {
    run("FLOAT x;\n"
        "LIGHT(\"l\") { LIGHTPOSITION3F(x + 3, 0, 0); LIGHTDIFFUSE3F(x, 1, 1); }\n"
        "FUNCTION(\"main\") { x = 7; WINDOW(64, 48); }\n");
    ASSERT_NE(backEnd->FindLight("l"), nullptr);
    EXPECT_EQ(backEnd->FindLight("l")->settings.position[0], 3.0f);
    EXPECT_EQ(backEnd->FindLight("l")->settings.diffuse[0], 0.0f);
    // The window's opening says it makes the light.
    EXPECT_NE(log().find("TRACE CLightDX9::Create"), std::string::npos);
}

TEST_F(BackEndDX9Test, KeyAnswersOnceForAnyNumberOfPresses) {
    run(kOpenWindow);
    HWND window = backEnd->window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(backEnd->Key(), 0);
    for (int i = 0; i < 3; ++i) SendMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(backEnd->Key(), 1);
    EXPECT_EQ(backEnd->Key(), 0);
}

TEST_F(BackEndDX9Test, MaxFpsSpacesThePresentsAndZeroOrLessLiftsTheLimit) {
    run(kOpenWindow);
    CStatement* present = nullptr;  // the statement is not read
    backEnd->maxFps = 10;           // at least 100 ms between presents
    backEnd->Present(present);
    DWORD start = GetTickCount();
    backEnd->Present(present);
    backEnd->Present(present);
    // GetTickCount steps about 16 ms: two waits of 100 ms each take well over 150 ms.
    EXPECT_GE(GetTickCount() - start, 150u);
    // A negative limit taken as an interval would wait for weeks.
    for (int limit : {0, -5}) {
        backEnd->maxFps = limit;
        start = GetTickCount();
        for (int i = 0; i < 3; ++i) backEnd->Present(present);
        EXPECT_LT(GetTickCount() - start, 1000u) << "limit " << limit;
    }
}

TEST_F(BackEndDX9Test, SyncPresentsAndClearsTheFrameCounts) {
    run(kOpenWindow);
    backEnd->frameStats.triangles = 7;
    backEnd->frameStats.vertices = 21;
    backEnd->Sync(nullptr);
    EXPECT_EQ(backEnd->frameStats.triangles, 0u);
    EXPECT_EQ(backEnd->frameStats.vertices, 0u);
    // The next scene is open again.
    EXPECT_EQ(backEnd->device->BeginScene(), D3DERR_INVALIDCALL);
}

TEST_F(BackEndDX9Test, CloseReleasesTheDeviceAndEndsTheRun) {
    run("FUNCTION(\"main\") { WINDOW(32, 32); CLOSE(); LOG(\"after close\\n\"); }\n");
    EXPECT_EQ(backEnd->window, nullptr);
    EXPECT_EQ(backEnd->device, nullptr);
    EXPECT_EQ(backEnd->CaptureImage(), nullptr);
    EXPECT_EQ(log(), "");
}

TEST_F(BackEndDX9Test, AWindowDestroyedFromOutsideIsForgotten) {
    run(kOpenWindow);
    HWND window = backEnd->window;
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(backEnd->window, nullptr);
    EXPECT_EQ(backEnd->GetWindowHandle(), nullptr);
    // The device stays until CLOSE, which releases it without touching the old handle.
    EXPECT_NE(backEnd->device, nullptr);
    backEnd->Close();
    EXPECT_EQ(backEnd->device, nullptr);
}

TEST_F(BackEndDX9Test, NoMessageReachesARendererThatIsGone) {
    run(kOpenWindow);
    HWND window = backEnd->window;
    // A window of the class that outlives its renderer (here one made by hand) must not reach
    // the freed object: its user data is clear.
    HWND stray = CreateWindowExA(0, "VantorDX9BackendWindow", "stray", WS_POPUP, 0, 0, 8, 8,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(stray, GWLP_USERDATA), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(backEnd));
    SendMessageA(stray, WM_KEYDOWN, 'A', 0);
    DestroyWindow(stray);
    EXPECT_EQ(backEnd->Key(), 0);
}

TEST_F(BackEndDX9Test, ASecondWindowIsRefused) {
    run("FUNCTION(\"main\") { WINDOW(32, 32); WINDOW(64, 64); }\n");
    EXPECT_EQ(log(), "WINDOW: a window is already open\r\n");
    D3DSURFACE_DESC back = {};
    ASSERT_EQ(backEnd->defaultColorSurface->GetDesc(&back), D3D_OK);
    EXPECT_EQ(back.Width, 32u);
}

TEST_F(BackEndDX9Test, CaptionIsPrefixedAndCut) {
    run(kOpenWindow);
    char title[512] = {};
    GetWindowTextA(backEnd->window, title, sizeof title);
    EXPECT_STREQ(title, "Vantor DX9");
    const std::string longCaption(400, 'x');
    parser.reset();
    CParser* parsed = nullptr;
    ASSERT_EQ(vnt_parse(&parsed, ("FUNCTION(\"c\") { CAPTION(\"" + longCaption + "\"); }").c_str()),
              0);
    std::unique_ptr<CParser> captionScript(parsed);
    backEnd->Caption(captionScript->firstStatement->body);
    GetWindowTextA(backEnd->window, title, sizeof title);
    EXPECT_EQ(std::string(title), "Vantor DX9: " + longCaption.substr(0, 255 - 12));
}

}  // namespace

namespace {

TEST_F(BackEndDX9Test, RendererVariableHoldsTheAdapterDescription) {
    run(kOpenWindow);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    ASSERT_EQ(backEnd->direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    CVariable* renderer = parser->variable("vntRENDERER");
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(renderer->GetText(0), identifier.Description);
    EXPECT_NE(std::string(renderer->GetText(0)), "");
}

TEST_F(BackEndDX9Test, LeftButtonDragsInTheWindowTurnTheArcball) {
    run(kOpenWindow);
    HWND window = backEnd->window;
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));  // no button: ignored
    EXPECT_FLOAT_EQ(interpreter->ArcballRotation().w, 1.0f);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 10));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    // A horizontal drag of 30 pixels in a 64 x 48 window turns 3 * 30 / 112 radians about y.
    const Quaternion& rotation = interpreter->ArcballRotation();
    EXPECT_NEAR(rotation.w, std::cos(3.0 * 30.0 / 112.0 / 2.0), 1e-5);
    EXPECT_NEAR(rotation.x, 0.0, 1e-6);
    EXPECT_NE(rotation.y, 0.0f);
    EXPECT_NEAR(rotation.z, 0.0, 1e-6);
}

}  // namespace

namespace {

TEST_F(BackEndDX9Test, WindowHasTheClientSizeAskedForAndItsFrameOnTheScreen) {
    run(kOpenWindow);
    RECT client = {}, frame = {};
    ASSERT_TRUE(GetClientRect(backEnd->window, &client));
    ASSERT_TRUE(GetWindowRect(backEnd->window, &frame));
    EXPECT_EQ(client.right - client.left, 64);
    EXPECT_EQ(client.bottom - client.top, 48);
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_EQ(backEnd->GetWidth(), 64);
    EXPECT_EQ(backEnd->GetHeight(), 48);
}

TEST_F(BackEndDX9Test, TextureFormatsAreCheckedAgainstTheDisplayMode) {
    run(kOpenWindow);
    EXPECT_TRUE(backEnd->CheckTextureFormat(D3DFMT_A8R8G8B8));
    EXPECT_TRUE(backEnd->CheckTextureFormat(D3DFMT_DXT1));
    // Wine's Direct3D 9 takes no 24-bit packed textures.
    EXPECT_FALSE(backEnd->CheckTextureFormat(D3DFMT_R8G8B8));
}

// A texture whose block uploads levels of its own keeps, once the block has ended, the levels up
// to the last one it uploaded: no level it never wrote is there to be sampled. Automatic levels
// and the chain of COLORMIPMAPS are whole.
TEST_F(BackEndDX9Test, ATextureOfItsOwnLevelsEndsAtTheLastLevelGiven) {
    run("TEXTURE(\"own\") {\n"
        "  TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1, 0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0);\n"
        "  TEXSIZE(4, 4); SETPIXEL2D(0, 0, 0, 1, 0, 1); TEXUPLOAD(TEXTURE_2D, 1); }\n"
        "TEXTURE(\"chain\") {\n"
        "  TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1, 0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0, COLORMIPMAPS); }\n"
        "TEXTURE(\"cube\") {\n"
        "  TEXSIZE(8, 8); SETPIXEL2D(0, 0, 1, 0, 0, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 0);\n"
        "  TEXSIZE(4, 4); SETPIXEL2D(0, 0, 0, 1, 0, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 1);\n"
        "  TEXSIZE(2, 2); SETPIXEL2D(0, 0, 0, 0, 1, 1); TEXUPLOAD(TEXTURE_CUBE_XPOS, 2); }\n"
        "FUNCTION(\"main\") { WINDOW(32, 32); }\n");
    const struct {
        const char* name;
        DWORD levels;
    } kTextures[] = {{"own", 2}, {"chain", 4}, {"cube", 3}};
    for (const auto& c : kTextures) {
        SCOPED_TRACE(c.name);
        CTextureDX9* texture = backEnd->FindTexture(c.name);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture, nullptr);
        EXPECT_EQ(texture->texture->GetLevelCount(), c.levels);
    }
    // Level 0 is the 8 x 8 uploaded, texels and all.
    CTextureDX9* own = backEnd->FindTexture("own");
    D3DSURFACE_DESC levelZero = {};
    ASSERT_EQ(own->texture2D->GetLevelDesc(0, &levelZero), D3D_OK);
    EXPECT_EQ(levelZero.Width, 8u);
    D3DLOCKED_RECT locked = {};
    for (UINT level = 0; level < 2; ++level) {
        ASSERT_EQ(own->texture2D->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), level == 0 ? 0xFFFF0000u : 0xFF00FF00u)
            << "level " << level;
        own->texture2D->UnlockRect(level);
    }
}

// The texture is made from what its block uploaded, once the block has ended: level 0 has the
// size of the last level 0 uploaded (or of the smallest level, doubled back), whatever order the
// levels came in, and each upload replaces the level it names alone.
TEST_F(BackEndDX9Test, ATextureIsMadeFromItsBlocksUploadsInAnyOrderAndSize) {
    run("INT l;\n"
        "TEXTURE(\"down\") { FOR(l = 2; l >= 0; l = l - 1) { TEXSIZE(16 / (2 ^ l), 16 / (2 ^ l));\n"
        "  SETPIXEL2D(0, 0, l == 0, l == 1, l == 2, 1); SETPIXEL2D(16 / (2 ^ l) - 1, 0, l == 0,\n"
        "  l == 1, l == 2, 1); TEXUPLOAD(TEXTURE_2D, l); } }\n"
        "TEXTURE(\"grow\") { TEXSIZE(2, 1); SETPIXEL2D(1, 0, 0, 1, 0, 1); TEXUPLOAD(TEXTURE_2D, "
        "0);\n"
        "  TEXSIZE(4, 1); SETPIXEL2D(3, 0, 1, 0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0); }\n"
        "TEXTURE(\"shrink\") { TEXCHESS(4, 1); TEXUPLOAD(TEXTURE_2D, 0);\n"
        "  TEXSIZE(2, 2); SETPIXEL2D(1, 0, 1, 0, 0, 1); TEXUPLOAD(TEXTURE_2D, 0); }\n"
        "TEXTURE(\"replaced\") { TEXSIZE(16, 16); SETPIXEL2D(0, 0, 1, 0, 0, 1);\n"
        "  TEXUPLOAD(TEXTURE_2D, 0, MIPMAPS);\n"
        "  TEXSIZE(8, 8); SETPIXEL2D(0, 0, 0, 1, 0, 1); TEXUPLOAD(TEXTURE_2D, 1); }\n"
        "TEXTURE(\"below\") { TEXSIZE(1, 1); SETPIXEL2D(0, 0, 1); TEXUPLOAD(TEXTURE_2D, -1); }\n"
        "TEXTURE(\"oblong\") { TEXSIZE(4, 2); SETPIXEL2D(0, 0, 1); "
        "TEXUPLOAD(TEXTURE_CUBE_ZPOS, 0); }\n"
        "FUNCTION(\"main\") { WINDOW(32, 32); }\n");
    const struct {
        const char* name;
        UINT width, height, levels;
        UINT level, x;  // a texel to read
        DWORD texel;
    } kTextures[] = {
        {"down", 16, 16, 3, 0, 15, 0xFFFF0000u},
        {"down", 16, 16, 3, 2, 3, 0xFF0000FFu},
        {"grow", 4, 1, 0, 0, 3, 0xFFFF0000u},
        {"shrink", 2, 2, 0, 0, 1, 0xFFFF0000u},
        // Level 3 is halved from level 0 (a 64th of its one red texel), not from the green level 1.
        {"replaced", 16, 16, 5, 1, 0, 0xFF00FF00u},
        {"replaced", 16, 16, 5, 3, 0, 0x03030000u},
    };
    for (const auto& c : kTextures) {
        SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.level));
        CTextureDX9* texture = backEnd->FindTexture(c.name);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture2D, nullptr);
        if (c.levels != 0) {
            EXPECT_EQ(texture->texture->GetLevelCount(), c.levels);
        }
        D3DSURFACE_DESC levelZero = {};
        ASSERT_EQ(texture->texture2D->GetLevelDesc(0, &levelZero), D3D_OK);
        EXPECT_EQ(levelZero.Width, c.width);
        EXPECT_EQ(levelZero.Height, c.height);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(texture->texture2D->LockRect(c.level, &locked, nullptr, D3DLOCK_READONLY),
                  D3D_OK);
        EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[c.x], c.texel);
        texture->texture2D->UnlockRect(c.level);
    }
    // Refused with OpenGL's lines, and nothing is made of them.
    EXPECT_EQ(backEnd->FindTexture("below")->texture, nullptr);
    EXPECT_EQ(backEnd->FindTexture("oblong")->texture, nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("texture below: TEXUPLOAD of level -1: levels count from 0"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("texture oblong: TEXUPLOAD of a cube face of 4 x 2: cube faces are square"),
              std::string::npos)
        << text;
}

}  // namespace
