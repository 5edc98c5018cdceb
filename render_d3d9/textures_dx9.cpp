#include "render_d3d9/textures_dx9.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/debug_log.h"
#include "foundation/float_image.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/render_target_dx9.h"
#include "render_d3d9/state_rules_dx9.h"
#include "render_d3d9/texel_convert_dx9.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/records.h"

namespace {

bool deviceTakes(uint32_t format, void* context) {
    return static_cast<CBackEndDX9*>(context)->CheckTextureFormat(static_cast<D3DFORMAT>(format));
}

// How the log names a kind of texture, and the line of one that cannot be made, in the words
// users' tools match on.
struct KindWords {
    const char* name;
    const char* creationFailure;
};

KindWords wordsOf(TextureKindDX9 kind) {
    switch (kind) {
        case kTextureVolume:
            return {"volume", "create volume texture failed!\n"};
        case kTextureCube:
            return {"cubemap", "create cubemap texture failed!\n"};
        default:
            return {"2D", "create 2D texture failed!\n"};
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

DWORD CTextureDX9::wantedUsage() const {
    // Automatic levels hide every level but the first: a texture whose block uploads levels of
    // its own, or builds its chain (COLORMIPMAPS), gets a chain of real levels instead. Volumes
    // never have automatic levels.
    if (kind == kTextureVolume)
        return 0;
    return mipmaps && !colorMipmaps && !ownLevels ? D3DUSAGE_AUTOGENMIPMAP : 0;
}

void CTextureDX9::CreateTexture() {
    makeTexture(width, height, depth, 0);
}

void CTextureDX9::makeTexture(UINT levelWidth, UINT levelHeight, UINT levelDepth, UINT levels) {
    IDirect3DDevice9* d3d = device();
    if (texture != nullptr || d3d == nullptr)
        return;
    if (surfaceFormat == D3DFMT_UNKNOWN)
        ChooseFormat();
    const DWORD usage = wantedUsage();
    HRESULT result = E_FAIL;
    switch (kind) {
        case kTextureVolume:
            result =
                d3d->CreateVolumeTexture(levelWidth, levelHeight, levelDepth, levels, usage,
                                         surfaceFormat, D3DPOOL_MANAGED, &volumeTexture, nullptr);
            texture = SUCCEEDED(result) ? volumeTexture : nullptr;
            break;
        case kTextureCube:
            result = d3d->CreateCubeTexture(levelWidth, levels, usage, surfaceFormat,
                                            D3DPOOL_MANAGED, &cubeTexture, nullptr);
            texture = SUCCEEDED(result) ? cubeTexture : nullptr;
            break;
        default:
            result = d3d->CreateTexture(levelWidth, levelHeight, levels, usage, surfaceFormat,
                                        D3DPOOL_MANAGED, &texture2D, nullptr);
            texture = SUCCEEDED(result) ? texture2D : nullptr;
            break;
    }
    if (texture == nullptr) {
        texture2D = nullptr;
        volumeTexture = nullptr;
        cubeTexture = nullptr;
        DebugLog::print("%s", wordsOf(kind).creationFailure);
    }
}

namespace {

// Levels of a chain whose level 0 has that largest side: down to 1.
unsigned chainLength(unsigned largestSide) {
    unsigned levels = 1;
    while (largestSide > 1) {
        largestSide >>= 1;
        ++levels;
    }
    return levels;
}

// A side of level 0 from a side of that level: the level's side doubled back, as far as it
// goes without overflowing.
UINT sideAtLevelZero(unsigned side, unsigned level) {
    while (level-- > 0 && side < 0x40000000u) side <<= 1;
    return side;
}

}  // namespace

void CTextureDX9::EndDefinition() {
    makeFromUploads();
}

void CTextureDX9::makeFromUploads() {
    if (texture != nullptr)
        return;
    if (uploads.empty()) {
        // A size without an image makes an empty texture of that size, as a first upload would.
        if (emptyTextureAsked)
            CreateTexture();
        return;
    }
    // Level 0 is the last one the block uploaded; without one, the smallest level the block
    // gave, doubled back to level 0.
    const Upload* sizing = nullptr;
    for (const Upload& upload : uploads)
        if (sizing == nullptr || upload.level < sizing->level ||
            (upload.level == 0 && sizing->level == 0))
            sizing = &upload;
    const UINT levelWidth = sideAtLevelZero(sizing->image->width, sizing->level);
    const UINT levelHeight = sideAtLevelZero(sizing->image->height, sizing->level);
    const UINT levelDepth =
        kind == kTextureVolume ? sideAtLevelZero(sizing->image->depth, sizing->level) : 1;
    // Real levels end at the last one the block gave, as OpenGL samples no level past it (a
    // level never written would be sampled as black); a halved chain gives all of its own.
    const unsigned full = chainLength(std::max(levelWidth, std::max(levelHeight, levelDepth)));
    unsigned levels = 0;
    if (wantedUsage() == 0) {
        // A level past the chain is refused below and gives no level.
        for (const Upload& upload : uploads)
            if (upload.level < full)
                levels = std::max(levels, upload.chain ? full : upload.level + 1);
    }
    makeTexture(levelWidth, levelHeight, levelDepth, levels);
    if (kind == kTextureCube) {
        // The faces the block did not give are transparent black, whatever the device's new
        // memory holds, as OpenGL's are made.
        unsigned given = 0;
        for (const Upload& upload : uploads) given |= 1u << upload.face;
        for (uint32_t face = 0; face < 6; ++face) {
            if (given & (1u << face))
                continue;
            Upload blank;
            blank.face = face;
            blank.format = format;
            blank.chain = true;
            blank.image.reset(new FloatImage(levelWidth, levelWidth, 4));
            uploads.insert(uploads.begin(), std::move(blank));
        }
    }
    for (Upload& upload : uploads) {
        if (texture == nullptr)
            break;
        if (upload.level >= texture->GetLevelCount()) {
            DebugLog::print("TEXUPLOAD: texture %s has no level %u\n", name.text, upload.level);
            continue;
        }
        uploadLevel(upload.face, upload.level, upload.image.get(), upload.format);
        if (!upload.chain)
            continue;
        const FloatImage* previous = upload.image.get();
        std::unique_ptr<FloatImage> half;
        for (unsigned next = upload.level + 1;
             next < texture->GetLevelCount() &&
             (previous->width > 1 || previous->height > 1 || previous->depth > 1);
             ++next) {
            std::unique_ptr<FloatImage> smaller(previous->HalfSize());
            if (smaller == nullptr || smaller->texels == nullptr)
                break;
            half = std::move(smaller);
            uploadLevel(upload.face, next, half.get(), upload.format);
            previous = half.get();
        }
    }
    uploads.clear();
}

void CTextureDX9::TexUpload(CStatement* statement) {
    const UploadTargetDX9 target = uploadTargetDX9(GetParamInt(statement, 0));
    const int levelParam = GetParamInt(statement, 1);
    bool chainAsked = false;
    for (int i = 2; GetParam(statement, i) != nullptr; ++i) {
        const int option = GetParamInt(statement, i);
        if (option == CONST_MIPMAPS) {
            mipmaps = 1;
            chainAsked = true;
        } else if (option == CONST_COLORMIPMAPS) {
            mipmaps = colorMipmaps = 1;
            chainAsked = true;
        }
    }
    // The first upload fixes the kind: one of another kind is refused, as OpenGL refuses to
    // bind the texture to another target.
    if ((kindFixed || texture != nullptr) && target.kind != kind) {
        DebugLog::print("TEXUPLOAD: texture %s is a %s texture, not a %s one\n", name.text,
                        wordsOf(kind).name, wordsOf(target.kind).name);
        FreeImage();
        return;
    }
    kind = target.kind;
    // An image too large to be made has said so; it gets no device texture either.
    if (image != nullptr && image->texels == nullptr) {
        FreeImage();
        return;
    }
    if (image == nullptr) {
        // No image and no size: there is nothing to make a texture of, and nothing failed.
        if (width != 0 && height != 0)
            kindFixed = emptyTextureAsked = true;
        return;
    }
    if (!UploadFits(name.text, levelParam, kind == kTextureCube)) {
        FreeImage();
        return;
    }
    kindFixed = true;
    // What the block does decides the levels: an upload of a level above 0 asks for real ones.
    if (levelParam > 0)
        ownLevels = true;
    Upload upload;
    upload.face = target.face;
    upload.level = unsigned(levelParam);
    upload.format = format;
    // Volumes always get their smaller levels from the image, and so does a chain asked for at
    // level 0 where the device makes none (a texture of real levels); an upload of a level above
    // 0 writes that level alone, as on OpenGL.
    upload.chain = kind == kTextureVolume || (chainAsked && upload.level == 0);
    upload.image.reset(image);
    image = nullptr;
    uploads.push_back(std::move(upload));
}

void CTextureDX9::uploadLevel(uint32_t face, unsigned level, const FloatImage* source,
                              int sourceFormat) {
    if (source == nullptr || source->texels == nullptr)
        return;
    TexelSourceDX9 texels{source->texels, source->channels, source->width, source->height,
                          source->depth};
    // Whatever the image holds and whatever surface stands in for the format.
    texels.luminance = ChannelsOfFormat(sourceFormat) == 1;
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
            // The texels take the layout of the level itself, whatever was chosen since.
            convertTexelsDX9(uint32_t(description.Format), destination, texels);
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
        convertTexelsDX9(uint32_t(description.Format), destination, texels);
        surface->UnlockRect();
    }
    surface->Release();
}

IDirect3DBaseTexture9* CTextureDX9::GetTexture() {
    if ((texture == nullptr || borrowed) && bindToRenderTarget != 0 && backEnd != nullptr) {
        // Looked up at every binding: the target may have been made again since.
        CRenderTargetDX9* target = backEnd->FindRenderTarget(renderTargetName);
        IDirect3DTexture9* current = target ? target->texture : nullptr;
        if (borrowed && texture2D != current) {
            texture->Release();
            texture = nullptr;
            texture2D = nullptr;
            borrowed = false;
        }
        if (texture == nullptr && current != nullptr) {
            // Borrowed from the render target, which releases its own reference.
            texture2D = current;
            texture2D->AddRef();
            texture = texture2D;
            kind = kTexture2D;
            borrowed = true;
        }
    }
    return texture;
}

void CTextureDX9::Bind(CStatement* statement) {
    IDirect3DDevice9* d3d = device();
    if (d3d == nullptr)
        return;
    const DWORD unit = DWORD(GetParamInt(statement, 0));
    backEnd->SetStageTexture(unit, GetTexture());
    d3d->SetSamplerState(unit, D3DSAMP_MINFILTER, sampledMinFilterDX9(d3dMinFilter, maxAnisotropy));
    d3d->SetSamplerState(unit, D3DSAMP_MAGFILTER, d3dMagFilter);
    d3d->SetSamplerState(unit, D3DSAMP_MIPFILTER, d3dMipFilter);
    d3d->SetSamplerState(unit, D3DSAMP_MAXANISOTROPY, maxAnisotropy);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSU, addressU);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSV, addressV);
    d3d->SetSamplerState(unit, D3DSAMP_ADDRESSW, addressW);
    d3d->SetSamplerState(unit, D3DSAMP_BORDERCOLOR, borderColourDX9(ChannelsOfFormat(format)));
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
    SetStageTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}

