/*
 * Collects a texture's settings from the statements of its definition block and builds the float
 * image that the renderer classes later convert and upload. Size, format, filter and address
 * commands only store numbers in the fields. MakeImage builds the image once, from the size and
 * format in force at that moment, so a TEXSIZE or FORMAT that comes after the first TEXFILE or
 * SETPIXEL no longer changes that image. The TEXNOISE3D, TEXCHESS and TEXATAN generators instead
 * drop any image and make one of their own size and channel count through startGeneratedImage.
 * UploadFits is the shared check the renderers run before TEXUPLOAD.
 */
#include "targets/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "foundation/float_image.h"
#include "foundation/noise.h"
#include "foundation/picture.h"
#include "script/expression.h"
#include "targets/statement_params.h"

namespace {

// A size or coordinate from the script: a negative value is no size at all rather than one
// that wraps to four thousand million.
unsigned sizeParam(CStatement* statement, int index) {
    // A script value of -5 becomes a size of 0, which gives an image with no texels.
    const int value = GetParamInt(statement, index);
    return value < 0 ? 0u : unsigned(value);
}

// Coordinates are not clamped: a negative one wraps far outside the image, where the image
// drops the write.
unsigned coordinateParam(CStatement* statement, int index) {
    return unsigned(GetParamInt(statement, index));
}

}  // namespace

CTexture::~CTexture() {
    delete image;
}

int CTexture::ChannelsOfFormat(int format) {
    switch (format) {
        case CONST_LUM8:
        case CONST_LUM16:
        case CONST_LUMH:
        case CONST_LUMF:
            return 1;
        case CONST_RGB555:
        case CONST_RGB565:
        case CONST_RGB888:
        case CONST_RGB161616:
        case CONST_RGBHHH:
        case CONST_RGBFFF:
        case CONST_BGR888:
        case CONST_BGR161616:
        case CONST_BGRFFF:
        case CONST_DXT1:
            return 3;
        default:
            return 4;
    }
}

// Only the first call builds anything. Once an image exists, later changes to width, height, depth
// or format do not reach it until FreeImage. The default depth of 0, left when TEXSIZE never set a
// depth, also gives a flat image.
void CTexture::MakeImage() {
    if (image)
        return;
    const int channels = ChannelsOfFormat(format);
    image = depth < 2 ? new FloatImage(width, height, channels)
                      : new FloatImage(width, height, depth, channels);
}

void CTexture::FreeImage() {
    delete image;
    image = nullptr;
}

// Both refusals log with the name the caller passes.
bool CTexture::UploadFits(const char* textureName, int level, bool cubeFace) const {
    if (level < 0) {
        DebugLog::print("texture %s: TEXUPLOAD of level %d: levels count from 0\n", textureName,
                        level);
        return false;
    }
    // With no image yet there is nothing to compare, so the cube check passes.
    if (cubeFace && image && image->width != image->height) {
        DebugLog::print("texture %s: TEXUPLOAD of a cube face of %u x %u: cube faces are square\n",
                        textureName, image->width, image->height);
        return false;
    }
    return true;
}

// The image is freed first so that its channel count comes from the generator and not from the
// format. The size fields are overwritten so the renderer uploads the generated size.
void CTexture::startGeneratedImage(unsigned newWidth, unsigned newHeight, unsigned newDepth,
                                   int channels) {
    FreeImage();
    width = newWidth;
    height = newHeight;
    depth = newDepth;
    image = new FloatImage(width, height, depth, channels);
}

void CTexture::Format(CStatement* statement) {
    format = GetParamInt(statement, 0);
}

void CTexture::TexSize(CStatement* statement) {
    // Any other parameter count, none or more than three, leaves the size as it was. A one-value
    // TEXSIZE also resets height and depth to 1.
    switch (paramCountOf(statement)) {
        case 1:
            width = sizeParam(statement, 0);
            height = depth = 1;
            break;
        case 2:
            width = sizeParam(statement, 0);
            height = sizeParam(statement, 1);
            depth = 1;
            break;
        case 3:
            width = sizeParam(statement, 0);
            height = sizeParam(statement, 1);
            depth = sizeParam(statement, 2);
            break;
        default:
            break;
    }
}

