// The part of a texture that both renderers share: its size, format, filters and address modes
// in the script's own constants, and the float image that TEXFILE, SETPIXEL1D/2D/3D and the
// procedural generators (TEXNOISE3D, TEXCHESS, TEXATAN) fill while the texture's definition
// block runs. The renderer classes translate the settings and convert the image on TEXUPLOAD.
#pragma once

#include "script/commands.h"
#include "targets/command_target.h"

class FloatImage;

class CTexture : public CCommandTarget {
public:
    CTexture() = default;
    ~CTexture() override;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Channels of the image made for a script format: 1 for the luminance formats, 3 for the
    // formats without alpha, 4 for every other value.
    static int ChannelsOfFormat(int format);

    // Makes the image from width, height, depth and the format when there is none yet (a volume
    // when depth is 2 or more). The image may hold no texels when the size is empty or too
    // large; writes into it are then dropped.
    void MakeImage();
    void FreeImage();
    // Whether the image may be uploaded at that level (into a cube face when cubeFace): a level
    // below 0 and a cube face that is not square are refused with a line, the same on both
    // renderers, before any driver sees them.
    bool UploadFits(const char* textureName, int level, bool cubeFace) const;

    // The renderer classes bind, unbind and upload; the base accepts these and does nothing.
    void Bind(CStatement* statement) override {}
    void Unbind(CStatement* statement) override {}
    void TexUpload(CStatement* statement) override {}

    void Format(CStatement* statement) override;
    void TexSize(CStatement* statement) override;
    void TexFile(CStatement* statement) override;
    void SetPixel1D(CStatement* statement) override;
    void SetPixel2D(CStatement* statement) override;
    void SetPixel3D(CStatement* statement) override;
    void MinFilter(CStatement* statement) override;
    void MagFilter(CStatement* statement) override;
    void Anisotropy(CStatement* statement) override;
    void AddressMode(CStatement* statement) override;
    void TexNoise3D(CStatement* statement) override;
    void TexChess(CStatement* statement) override;
    void TexAtan(CStatement* statement) override;

    FloatImage* image = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 0;  // 1 for flat textures once a size is known
    int format = CONST_RGBA8888;
    int magFilter = CONST_LINEAR;
    int minFilter = CONST_LINEAR;
    int mipFilter = CONST_LINEAR;  // 0 turns mip-mapping off
    int anisotropy = 0;
    int addressModeS = CONST_REPEAT;
    int addressModeT = CONST_REPEAT;
    int addressModeR = CONST_REPEAT;

private:
    // Replaces any image by a new one of the generator's own channel count.
    void startGeneratedImage(unsigned newWidth, unsigned newHeight, unsigned newDepth,
                             int channels);
    // Writes the colour that follows `coordinates` parameters into texel (x, y, z).
    void setPixelFromParams(CStatement* statement, int coordinates, unsigned x, unsigned y,
                            unsigned z);
};
