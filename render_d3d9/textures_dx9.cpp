#include "render_d3d9/textures_dx9.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug_log.h"
#include "foundation/float_image.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/render_target_dx9.h"
#include "render_d3d9/texel_convert_dx9.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"

namespace {

bool deviceTakes(uint32_t format, void* context) {
    return static_cast<CBackEndDX9*>(context)->CheckTextureFormat(static_cast<D3DFORMAT>(format));
}

const char* kindName(TextureKindDX9 kind) {
    switch (kind) {
        case kTextureVolume:
            return "volume";
        case kTextureCube:
            return "cubemap";
        default:
            return "2D";
    }
}

}  // namespace

CTextureDX9::CTextureDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}

CTextureDX9::~CTextureDX9() {
    free(renderTargetName);
    if (texture)
        texture->Release();
}

IDirect3DDevice9* CTextureDX9::device() const {
    return backEnd ? backEnd->device : nullptr;
}

void CTextureDX9::Format(CStatement* statement) {
    CTexture::Format(statement);
    ChooseFormat();
}

void CTextureDX9::ChooseFormat() {
    if (backEnd == nullptr)
        return;
    surfaceFormat = static_cast<D3DFORMAT>(
        chooseTextureFormatDX9(format, uint32_t(surfaceFormat), deviceTakes, backEnd));
}

void CTextureDX9::MinFilter(CStatement* statement) {
    CTexture::MinFilter(statement);
    d3dMipFilter = mipFilterToD3D(mipFilter);
    d3dMinFilter = filterToD3D(minFilter);
}

void CTextureDX9::MagFilter(CStatement* statement) {
    CTexture::MagFilter(statement);
    d3dMagFilter = filterToD3D(magFilter);
}

void CTextureDX9::Anisotropy(CStatement* statement) {
    CTexture::Anisotropy(statement);
    maxAnisotropy = DWORD(anisotropy);
}

void CTextureDX9::AddressMode(CStatement* statement) {
    CTexture::AddressMode(statement);
    addressU = addressModeToD3D(addressModeS);
    addressV = addressModeToD3D(addressModeT);
    addressW = addressModeToD3D(addressModeR);
}

void CTextureDX9::TexBindToRenderTarget(CStatement* statement) {
    free(renderTargetName);
    renderTargetName = _strdup(GetParamText(statement, 0));
    bindToRenderTarget = GetParamInt(statement, 1);
}

void CTextureDX9::CreateTexture() {
    IDirect3DDevice9* d3d = device();
    if (texture != nullptr || d3d == nullptr)
        return;
    if (surfaceFormat == D3DFMT_UNKNOWN)
        ChooseFormat();
    // Automatic levels hide every level but the first: a texture whose block uploads levels of
    // its own, or builds its chain (COLORMIPMAPS), gets a chain of real levels instead.
    const DWORD usage =
        mipmaps && !colorMipmaps && !uploadsOwnLevels() ? D3DUSAGE_AUTOGENMIPMAP : 0;
    HRESULT result = E_FAIL;
    switch (kind) {
        case kTextureVolume:
            result = d3d->CreateVolumeTexture(width, height, depth, 0, 0, surfaceFormat,
                                              D3DPOOL_MANAGED, &volumeTexture, nullptr);
            texture = SUCCEEDED(result) ? volumeTexture : nullptr;
            break;
        case kTextureCube:
            result = d3d->CreateCubeTexture(width, 0, usage, surfaceFormat, D3DPOOL_MANAGED,
                                            &cubeTexture, nullptr);
            texture = SUCCEEDED(result) ? cubeTexture : nullptr;
            break;
        default:
            result = d3d->CreateTexture(width, height, 0, usage, surfaceFormat, D3DPOOL_MANAGED,
                                        &texture2D, nullptr);
            texture = SUCCEEDED(result) ? texture2D : nullptr;
            break;
    }
    if (texture == nullptr) {
        texture2D = nullptr;
        volumeTexture = nullptr;
        cubeTexture = nullptr;
        DebugLog::print("create %s texture failed!\n", kindName(kind));
    }
}

void CTextureDX9::TexUpload(CStatement* statement) {
    const UploadTargetDX9 target = uploadTargetDX9(GetParamInt(statement, 0));
    const int levelParam = GetParamInt(statement, 1);
    for (int i = 2; GetParam(statement, i) != nullptr; ++i) {
        const int option = GetParamInt(statement, i);
        if (option == CONST_MIPMAPS)
            mipmaps = 1;
        else if (option == CONST_COLORMIPMAPS)
            mipmaps = colorMipmaps = 1;
    }
    // The texture is made once: an upload to another kind would reach it through the wrong
    // interface, so it is refused instead.
    if (texture != nullptr && target.kind != kind) {
        DebugLog::print("TEXUPLOAD: texture %s is a %s texture, not a %s one\n", name.text,
                        kindName(kind), kindName(target.kind));
        FreeImage();
        return;
    }
    kind = target.kind;
    // An image too large to be made has said so; it gets no device texture either.
    if (image != nullptr && image->texels == nullptr) {
        FreeImage();
        return;
    }
    // No image and no size: there is nothing to make a texture of, and nothing failed.
    if (image == nullptr && texture == nullptr && (width == 0 || height == 0))
        return;
    CreateTexture();
    if (image == nullptr || texture == nullptr || levelParam < 0) {
        FreeImage();
        return;
    }
    const unsigned level = unsigned(levelParam);
    if (level >= texture->GetLevelCount()) {
        DebugLog::print("TEXUPLOAD: texture %s has no level %u\n", name.text, level);
        FreeImage();
        return;
    }
    uploadLevel(target.face, level, image);
    // Volumes always get their smaller levels from the image, and so does every kind with
    // COLORMIPMAPS; the other 2D and cube textures have the device make them.
    if (kind == kTextureVolume || colorMipmaps) {
        const FloatImage* previous = image;
        FloatImage* half = nullptr;
        for (unsigned next = level + 1;
             next < texture->GetLevelCount() &&
             (previous->width > 1 || previous->height > 1 || previous->depth > 1);
             ++next) {
            FloatImage* smaller = previous->HalfSize();
            if (smaller == nullptr)
                break;
            delete half;
            half = smaller;
            uploadLevel(target.face, next, half);
            previous = half;
        }
        delete half;
    }
    FreeImage();
}