void CTexture::TexFile(CStatement* statement) {
    const char* name = GetParamText(statement, 0);
    // The picture stands in one white texel for a file it cannot open and says nothing, so the
    // script's author learns of the missing file here.
    if (FILE* probe = openFile(name, "rb"))
        fclose(probe);
    else
        DebugLog::print("cannot open texture file %s\n", name);

    TgaPicture picture(name);
    if (!picture.pixels || picture.width < 1 || picture.height < 1) {
        DebugLog::print("texture file %s gave no pixels\n", name);
        return;
    }
    // The file's size is taken only when TEXSIZE gave no width and no image exists yet. After
    // TEXSIZE(64, 64), a 128 by 128 file fills only its top-left 64 by 64 texels.
    if (!image && width == 0) {
        width = unsigned(picture.width);
        height = unsigned(picture.height);
        depth = 1;
    }
    MakeImage();
    // Only a two-parameter TEXFILE names a layer; a negative one wraps and every write is dropped.
    const unsigned layer = paramCountOf(statement) == 2 ? coordinateParam(statement, 1) : 0;

    // Pixels beyond the image would be dropped one by one; the loop stops at its edge instead.
    const unsigned columns = std::min(unsigned(picture.width), image->width);
    const unsigned rows = std::min(unsigned(picture.height), image->height);
    for (unsigned y = 0; y < rows; ++y) {
        // Picture rows are packed at four bytes per pixel: in a 256-wide picture, row 2 starts at
        // byte 2 * 256 * 4 = 2048. The four bytes go to SetPixel3DBytes in stored order.
        const unsigned char* pixel = picture.pixels + size_t(y) * unsigned(picture.width) * 4;
        for (unsigned x = 0; x < columns; ++x, pixel += 4)
            image->SetPixel3DBytes(x, y, layer, pixel[0], pixel[1], pixel[2], pixel[3]);
    }
}

void CTexture::setPixelFromParams(CStatement* statement, int coordinates, unsigned x, unsigned y,
                                  unsigned z) {
    // Values past the fourth are ignored; a command with no value at all writes nothing.
    const int values = paramCountOf(statement) - coordinates;
    // The values start after the coordinates: SETPIXEL2D(3, 4, 0.5) has one value.
    if (values < 1)
        return;
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < values && i < 4; ++i)
        v[i] = float(GetParamFloat(statement, coordinates + i));
    float r = v[0], g = v[1], b = v[2], a = v[3];
    // One value gives an opaque grey, two give a grey and its alpha: (0.5, 0.2) writes 0.5, 0.5,
    // 0.5, 0.2. Three values keep the default alpha of 1.
    if (values == 1) {
        g = b = r;
        a = 1.0f;
    } else if (values == 2) {
        a = v[1];
        g = b = r;
    }
    // The image is made only once a value is known, so a pixel command alone can create it from
    // the size in force.
    MakeImage();
    image->SetPixel3D(x, y, z, r, g, b, a);
}

void CTexture::SetPixel1D(CStatement* statement) {
    setPixelFromParams(statement, 1, coordinateParam(statement, 0), 0, 0);
}

void CTexture::SetPixel2D(CStatement* statement) {
    setPixelFromParams(statement, 2, coordinateParam(statement, 0), coordinateParam(statement, 1),
                       0);
}

void CTexture::SetPixel3D(CStatement* statement) {
    setPixelFromParams(statement, 3, coordinateParam(statement, 0), coordinateParam(statement, 1),
                       coordinateParam(statement, 2));
}

void CTexture::MinFilter(CStatement* statement) {
    // Parameter 0 is the mip filter and parameter 1 the minification filter.
    mipFilter = GetParamInt(statement, 0);
    minFilter = GetParamInt(statement, 1);
}

void CTexture::MagFilter(CStatement* statement) {
    magFilter = GetParamInt(statement, 0);
}

void CTexture::Anisotropy(CStatement* statement) {
    anisotropy = GetParamInt(statement, 0);
}

