// The textures of the Direct3D 9 renderer: the shared texture settings and image of a TEXTURE
// block, made into a managed 2D, volume or cube texture on TEXUPLOAD (the float texels converted
// into a surface format the device takes) and set with its sampler states on a unit when bound.
// A texture may also stand for the colour texture of a render target.
#pragma once

#include <d3d9.h>

#include "targets/resource_name.h"
#include "render_d3d9/resource_rules_dx9.h"
#include "targets/texture.h"

class CBackEndDX9;
class FloatImage;

class CTextureDX9 : public CTexture {
public:
    CTextureDX9(CBackEndDX9* backEnd, CStatement* definition);
    ~CTextureDX9() override;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override {}
    void Format(CStatement* statement) override;
    void TexUpload(CStatement* statement) override;
    void MinFilter(CStatement* statement) override;
    void MagFilter(CStatement* statement) override;
    void Anisotropy(CStatement* statement) override;
    void AddressMode(CStatement* statement) override;
    void TexBindToRenderTarget(CStatement* statement) override;
    // The block has ended: a texture of real levels keeps those it was given and no more.
    void EndDefinition() override;

    void ChooseFormat();
    // Makes the texture of the current kind when there is none yet, in the chosen format, with
    // automatic levels unless the block has uploaded a level of its own or asked for COLORMIPMAPS.
    void CreateTexture();
    // The texture, or the named render target's colour texture when bound to one; may be null.
    IDirect3DBaseTexture9* GetTexture();

    ResourceName name;
    CBackEndDX9* backEnd = nullptr;
    TextureKindDX9 kind = kTexture2D;
    D3DFORMAT surfaceFormat = D3DFMT_UNKNOWN;
    unsigned char mipmaps = 1;
    unsigned char colorMipmaps = 0;
    char* renderTargetName = nullptr;
    int bindToRenderTarget = 0;
    DWORD d3dMinFilter = D3DTEXF_LINEAR;
    DWORD d3dMagFilter = D3DTEXF_LINEAR;
    DWORD d3dMipFilter = D3DTEXF_LINEAR;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD addressW = D3DTADDRESS_WRAP;
    DWORD maxAnisotropy = 1;
    // The one texture, whichever kind it was made as (the typed pointer of that kind is set too),
    // holding a reference of its own.
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DTexture9* texture2D = nullptr;
    IDirect3DVolumeTexture9* volumeTexture = nullptr;
    IDirect3DCubeTexture9* cubeTexture = nullptr;
    // The format and usage the texture was made with.
    D3DFORMAT createdFormat = D3DFMT_UNKNOWN;
    DWORD createdUsage = 0;
    // The texture is a render target's, taken by a binding.
    bool borrowed = false;
    // A TEXUPLOAD of a level above 0 has run: the texture has real levels.
    bool ownLevels = false;
    // The highest level an upload has written into the texture, -1 for none.
    int highestLevelGiven = -1;
    CStatement* definition = nullptr;

private:
    IDirect3DDevice9* device() const;
    // Automatic levels, or none.
    DWORD wantedUsage() const;
    // CreateTexture with a level 0 of that size and that many levels (0: the whole chain).
    void makeTexture(UINT levelWidth, UINT levelHeight, UINT levelDepth, UINT levels);
    // Makes the texture again with a level 0 of that size and that many levels, its first
    // keptLevels levels of every face copied across; when it cannot be made the old one stays.
    void remakeTexture(UINT levelWidth, UINT levelHeight, UINT levels, UINT keptLevels);
    // The size of level 0 of a 2D or cube texture; false for any other.
    bool levelZeroSize(UINT& levelWidth, UINT& levelHeight) const;
    // Makes the texture again when the chosen format or the levels it needs no longer fit the
    // one made; real levels in place of automatic ones keep level 0.
    void refitTexture();
    // A texture of real levels ends at the last level the block gave: OpenGL samples no level
    // past it, and a level never written would be sampled as black.
    void fitLevelsToGiven();
    void noteLevelGiven(unsigned level);
    // Converts the image into one level (of one face); the image keeps its own size and only what
    // lies inside the level is written.
    void uploadLevel(uint32_t face, unsigned level, const FloatImage* source);
};
