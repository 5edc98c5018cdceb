// The text overlay of the Direct3D 9 renderer (PRINTXY). The font draws the printable ASCII
// characters with GDI into a bitmap once, copies their coverage into a small alpha texture with
// each character's rectangle, and draws a text as screen-space quads in the current scene with
// the back end's text colour. Two state blocks recorded with the same states bracket each draw:
// one is applied for the text, the other captures what the script had set and puts it back.
// The back end releases the font's device objects before it lets the device go.
#pragma once

#include <d3d9.h>

#include "render_d3d9/font_rules_dx9.h"

class CFontDX9 {
public:
    // flags: bit 0 bold, bit 1 italic, bit 2 depth test on while drawing.
    CFontDX9(const char* face, int height, int flags);
    ~CFontDX9();
    CFontDX9(const CFontDX9&) = delete;
    CFontDX9& operator=(const CFontDX9&) = delete;

    // The two steps that make the device objects, in this order, once the device exists.
    HRESULT CreateGlyphTexture(IDirect3DDevice9* device);
    HRESULT CreateDrawObjects();
    // E_FAIL without a device or without its device objects; the text is drawn as it stands.
    HRESULT DrawScreenText(float x, float y, D3DCOLOR colour, const char* text, DWORD drawFlags);
    // Releases the state blocks, the vertex buffer and the texture and forgets the device.
    void ReleaseDeviceObjects();

    // The vertices a draw call takes at most: 50 glyphs.
    static constexpr int kBatchVertices = 300;
    static constexpr UINT kVertexBufferBytes = 9600;

    char face[80] = {};
    int height = 0;
    int flags = 0;
    IDirect3DDevice9* device = nullptr;  // not counted: the back end owns the device
    IDirect3DTexture9* glyphTexture = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    float textScale = 1.0f;
    GlyphTableDX9 glyphs;
    int spacing = 0;
    IDirect3DStateBlock9* savedStateBlock = nullptr;
    IDirect3DStateBlock9* drawStateBlock = nullptr;

private:
    // The states of a text draw, set while a state block records.
    void setDrawStates(bool blending);
};