void CTexture::AddressMode(CStatement* statement) {
    // The mode is read first; an axis other than S, T or R is ignored.
    const int mode = GetParamInt(statement, 1);
    switch (GetParamInt(statement, 0)) {
        case CONST_WRAP_S:
            addressModeS = mode;
            break;
        case CONST_WRAP_T:
            addressModeT = mode;
            break;
        case CONST_WRAP_R:
            addressModeR = mode;
            break;
        default:
            break;
    }
}

// Each axis takes three parameters: texel count, start and end. The range stored is end minus
// start.
void CTexture::TexNoise3D(CStatement* statement) {
    const unsigned w = sizeParam(statement, 0);
    const float x0 = float(GetParamFloat(statement, 1));
    const float xRange = float(GetParamFloat(statement, 2) - x0);
    const unsigned h = sizeParam(statement, 3);
    const float y0 = float(GetParamFloat(statement, 4));
    const float yRange = float(GetParamFloat(statement, 5) - y0);
    const unsigned d = sizeParam(statement, 6);
    const float z0 = float(GetParamFloat(statement, 7));
    const float zRange = float(GetParamFloat(statement, 8) - z0);

    startGeneratedImage(w, h, d, 1);
    // The tables are built before the size is looked at: each build moves the shared generator
    // on, so a volume with no texels must build them too or every later noise texture of the
    // run would come out different.
    NoiseTables noise;
    // An empty or failed volume stops here, after the tables were built.
    if (!image->texels)
        return;
    float* texel = image->texels;
    for (unsigned z = 0; z < d; ++z) {
        // Samples start at the start value and never reach the end value. With d = 4, z0 = 0 and
        // an end of 1, the layers sample 0, 0.25, 0.5 and 0.75. The loop only runs when d is above
        // 0, so the division never sees zero.
        const float fz = float(double(z0) + double(z) * double(zRange) / double(d));
        for (unsigned y = 0; y < h; ++y) {
            const float fy = float(double(y0) + double(y) * double(yRange) / double(h));
            for (unsigned x = 0; x < w; ++x) {
                const float fx = float(double(x0) + double(x) * double(xRange) / double(w));
                *texel++ = float((double(noise.GradientNoise(fx, fy, fz)) + 1.0) * 0.5);
            }
        }
    }
}

void CTexture::TexChess(CStatement* statement) {
    const unsigned size = sizeParam(statement, 0);
    int cell = GetParamInt(statement, 1);
    // A cell of 0 would divide by zero in the loop below.
    if (cell < 1) {
        DebugLog::print("chess board cells of %d texels are taken as 1\n", cell);
        cell = 1;
    }
    startGeneratedImage(size, size, 1, 4);
    // A failed or empty image has no texels, and the loop then writes nothing.
    for (unsigned y = 0; y < size && image->texels; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            // With a cell of 2, texel (3, 0) gives 3 / 2 = 1 and 0 / 2 = 0; their xor is 1, so the
            // texel is white. Alpha takes the same value, so black cells are fully transparent.
            const float v = ((x / unsigned(cell)) ^ (y / unsigned(cell))) & 1u ? 1.0f : 0.0f;
            image->SetPixel(x, y, v, v, v, v);
        }
    }
}

void CTexture::TexAtan(CStatement* statement) {
    const unsigned size = sizeParam(statement, 0);
    startGeneratedImage(size, size, 1, 1);
    // A one-texel image has no span to spread over (0 / 0): its texel is the centre.
    const double last = double(size) - 1.0;
    for (unsigned y = 0; y < size && image->texels; ++y) {
        // Coordinates run from -1 at the first texel to 1 at the last. With size 3, last is 2, and
        // x = 2 gives 2 * 2 / 2 - 1 = 1.
        const double fy = size > 1 ? 2.0 * y / last - 1.0 : 0.0;
        for (unsigned x = 0; x < size; ++x) {
            const double fx = size > 1 ? 2.0 * x / last - 1.0 : 0.0;
            const double angle = std::atan2(fy, fx);
            // The angle of the texel around the centre becomes a grey: along the positive x axis,
            // where fy is 0 and the angle is 0, v is 0.5.
            const float v = float((angle * 0.31831015504887655 + 1.0) * 0.5);
            image->SetPixel(x, y, v, v, v, 1.0f);
        }
    }
}