void CBackEndDX9::UnbindTexture(CStatement* statement) {
    if (device != nullptr && textureUnitInRangeDX9("UNBINDTEXTURE", statement))
        SetStageTexture(DWORD(GetParamInt(statement, 0)), nullptr);
}

void CBackEndDX9::SetStageTexture(DWORD unit, IDirect3DBaseTexture9* texture) {
    if (device == nullptr)
        return;
    device->SetTexture(unit, texture);
    // Samplers past the fixed-function stages serve pixel shaders only.
    if (unit >= DWORD(kTextureStages) || stageTextured[unit] == (texture != nullptr))
        return;
    stageTextured[unit] = texture != nullptr;
    applyTextureStages();
}

void CBackEndDX9::applyTextureStages() {
    if (device == nullptr)
        return;
    TextureStageOpsDX9 stages[kTextureStages];
    textureStageOpsDX9(stageTextured, kTextureStages, stages);
    const DWORD count = deviceCaps.MaxTextureBlendStages < DWORD(kTextureStages)
                            ? deviceCaps.MaxTextureBlendStages
                            : DWORD(kTextureStages);
    for (DWORD i = 0; i < count; ++i) {
        const TextureStageOpsDX9& stage = stages[i];
        device->SetTextureStageState(i, D3DTSS_COLOROP, stage.colorOp);
        device->SetTextureStageState(i, D3DTSS_COLORARG1, stage.colorArg1);
        device->SetTextureStageState(i, D3DTSS_COLORARG2, stage.colorArg2);
        device->SetTextureStageState(i, D3DTSS_ALPHAOP, stage.alphaOp);
        device->SetTextureStageState(i, D3DTSS_ALPHAARG1, stage.alphaArg1);
        device->SetTextureStageState(i, D3DTSS_ALPHAARG2, stage.alphaArg2);
    }
}