bool CTextureDX9::uploadsOwnLevels() const {
    for (CStatement* statement = definition ? definition->body : nullptr; statement;
         statement = statement->next)
        if (statement->id == CMD_TEXUPLOAD && GetParamInt(statement, 1) > 0)
            return true;
    return false;
}

void CTextureDX9::uploadLevel(uint32_t face, unsigned level, const FloatImage* source) {
    if (source == nullptr || source->texels == nullptr)
        return;
    TexelSourceDX9 texels{source->texels, source->channels, source->width, source->height,
                          source->depth};
    // Whatever the image holds and whatever surface stands in for the format.
    texels.luminance = ChannelsOfFormat(format) == 1;
    TexelDestinationDX9 destination;
    if (kind == kTextureVolume) {
        IDirect3DVolume9* volume = nullptr;
        if (volumeTexture == nullptr || FAILED(volumeTexture->GetVolumeLevel(level, &volume)))
            return;
        D3DVOLUME_DESC description = {};
        D3DLOCKED_BOX box = {};
        if (SUCCEEDED(volume->GetDesc(&description)) &&
            SUCCEEDED(volume->LockBox(&box, nullptr, 0))) {
            destination = {static_cast<unsigned char*>(box.pBits),
                           size_t(box.RowPitch),
                           size_t(box.SlicePitch),
                           description.Width,
                           description.Height,
                           description.Depth};
            convertTexelsDX9(uint32_t(surfaceFormat), destination, texels);
            volume->UnlockBox();
        }
        volume->Release();
        return;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT got = E_FAIL;
    if (kind == kTextureCube && cubeTexture)
        got = cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface);
    else if (kind == kTexture2D && texture2D)
        got = texture2D->GetSurfaceLevel(level, &surface);
    if (FAILED(got) || surface == nullptr)
        return;
    D3DSURFACE_DESC description = {};
    D3DLOCKED_RECT rectangle = {};
    if (SUCCEEDED(surface->GetDesc(&description)) &&
        SUCCEEDED(surface->LockRect(&rectangle, nullptr, 0))) {
        destination = {static_cast<unsigned char*>(rectangle.pBits),
                       size_t(rectangle.Pitch),
                       0,
                       description.Width,
                       description.Height,
                       1};
        texels.depth = 1;
        convertTexelsDX9(uint32_t(surfaceFormat), destination, texels);
        surface->UnlockRect();
    }
    surface->Release();
}

IDirect3DBaseTexture9* CTextureDX9::GetTexture() {
    if (texture == nullptr && bindToRenderTarget != 0 && backEnd != nullptr) {
        CRenderTargetDX9* target = backEnd->FindRenderTarget(renderTargetName);
        if (target != nullptr && target->texture != nullptr) {
            // Borrowed from the render target, which releases its own reference.
            texture2D = target->texture;
            texture2D->AddRef();
            texture = texture2D;
            kind = kTexture2D;
        }
    }
    return texture;
}

void CTextureDX9::Bind(CStatement* statement) {
    IDirect3DDevice9* d3d = device();
    if (d3d == nullptr)
        return;
    const DWORD unit = DWORD(GetParamInt(statement, 0));
    d3d->SetTexture(unit, GetTexture());
    d3d->SetSamplerState(unit, D3DSAMP_MINFILTER, sampledMinFilterDX9(d3dMinFilter, maxAnisotropy));
    d3d->SetSamplerState(unit, D3DSAMP_MAGFILTER, d3dMagFilter);
    d3d->SetSamplerState(unit, D3DSAMP_MIPFILTER, d3dMipFilter);
    d3d->SetSamplerState(unit, D3DSAMP_MAXANISOTROPY, maxAnisotropy);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSU, addressU);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSV, addressV);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSW, addressW);
}

// Direct3D 9 has 16 pixel samplers; the device ignores any other stage without a word, so a
// unit outside them is refused here, where the script can be told.
static bool textureUnitInRangeDX9(const char* command, CStatement* statement) {
    const int unit = GetParamInt(statement, 0);
    if (unit >= 0 && unit < 16)
        return true;
    DebugLog::print("%s: texture unit %d is outside 0 to 15\n", command, unit);
    return false;
}

void CBackEndDX9::BindTexture(CStatement* statement) {
    if (device == nullptr || !textureUnitInRangeDX9("BINDTEXTURE", statement))
        return;
    const char* name = GetParamText(statement, 1);
    CTextureDX9* texture = FindTexture(name);
    if (texture != nullptr) {
        texture->Bind(statement);
        return;
    }
    // An empty name is the way to clear a unit; any other unknown name is a mistake.
    if (*name)
        DebugLog::print("cannot find texture %s\n", name);
    device->SetTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}

void CBackEndDX9::UnbindTexture(CStatement* statement) {
    if (device != nullptr && textureUnitInRangeDX9("UNBINDTEXTURE", statement))
        device->SetTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}
