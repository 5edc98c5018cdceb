#include "render_d3d9/render_target_dx9.h"

#include "foundation/picture.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/back_end_rules_dx9.h"

CRenderTargetDX9::~CRenderTargetDX9() {
    if (surface)
        surface->Release();
    if (texture)
        texture->Release();
}

Picture* CBackEndDX9::CaptureImage() {
    if (device == nullptr)
        return nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
        backBuffer == nullptr)
        return nullptr;
    Picture* picture = nullptr;
    D3DSURFACE_DESC description = {};
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(backBuffer->GetDesc(&description)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(description.Width, description.Height,
                                                      description.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(backBuffer, copy))) {
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            picture = new Picture(int(description.Width), int(description.Height));
            // A frame whose pixels cannot be read gives no picture rather than a blank one
            // that a checksum would take for the frame.
            if (!copyFrameToPictureDX9(description.Format,
                                       static_cast<const unsigned char*>(locked.pBits),
                                       locked.Pitch, *picture)) {
                delete picture;
                picture = nullptr;
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    backBuffer->Release();
    return picture;
}
