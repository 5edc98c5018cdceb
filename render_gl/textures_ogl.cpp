// The textures of the OpenGL renderer and the back end's commands that bind them.
#include "render_gl/textures_ogl.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/debug_log.h"
#include "foundation/float_image.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "script/expression.h"
#include "script/owned_text.h"
#include "targets/statement_params.h"

namespace {

// The driver's own enumerants, which no platform header names.
constexpr GLenum kLuminanceFloat16Zex = 0x881E;
constexpr GLenum kLuminanceFloat32Zex = 0x8818;
constexpr GLenum kRgbaFloat16Zex = 0x881A;
constexpr GLenum kRgbaFloat32Zex = 0x8814;
constexpr GLenum kRgbFloat16Zex = 0x881B;
constexpr GLenum kRgbFloat32Zex = 0x8815;
constexpr GLenum kMirrorClampZex = 0x8742;
constexpr GLenum kMirrorClampToEdgeZex = 0x8743;
// GL_S3_s3tc's two formats.
constexpr GLenum kRgbS3tc = 0x83A0;
constexpr GLenum kRgbaS3tc = 0x83A2;

// The compressed formats: GL_EXT_texture_compression_s3tc names all four, GL_S3_s3tc only an
// opaque and a translucent one; without either the texels stay uncompressed.
GLenum compressedFormat(int format) {
    const bool opaque = format == CONST_DXT1;
    if (glExtensions.has_GL_EXT_texture_compression_s3tc) {
        switch (format) {
            case CONST_DXT1:
                return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
            case CONST_DXT1A:
                return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            case CONST_DXT2:
            case CONST_DXT3:
                return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            default:
                return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        }
    }
    if (glExtensions.has_GL_S3_s3tc)
        return opaque ? kRgbS3tc : kRgbaS3tc;
    return opaque ? GL_RGB8 : GL_RGBA8;
}

struct UploadTarget {
    int scriptTarget;
    GLenum bindTarget;
    GLenum imageTarget;
};
constexpr UploadTarget kUploadTargets[] = {
    {CONST_TEXTURE_1D, GL_TEXTURE_1D, GL_TEXTURE_1D},
    {CONST_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D},
    {CONST_TEXTURE_3D, GL_TEXTURE_3D, GL_TEXTURE_3D},
    {CONST_TEXTURE_CUBE_XNEG, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
    {CONST_TEXTURE_CUBE_XPOS, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
    {CONST_TEXTURE_CUBE_YNEG, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y},
    {CONST_TEXTURE_CUBE_YPOS, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_Y},
    {CONST_TEXTURE_CUBE_ZNEG, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
    {CONST_TEXTURE_CUBE_ZPOS, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_Z},
};

// TEXTURE_CUBE itself and every other value upload a flat texture.
UploadTarget uploadTargetOf(int scriptTarget) {
    for (const UploadTarget& target : kUploadTargets)
        if (target.scriptTarget == scriptTarget)
            return target;
    return {scriptTarget, GL_TEXTURE_2D, GL_TEXTURE_2D};
}

// The words the Direct3D 9 renderer uses for the same kinds.
const char* kindNameOf(GLenum bindTarget) {
    switch (bindTarget) {
        case GL_TEXTURE_1D:
            return "1D";
        case GL_TEXTURE_3D:
            return "volume";
        case GL_TEXTURE_CUBE_MAP:
            return "cubemap";
        default:
            return "2D";
    }
}

}  // namespace

GLenum internalFormatOfScriptFormat(int format) {
    switch (format) {
        case 3:
            return GL_RGB;
        case 4:
            return GL_RGBA;
        case CONST_LUM8:
            return GL_LUMINANCE8;
        case CONST_LUM16:
            return GL_LUMINANCE16;
        case CONST_LUMH:
            return kLuminanceFloat16Zex;
        case CONST_LUMF:
            return kLuminanceFloat32Zex;
        case CONST_RGBA4444:
            return GL_RGBA4;
        case CONST_RGBA8888:
        case CONST_BGRA8888:
            return GL_RGBA8;
        case CONST_RGBA16161616:
        case CONST_BGRA16161616:
            return GL_RGBA16;
        case CONST_RGBAHHHH:
            return kRgbaFloat16Zex;
        case CONST_RGBAFFFF:
        case CONST_BGRAFFFF:
            return kRgbaFloat32Zex;
        case CONST_RGB555:
        case CONST_RGB565:
            return GL_RGB5;
        case CONST_RGB888:
        case CONST_BGR888:
            return GL_RGB8;
        case CONST_RGB161616:
        case CONST_BGR161616:
            return GL_RGB16;
        case CONST_RGBHHH:
            return kRgbFloat16Zex;
        case CONST_RGBFFF:
        case CONST_BGRFFF:
            return kRgbFloat32Zex;
        case CONST_DXT1:
        case CONST_DXT1A:
        case CONST_DXT2:
        case CONST_DXT3:
        case CONST_DXT4:
        case CONST_DXT5:
            return compressedFormat(format);
        default:
            // Lets a script hand GL an internal format of its own.
            return GLenum(format);
    }
}

GLenum pixelFormatOfChannels(int channels) {
    switch (channels) {
        case 1:
            return GL_LUMINANCE;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 3:
            return GL_RGB;
        default:
            return GL_RGBA;
    }
}

GLenum wrapModeOfAddressMode(int mode) {
    switch (mode) {
        case CONST_CLAMP:
            return GL_CLAMP;
        case CONST_CLAMP_TO_EDGE:
            return GL_CLAMP_TO_EDGE;
        case CONST_CLAMP_TO_BORDER:
            return GL_CLAMP_TO_BORDER;
        case CONST_MIRROR_CLAMP:
            return kMirrorClampZex;
        case CONST_MIRROR_CLAMP_TO_EDGE:
            return kMirrorClampToEdgeZex;
        case CONST_MIRROR_REPEAT:
            return GL_MIRRORED_REPEAT_ARB;
        default:
            return GL_REPEAT;
    }
}

GLenum minificationFilter(int minFilter, int mipFilter) {
    const bool nearest = minFilter == CONST_NEAREST;
    switch (mipFilter) {
        case 0:
            return nearest ? GL_NEAREST : GL_LINEAR;
        case CONST_NEAREST:
            return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
        default:
            return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    }
}

CTextureOGL::CTextureOGL(CBackEndOGL* backEnd, CStatement* definition)
    : origin(backEnd, definition) {}

CTextureOGL::~CTextureOGL() {
    free(renderTargetName);
}

void CTextureOGL::Format(CStatement* statement) {
    CTexture::Format(statement);
    internalFormat = internalFormatOfScriptFormat(format);
}

void CTextureOGL::MinFilter(CStatement* statement) {
    CTexture::MinFilter(statement);
    settingChanged();
}

void CTextureOGL::MagFilter(CStatement* statement) {
    CTexture::MagFilter(statement);
    settingChanged();
}

void CTextureOGL::Anisotropy(CStatement* statement) {
    CTexture::Anisotropy(statement);
    settingChanged();
}

void CTextureOGL::AddressMode(CStatement* statement) {
    CTexture::AddressMode(statement);
    settingChanged();
}

void CTextureOGL::SetParameters() {
    parametersStale = false;
    // Without levels below 0 a mip-mapping filter leaves the texture incomplete: it samples as
    // the filter without mip-mapping instead.
    gl.glTexParameteri(bindTarget, GL_TEXTURE_MIN_FILTER,
                       GLint(minificationFilter(minFilter, hasMipLevels ? mipFilter : 0)));
    gl.glTexParameteri(bindTarget, GL_TEXTURE_MAG_FILTER,
                       magFilter == CONST_NEAREST ? GL_NEAREST : GL_LINEAR);
    if (glExtensions.has_GL_EXT_texture_filter_anisotropic && anisotropy > 0)
        gl.glTexParameteri(bindTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    gl.glTexParameteri(bindTarget, GL_TEXTURE_WRAP_S, GLint(wrapModeOfAddressMode(addressModeS)));
    const bool hasT = bindTarget == GL_TEXTURE_2D || bindTarget == GL_TEXTURE_CUBE_MAP ||
                      bindTarget == GL_TEXTURE_3D;
    const bool hasR = bindTarget == GL_TEXTURE_CUBE_MAP || bindTarget == GL_TEXTURE_3D;
    if (hasT)
        gl.glTexParameteri(bindTarget, GL_TEXTURE_WRAP_T,
                           GLint(wrapModeOfAddressMode(addressModeT)));
    if (hasR)
        gl.glTexParameteri(bindTarget, GL_TEXTURE_WRAP_R,
                           GLint(wrapModeOfAddressMode(addressModeR)));
}

void CTextureOGL::EndDefinition() {
    if (glName) {
        fillFacesNotGiven();
        return;
    }
    gl.glGenTextures(1, &glName);
    gl.glBindTexture(bindTarget, glName);
    SetParameters();
}

// TEXUPLOAD(target, level, options...)
void CTextureOGL::TexUpload(CStatement* statement) {
    const UploadTarget target = uploadTargetOf(GetParamInt(statement, 0));
    const int level = GetParamInt(statement, 1);
    bool mipmaps = false;
    bool ownChain = false;
    for (int i = 2; i < paramCountOf(statement); ++i) {
        const int option = GetParamInt(statement, i);
        if (option == CONST_MIPMAPS)
            mipmaps = true;
        else if (option == CONST_COLORMIPMAPS)
            mipmaps = ownChain = true;
    }
    // The kind is fixed by the first upload: GL would refuse to bind the name to another
    // target, and the image would reach whatever that target has bound.
    if (glName && target.bindTarget != bindTarget) {
        DebugLog::print("TEXUPLOAD: texture %s is a %s texture, not a %s one\n", origin.name.text,
                        kindNameOf(bindTarget), kindNameOf(target.bindTarget));
        FreeImage();
        return;
    }
    bindTarget = target.bindTarget;
    if (!glName)
        gl.glGenTextures(1, &glName);
    gl.glBindTexture(bindTarget, glName);
    if (!image)
        return;
    if (!UploadFits(origin.name.text, level, bindTarget == GL_TEXTURE_CUBE_MAP)) {
        FreeImage();
        return;
    }
    if (target.bindTarget == GL_TEXTURE_3D && !glExtensions.has_GL_EXT_texture3D) {
        origin.backEnd->LogMissingExtension(MissingExtension::Texture3D, "TEXUPLOAD(TEXTURE_3D)",
                                            "GL_EXT_texture3D");
        FreeImage();
        return;
    }
    if (level > 0 && baseSize > 0 && (level >= 32 || (baseSize >> level) == 0)) {
        DebugLog::print("TEXUPLOAD: texture %s has no level %d\n", origin.name.text, level);
        FreeImage();
        return;
    }
    if (level == 0)
        baseSize = std::max(image->width, std::max(image->height, image->depth));
    // The driver's generation serves flat textures only: on a cube face (and a volume) it
    // leaves the driver hanging at its next wait, so those chains are halved here.
    const bool driverChain = mipmaps && !ownChain && level == 0 && bindTarget == GL_TEXTURE_2D &&
                             glExtensions.has_GL_SGIS_generate_mipmap;
    if (!driverChain && mipmaps && level == 0)
        ownChain = true;
    if (driverChain)
        gl.glTexParameteri(bindTarget, GL_GENERATE_MIPMAP_SGIS, 1);
    if (driverChain || ownChain || level > 0)
        hasMipLevels = true;
    SetParameters();
    if (level > 0) {
        // Levels given one by one: GL samples the chain as far as it has been given. A level
        // within a chain already there replaces that level alone; the chain keeps the rest.
        if (uploadLevel(target.imageTarget, level, *image) && level > highestLevel) {
            highestLevel = level;
            gl.glTexParameteri(bindTarget, GL_TEXTURE_MAX_LEVEL, highestLevel);
        }
    } else if (driverChain || ownChain) {
        if (ownChain)
            uploadChain(target.imageTarget, 0);
        else
            uploadLevel(target.imageTarget, 0, *image);
        // Every level of the chain exists now: none may be cut off by a later level's upload.
        int last = 0;
        while ((baseSize >> last) > 1) ++last;
        if (last > highestLevel) {
            highestLevel = last;
            gl.glTexParameteri(bindTarget, GL_TEXTURE_MAX_LEVEL, highestLevel);
        }
    } else {
        uploadLevel(target.imageTarget, 0, *image);
    }
    if (bindTarget == GL_TEXTURE_CUBE_MAP)
        cubeFacesGiven |= 1u << (target.imageTarget - GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    // The generation stays a setting of the texture: left on, a later upload of level 0 would
    // make the chain again over the levels the block gave since.
    if (driverChain)
        gl.glTexParameteri(bindTarget, GL_GENERATE_MIPMAP_SGIS, 0);
    FreeImage();
}

void CTextureOGL::fillFacesNotGiven() {
    constexpr unsigned kAllFaces = 0x3F;
    if (bindTarget != GL_TEXTURE_CUBE_MAP || cubeFacesGiven == 0 || cubeFacesGiven == kAllFaces ||
        baseSize == 0)
        return;
    // A cube lacking a face would be incomplete, and GL would sample it as no texture at all:
    // the faces the block did not give are transparent black, as a new Direct3D 9 cube's are.
    gl.glBindTexture(bindTarget, glName);
    const int levels = hasMipLevels ? highestLevel : 0;
    for (unsigned face = 0; face < 6; ++face) {
        if (cubeFacesGiven & (1u << face))
            continue;
        for (int level = 0; level <= levels; ++level) {
            const unsigned side = std::max(1u, baseSize >> level);
            uploadLevel(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level,
                        FloatImage(side, side, 4));
        }
    }
    cubeFacesGiven = kAllFaces;
}

void CTextureOGL::uploadChain(GLenum imageTarget, int level) {
    if (!uploadLevel(imageTarget, level, *image))
        return;
    FloatImage* current = nullptr;
    const FloatImage* source = image;
    while (source->width > 1 || source->height > 1 || source->depth > 1) {
        FloatImage* half = source->HalfSize();
        delete current;
        current = half;
        source = half;
        if (!half->texels || !uploadLevel(imageTarget, ++level, *half))
            break;
    }
    delete current;
}

bool CTextureOGL::uploadLevel(GLenum imageTarget, int level, const FloatImage& levelImage) {
    if (!levelImage.texels)
        return false;
    const GLenum pixelFormat = pixelFormatOfChannels(levelImage.channels);
    const GLint internal = GLint(internalFormat);
    const GLsizei width = GLsizei(levelImage.width);
    const GLsizei height = GLsizei(levelImage.height);
    ClearGlErrors();
    switch (bindTarget) {
        case GL_TEXTURE_1D:
            gl.glTexImage1D(imageTarget, level, internal, width, 0, pixelFormat, GL_FLOAT,
                            levelImage.texels);
            break;
        case GL_TEXTURE_3D:
            gl.glTexImage3DEXT(imageTarget, level, GLenum(internal), width, height,
                               GLsizei(levelImage.depth), 0, pixelFormat, GL_FLOAT,
                               levelImage.texels);
            break;
        default:
            gl.glTexImage2D(imageTarget, level, internal, width, height, 0, pixelFormat, GL_FLOAT,
                            levelImage.texels);
            break;
    }
    const GLenum error = gl.glGetError();
    ClearGlErrors();
    if (error == GL_NO_ERROR)
        return true;
    if (!refusalLogged) {
        refusalLogged = true;
        DebugLog::print(
            "texture %s: OpenGL refused the upload of level %d (error 0x%04X, internal format "
            "0x%04X, %u x %u x %u)\n",
            origin.name.text, level, unsigned(error), unsigned(internalFormat), levelImage.width,
            levelImage.height, levelImage.depth);
    }
    return false;
}

void CTextureOGL::Bind(CStatement*) {
    BindOnUnit(true);
}

void CTextureOGL::Unbind(CStatement*) {
    UnbindFromUnit(true);
}

void CTextureOGL::BindOnUnit(bool fixedFunction) {
    // Units past the fixed-function ones feed programs only: GL refuses to enable a target there.
    if (fixedFunction)
        gl.glEnable(bindTarget);
    gl.glBindTexture(bindTarget, glName);
    if (parametersStale)
        SetParameters();
    gl.glGetError();
    // The target is looked up at each binding: it may be made after the texture.
    if (renderTargetName)
        origin.backEnd->BindRenderTargetImage(renderTargetName, bindTarget, renderTargetBuffer);
}

void CTextureOGL::UnbindFromUnit(bool fixedFunction) {
    if (fixedFunction)
        gl.glDisable(bindTarget);
    if (renderTargetName)
        origin.backEnd->ReleaseRenderTargetImage(renderTargetName, bindTarget, renderTargetBuffer);
}

// TEXBINDTORENDERTARGET(render target name, buffer)
void CTextureOGL::TexBindToRenderTarget(CStatement* statement) {
    free(renderTargetName);
    renderTargetName = copyText(GetParamText(statement, 0));
    switch (GetParamInt(statement, 1)) {
        case CONST_BACK:
            renderTargetBuffer = WGL_BACK_LEFT_ARB;
            break;
        case CONST_FRONT:
            renderTargetBuffer = WGL_FRONT_LEFT_ARB;
            break;
        case CONST_BUFFER0:
            renderTargetBuffer = WGL_AUX0_ARB;
            break;
        case CONST_BUFFER1:
            renderTargetBuffer = WGL_AUX1_ARB;
            break;
        case CONST_BUFFER2:
            renderTargetBuffer = WGL_AUX2_ARB;
            break;
        case CONST_BUFFER3:
            renderTargetBuffer = WGL_AUX3_ARB;
            break;
        default:
            renderTargetBuffer = 0;
            break;
    }
}

void CTextureOGL::ReleaseName() {
    if (glName)
        gl.glDeleteTextures(1, &glName);
    glName = 0;
}

namespace {

// No texture object on any target of the active unit, as Direct3D 9's null texture leaves a
// stage: what the unit held (the last texture the build uploaded, one an empty name or
// UNBINDTEXTURE lets go) is not drawn any more. Texture 0 is incomplete, so an enabled target
// draws untextured and a program reads (0, 0, 0, 1).
void bindNoTextureObjects() {
    gl.glBindTexture(GL_TEXTURE_1D, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (glExtensions.has_GL_EXT_texture3D)
        gl.glBindTexture(GL_TEXTURE_3D, 0);
    if (glExtensions.has_GL_ARB_texture_cube_map)
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

}  // namespace

// BINDTEXTURE(unit, name)
void CBackEndOGL::BindTexture(CStatement* statement) {
    const int unit = GetParamInt(statement, 0);
    if (!selectTextureUnit("BINDTEXTURE", unit))
        return;
    releaseTextureUnit(unit);
    const bool fixedFunction = unit < FixedFunctionTextureUnits();
    const char* name = GetParamText(statement, 1);
    if (!*name) {
        // A unit that only programs sample has nothing to enable.
        if (fixedFunction)
            gl.glEnable(GL_TEXTURE_2D);
        bindNoTextureObjects();
    } else if (CTextureOGL* texture = FindTexture(name)) {
        boundTextures[unit] = texture;
        texture->BindOnUnit(fixedFunction);
    } else {
        DebugLog::print("cannot find texture %s\n", name);
    }
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(GL_TEXTURE0_ARB);
}

// UNBINDTEXTURE(unit)
void CBackEndOGL::UnbindTexture(CStatement* statement) {
    const int unit = GetParamInt(statement, 0);
    if (!selectTextureUnit("UNBINDTEXTURE", unit))
        return;
    releaseTextureUnit(unit);
    // The disable stops fixed-function texturing only: a program reads the unit whatever is
    // enabled, and must find no texture there, as on Direct3D 9.
    bindNoTextureObjects();
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void CBackEndOGL::releaseTextureUnit(int unit) {
    if (CTextureOGL* bound = boundTextures[unit]) {
        bound->UnbindFromUnit(unit < FixedFunctionTextureUnits());
        boundTextures[unit] = nullptr;
    }
}

void CBackEndOGL::releaseAllTextureUnits() {
    const int units = BindableTextureUnits();
    const bool multitexture = glExtensions.has_GL_ARB_multitexture != 0;
    for (int unit = units - 1; unit >= 0; --unit) {
        if (multitexture)
            gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        releaseTextureUnit(unit);
    }
    // Slots past the driver's units were never bound.
    for (int unit = units; unit < kTextureSlots; ++unit) boundTextures[unit] = nullptr;
}

void CBackEndOGL::DisableTextureTargets(bool keepUnitZero2D) {
    const bool multitexture = glExtensions.has_GL_ARB_multitexture != 0;
    for (int unit = FixedFunctionTextureUnits() - 1; unit >= 0; --unit) {
        if (multitexture)
            gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        gl.glDisable(GL_TEXTURE_1D);
        if (unit > 0 || !keepUnitZero2D)
            gl.glDisable(GL_TEXTURE_2D);
        if (glExtensions.has_GL_EXT_texture3D)
            gl.glDisable(GL_TEXTURE_3D);
        if (glExtensions.has_GL_ARB_texture_cube_map)
            gl.glDisable(GL_TEXTURE_CUBE_MAP);
    }
}

namespace {

// A unit count of the driver, at least 1 and within the slots.
int readUnitLimit(GLenum name) {
    GLint count = 0;
    gl.glGetIntegerv(name, &count);
    return count < 1 ? 1
                     : (count > CBackEndOGL::kTextureSlots ? CBackEndOGL::kTextureSlots : count);
}

}  // namespace

int CBackEndOGL::FixedFunctionTextureUnits() {
    if (!glExtensions.has_GL_ARB_multitexture)
        return 1;
    if (fixedTextureUnits == 0 && context)
        fixedTextureUnits = readUnitLimit(GL_MAX_TEXTURE_UNITS_ARB);
    return fixedTextureUnits > 0 ? fixedTextureUnits : 1;
}

int CBackEndOGL::BindableTextureUnits() {
    const int fixedFunction = FixedFunctionTextureUnits();
    // Fragment programs sample image units of their own, beyond the fixed-function ones.
    const bool programs =
        glExtensions.has_GL_ARB_fragment_program || glExtensions.has_GL_NV_fragment_program;
    if (!glExtensions.has_GL_ARB_multitexture || !programs)
        return fixedFunction;
    if (imageTextureUnits == 0 && context)
        imageTextureUnits = readUnitLimit(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
    return imageTextureUnits > fixedFunction ? imageTextureUnits : fixedFunction;
}

bool CBackEndOGL::selectTextureUnit(const char* command, int unit) {
    // Without a context nothing reaches GL, as with every command before WINDOW.
    if (!context)
        return false;
    const int units = BindableTextureUnits();
    if (unit < 0 || unit >= units) {
        DebugLog::print("%s: texture unit %d is outside 0 to %d\n", command, unit, units - 1);
        return false;
    }
    if (glExtensions.has_GL_ARB_multitexture)
        gl.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
    return true;
}
