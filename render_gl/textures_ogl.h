// The OpenGL texture of one TEXTURE block: the shared base fills the float image and keeps the
// settings in the script's constants; TEXUPLOAD turns the image into a GL texture of one, two or
// three dimensions or one cube face, with a mip-map chain made by the driver or by repeated
// halving. A texture may instead stand for the colour buffer of a render target
// (TEXBINDTORENDERTARGET), which binding it attaches.
#pragma once

#include <cstdint>

#include "glbinding/gl_headers.h"
#include "render_gl/back_end_ogl.h"
#include "targets/texture.h"

class FloatImage;

// The GL internal format of a script format, on the driver whose flags are set now: the formats
// GL has no word for (the BGR orders, the DXTn of a driver without S3TC) are given the internal
// format of what they mean.
GLenum internalFormatOfScriptFormat(int format);
// GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA for an image of that many channels.
GLenum pixelFormatOfChannels(int channels);
// The GL wrap mode of a script address mode; REPEAT for any value outside the map.
GLenum wrapModeOfAddressMode(int mode);
// The GL minification filter of the script's min and mip filters (mip 0: no mip-mapping). A
// value outside NEAREST and LINEAR gets what Direct3D 9 makes of it as near as GL goes: a min
// filter is (anisotropic there, so) linear, a mip filter linear; GL's own default would mip-map
// a texture that may have no levels, which GL then ignores.
GLenum minificationFilter(int minFilter, int mipFilter);

class CTextureOGL : public CTexture {
public:
    CTextureOGL(CBackEndOGL* backEnd, CStatement* definition);
    ~CTextureOGL() override;

    void Bind(CStatement* statement) override;
    void Unbind(CStatement* statement) override;
    // BINDTEXTURE's and UNBINDTEXTURE's on the active unit: a unit past the fixed-function ones
    // (fixedFunction false) takes the texture for programs without enabling its target.
    void BindOnUnit(bool fixedFunction);
    void UnbindFromUnit(bool fixedFunction);
    void EndDefinition() override;
    void Format(CStatement* statement) override;
    // Filters, anisotropy and address modes may come after TEXUPLOAD in the block: they reach
    // the GL texture at its next binding.
    void MinFilter(CStatement* statement) override;
    void MagFilter(CStatement* statement) override;
    void Anisotropy(CStatement* statement) override;
    void AddressMode(CStatement* statement) override;
    void TexUpload(CStatement* statement) override;
    void TexBindToRenderTarget(CStatement* statement) override;

    // Filters, anisotropy and wrap modes of the texture bound to its target.
    void SetParameters();
    // Deletes the GL texture; the back end calls it when the context goes.
    void ReleaseName();
    void ReleaseGL() { ReleaseName(); }

    ResourceOriginOGL origin;
    GLuint glName = 0;
    GLenum bindTarget = GL_TEXTURE_2D;
    GLenum internalFormat = GL_RGBA;
    char* renderTargetName = nullptr;  // malloc'd copy, or null
    int renderTargetBuffer = 0;        // the WGL buffer of TEXBINDTORENDERTARGET

    // Whether levels below 0 exist (made by the driver, by our own halving or uploaded one by
    // one): without them a mip-mapping minification filter would leave the texture incomplete,
    // and GL would sample it as if none were bound.
    bool hasMipLevels = false;
    int highestLevel = 0;   // of the levels uploaded one by one
    unsigned baseSize = 0;  // the largest dimension of level 0, 0 until it is uploaded

private:
    // One level of the image into the image target; false when GL refused it (logged once for
    // the texture).
    bool uploadLevel(GLenum imageTarget, int level, const FloatImage& levelImage);
    // Transparent black in every level of the cube faces the block did not upload.
    void fillFacesNotGiven();
    // The image at `level` and every half below it until 1 x 1 x 1.
    void uploadChain(GLenum imageTarget, int level);

    // The GL texture exists and a setting changed since SetParameters last ran.
    void settingChanged() { parametersStale = glName != 0; }

    unsigned cubeFacesGiven = 0;  // a bit for each face, from GL_TEXTURE_CUBE_MAP_POSITIVE_X
    bool refusalLogged = false;
    bool parametersStale = false;
};
