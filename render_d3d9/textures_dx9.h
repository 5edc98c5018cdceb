// The textures of the Direct3D 9 renderer: the shared texture settings and image of a TEXTURE
// block, made into a managed 2D, volume or cube texture on TEXUPLOAD (the float texels converted
// into a surface format the device takes) and set with its sampler states on a unit when bound.
// A texture may also stand for the colour texture of a render target.
#pragma once

#include <d3d9.h>

#include <memory>
#include <vector>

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
    // The block has ended: its uploads make the texture.
    void EndDefinition() override;

    void ChooseFormat();
    // Makes the texture of the current kind when there is none yet, in the chosen format, with
    // a level 0 of the block's size and automatic levels unless the block has uploaded a level
    // of its own or asked for COLORMIPMAPS.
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
    // The texture is a render target's, taken by a binding.
    bool borrowed = false;
    // A TEXUPLOAD of a level above 0 has run: the texture has real levels.
    bool ownLevels = false;
    CStatement* definition = nullptr;

private:
    // One TEXUPLOAD of the block, kept until the block ends: only then are the size of level 0,
    // the levels and the format known, whatever order the block gave its levels in.
    struct Upload {
        uint32_t face = 0;
        unsigned level = 0;
        int format = 0;      // the script format in force at the upload
        bool chain = false;  // the smaller levels are halved from this one
        std::unique_ptr<FloatImage> image;
    };

    IDirect3DDevice9* device() const;
    // Automatic levels, or none.
    DWORD wantedUsage() const;
    // CreateTexture with a level 0 of that size and that many levels (0: the whole chain).
    void makeTexture(UINT levelWidth, UINT levelHeight, UINT levelDepth, UINT levels);
    // Makes the texture from the uploads of the block, in their order, and lets them go.
    void makeFromUploads();
    // Converts the image into one level (of one face); the image keeps its own size and only what
    // lies inside the level is written.
    void uploadLevel(uint32_t face, unsigned level, const FloatImage* source, int sourceFormat);

    std::vector<Upload> uploads;
    // An upload has fixed the kind (or a size without an image asked for an empty texture).
    bool kindFixed = false;
    bool emptyTextureAsked = false;
};
