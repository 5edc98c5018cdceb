/*
 * Builds and draws the Direct3D 9 text overlay. CreateGlyphTexture draws the printable characters
 * with GDI into a 32-bit DIB through GdiGlyphRaster, which the device-free sizing and layout rules
 * drive, then copies the coverage into a managed A4R4G4B4 texture. CreateDrawObjects then makes a
 * dynamic vertex buffer and records the same draw states into two state blocks. DrawScreenText
 * captures the device's values into one block, applies the other, streams the text's quads through
 * the buffer batch by batch and reapplies the captured block. CreateGlyphTexture must run first,
 * since it sets the device every later step uses; ReleaseDeviceObjects undoes both steps.
 */
#include "render_d3d9/font_dx9.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "render_d3d9/back_end_dx9.h"
#include "script/expression.h"

namespace {

// The layout TextVertexDX9 follows: a screen position with rhw, one diffuse colour and one texture
// coordinate pair; setDrawStates sets it as the FVF.
constexpr DWORD kTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Releases the interface and nulls the pointer, so calling it again on the same pointer, as
// ReleaseDeviceObjects and the failure paths may, does nothing.
template <typename Interface>
void release(Interface*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The layout's view of GDI: a memory device context with the font selected, remade at a scale
// of its size when the glyphs must shrink.
class GdiGlyphRaster : public GlyphRasterDX9 {
public:
    GdiGlyphRaster(const CFontDX9& font, HDC context) : font_(font), context_(context) {}
    // The DC's original object is put back first, because GDI does not delete a font that is still
    // selected into a DC.
    ~GdiGlyphRaster() override {
        if (previous_)
            SelectObject(context_, previous_);
        if (gdiFont_)
            DeleteObject(gdiFont_);
    }
    GdiGlyphRaster(const GdiGlyphRaster&) = delete;
    GdiGlyphRaster& operator=(const GdiGlyphRaster&) = delete;

    bool Measure(const char* text, int length, int* width, int* height) override {
        SIZE size = {};
        // A failed measurement makes the layout return kGlyphsFailed.
        if (!GetTextExtentPoint32A(context_, text, length, &size))
            return false;
        *width = size.cx;
        *height = size.cy;
        return true;
    }
    bool Draw(char character, int x, int y) override {
        // Draws the one character with its top-left corner at (x, y), using the colours and
        // alignment CreateGlyphTexture set on the DC.
        return ExtTextOutA(context_, x, y, ETO_OPAQUE, nullptr, &character, 1, nullptr) != 0;
    }
    bool Rescale(float scale) override {
        // The font height is in points: pixels = height × (vertical dpi × scale) / 72, rounded by
        // MulDiv; e.g. 12 points at 96 dpi and scale 1 give 12 × 96 / 72 = 16, and scale 0.5 turns
        // the dpi term into 48 and the result into 8.
        const int pixels =
            MulDiv(font_.height, int(float(GetDeviceCaps(context_, LOGPIXELSY)) * scale), 72);
        // A negative height asks GDI for that character height rather than that cell height; flags
        // bit 0 gives bold and bit 1 italic.
        HFONT made = CreateFontA(-pixels, 0, 0, 0, (font_.flags & 1) ? FW_BOLD : FW_NORMAL,
                                 (font_.flags & 2) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 VARIABLE_PITCH, font_.face);
        if (made == nullptr)
            return false;
        // Only the first selection returns the DC's own object; each later one returns the font
        // the previous Rescale made, which is deleted below once the new font has replaced it.
        HGDIOBJ before = SelectObject(context_, made);
        if (previous_ == nullptr)
            previous_ = before;
        if (gdiFont_)
            DeleteObject(gdiFont_);
        gdiFont_ = made;
        return true;
    }

private:
    // Read on each Rescale for the face, height and flags; the raster lives only inside
    // CreateGlyphTexture, so the font outlives it.
    const CFontDX9& font_;
    HDC context_;
    HFONT gdiFont_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

CFontDX9::CFontDX9(const char* face, int height, int flags) : height(height), flags(flags) {
    // snprintf cuts a face longer than 79 characters and always ends it with a terminator; a null
    // face becomes an empty one.
    snprintf(this->face, sizeof this->face, "%s", face ? face : "");
}

CFontDX9::~CFontDX9() {
    ReleaseDeviceObjects();
}

void CFontDX9::ReleaseDeviceObjects() {
    // The blocks hold the texture and the buffer they set: they go first.
    release(savedStateBlock);
    release(drawStateBlock);
    release(vertexBuffer);
    release(glyphTexture);
    // The device is only forgotten, not released; CreateDrawObjects and DrawScreenText return
    // E_FAIL until CreateGlyphTexture sets it again.
    device = nullptr;
}

HRESULT CFontDX9::CreateGlyphTexture(IDirect3DDevice9* target) {
    if (target == nullptr)
        return E_FAIL;
    device = target;
    // Reset so a failed sizing keeps no scale from an earlier texture.
    textScale = 1.0f;
    D3DCAPS9 caps = {};
    if (FAILED(device->GetDeviceCaps(&caps)))
        return E_FAIL;
    // A memory DC; the text is drawn into the DIB that is selected into it below.
    HDC context = CreateCompatibleDC(nullptr);
    if (context == nullptr)
        return E_FAIL;
    HRESULT result = E_FAIL;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    {
        SetMapMode(context, MM_TEXT);
        // The raster's destructor puts the DC's original font back and deletes the one it made;
        // the enclosing block makes that happen before DeleteDC.
        GdiGlyphRaster raster(*this, context);
        // Rescale(1) selects the font at full size before anything is measured; if it fails,
        // size.fits stays false and no texture is made.
        const GlyphTextureSizeDX9 size =
            raster.Rescale(1.0f) ? chooseGlyphTextureSizeDX9(raster, int(caps.MaxTextureWidth))
                                 : GlyphTextureSizeDX9();
        BITMAPINFO info = {};
        void* bits = nullptr;
        // One mip level, in the managed pool, so the runtime keeps its own copy of the texture
        // across device resets.
        if (size.fits && SUCCEEDED(device->CreateTexture(UINT(size.width), UINT(size.height), 1, 0,
                                                         D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                                         &glyphTexture, nullptr))) {
            textureWidth = size.width;
            textureHeight = size.height;
            textScale = size.scale;
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = textureWidth;
            info.bmiHeader.biHeight = -textureHeight;  // top row first
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // The DIB rows are exactly width pixels apart, which copyGlyphCoverageDX9 depends on.
            bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        if (bitmap != nullptr && bits != nullptr) {
            previousBitmap = SelectObject(context, bitmap);
            // White on black, so a covered pixel's channels hold its coverage, which glyphTexelDX9
            // turns into alpha.
            SetTextColor(context, RGB(255, 255, 255));
            SetBkColor(context, RGB(0, 0, 0));
            SetTextAlign(context, TA_TOP | TA_LEFT);
            // This pass draws at the chosen size, with the font at the scale the size search left
            // selected, and fills glyphs and spacing; any result other than kGlyphsFit leaves the
            // result as E_FAIL.
            if (layOutGlyphsDX9(raster, textureWidth, textureHeight, false, &glyphs, &spacing) ==
                kGlyphsFit) {
                GdiFlush();  // the DIB's bits are read below
                D3DLOCKED_RECT locked = {};
                if (SUCCEEDED(glyphTexture->LockRect(0, &locked, nullptr, 0))) {
                    copyGlyphCoverageDX9(static_cast<const uint32_t*>(bits), textureWidth,
                                         textureHeight, static_cast<unsigned char*>(locked.pBits),
                                         locked.Pitch);
                    glyphTexture->UnlockRect(0);
                    result = S_OK;
                }
            }
            // The DIB is deselected before it is deleted below.
            SelectObject(context, previousBitmap);
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(context);
    // On any failure the texture is dropped so DrawScreenText refuses to draw; the width, height
    // and scale may still hold the new values.
    if (FAILED(result))
        release(glyphTexture);
    return result;
}

// Sets every state the text's look depends on, so the text looks the same whatever the script
// left; called while a state block records, these calls decide which states the block holds.
void CFontDX9::setDrawStates(bool blending) {
    device->SetTexture(0, glyphTexture);
    // flags bit 2 decides whether the text is depth tested.
    device->SetRenderState(D3DRS_ZENABLE, (flags & 4) ? D3DZB_TRUE : D3DZB_FALSE);
    // Without blending, only the alpha test below decides which texels show.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blending ? TRUE : FALSE);
    if (blending) {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    // Texels whose alpha is below the reference are discarded, so the empty parts of a glyph
    // (alpha 0) leave the target untouched even when blending is off.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x08);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // What else can cut the text away or change its colours (the renderer leaves these at their
    // defaults, but a text must look the same whatever the device holds): the scissor, the
    // blend operation and a separate alpha blend, sRGB writes, the multisample mask, wrapped
    // texture coordinates.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_WRAP0, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Point sampling with no mipmaps; together with the half-pixel offset in TextQuadsDX9, each
    // screen pixel reads a single texel.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
    // The programs, the vertex layout and the stream are the script's too: they are in the
    // blocks, so the text leaves them as they were.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kTextFvf);
    // Stream 0's stride is the 28-byte vertex that the static_assert in font_rules_dx9.h fixes.
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(TextVertexDX9));
}

HRESULT CFontDX9::CreateDrawObjects() {
    if (device == nullptr)
        return E_FAIL;
    // Dynamic, write-only and in the default pool, so it does not survive a device reset; it is
    // sized for one batch, as the static_assert in DrawScreenText checks.
    HRESULT result =
        device->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                   D3DPOOL_DEFAULT, &vertexBuffer, nullptr);
    if (FAILED(result)) {
        vertexBuffer = nullptr;
        return result;
    }
    // Blending where the render target takes it; else the alpha test alone cuts the glyphs out.
    bool blending = false;
    IDirect3D9* direct3D = nullptr;
    IDirect3DSurface9* renderTarget = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    D3DDISPLAYMODE mode = {};
    D3DSURFACE_DESC description = {};
    // Asks whether the current render target's format supports blending after the pixel shader on
    // the device's adapter; any query that fails leaves blending off.
    if (SUCCEEDED(device->GetDirect3D(&direct3D)) &&
        SUCCEEDED(device->GetCreationParameters(&creation)) &&
        SUCCEEDED(device->GetDisplayMode(0, &mode)) &&
        SUCCEEDED(device->GetRenderTarget(0, &renderTarget)) &&
        SUCCEEDED(renderTarget->GetDesc(&description)))
        blending = SUCCEEDED(direct3D->CheckDeviceFormat(
            creation.AdapterOrdinal, creation.DeviceType, mode.Format,
            D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING | D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
            description.Format));
    // Drops the references the Get calls added; release skips the ones that were never set.
    release(renderTarget);
    release(direct3D);
    // Both blocks record the same states, so Capture later copies exactly the states the draw
    // changes into savedStateBlock. If the second block fails, the first stays made until
    // ReleaseDeviceObjects frees it.
    for (IDirect3DStateBlock9** block : {&savedStateBlock, &drawStateBlock}) {
        if (FAILED(device->BeginStateBlock()))
            return E_FAIL;
        setDrawStates(blending);
        // The pointer is cleared so that DrawScreenText refuses to draw.
        if (FAILED(device->EndStateBlock(block))) {
            *block = nullptr;
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT CFontDX9::DrawScreenText(float x, float y, D3DCOLOR colour, const char* text,
                                 DWORD /*drawFlags: none are defined*/) {
    if (device == nullptr)
        return E_FAIL;
    // Any missing object means a failed creation step; nothing is drawn and no state is touched.
    if (glyphTexture == nullptr || vertexBuffer == nullptr || savedStateBlock == nullptr ||
        drawStateBlock == nullptr)
        return E_FAIL;
    // Capture must come before Apply: the script's values go into savedStateBlock before
    // drawStateBlock overwrites them, and the final Apply puts them back.
    savedStateBlock->Capture();
    drawStateBlock->Apply();
    FontMetricsDX9 metrics;
    metrics.table = &glyphs;
    metrics.textureWidth = textureWidth;
    metrics.textureHeight = textureHeight;
    metrics.scale = textScale;
    metrics.spacing = spacing;
    TextQuadsDX9 quads(metrics, x, y, colour, text);
    TextVertexDX9 batch[kBatchVertices];
    static_assert(sizeof batch <= kVertexBufferBytes, "a batch fits the vertex buffer");
    HRESULT result = S_OK;
    // Each pass locks with D3DLOCK_DISCARD and overwrites the whole batch, so it does not wait for
    // the previous draw to finish; a failed lock stops the loop, but the states are still
    // restored.
    for (int count; (count = quads.Next(batch, kBatchVertices)) > 0;) {
        void* locked = nullptr;
        result = vertexBuffer->Lock(0, 0, &locked, D3DLOCK_DISCARD);
        if (FAILED(result))
            break;
        memcpy(locked, batch, sizeof(TextVertexDX9) * size_t(count));
        vertexBuffer->Unlock();
        // Six vertices per glyph keep count a multiple of 3; e.g. a full batch of 300 vertices (50
        // glyphs) draws 100 triangles.
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(count / 3));
    }
    savedStateBlock->Apply();
    return result;
}

void CBackEndDX9::createFont() {
    // An earlier font goes first; its destructor releases its device objects.
    delete font;
    // Arial, 12 points, bold (flags bit 0), no depth test.
    font = new CFontDX9("Arial", 12, 1);
    // A font without its objects draws nothing; the script goes on.
    if (SUCCEEDED(font->CreateGlyphTexture(device)))
        font->CreateDrawObjects();
}

void CBackEndDX9::releaseFont() {
    delete font;
    font = nullptr;
}

// Parameters 0 and 1 are the screen position in pixels and parameter 2 is the text; without a font
// the command does nothing.
void CBackEndDX9::PrintXY(CStatement* statement) {
    if (font == nullptr)
        return;
    const float x = float(GetParamFloat(statement, 0));
    const float y = float(GetParamFloat(statement, 1));
    font->DrawScreenText(x, y, textColor, GetParamText(statement, 2), 0);
}
