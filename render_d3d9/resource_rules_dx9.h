// The decisions of the Direct3D 9 textures and geometry objects that need no device: the surface
// format a script format asks for, the sampler states of the filters and address modes, the
// level a TEXUPLOAD target names, the vertex layout of an object's attributes, its index format,
// and the primitive type and count of a group. Plain numbers of the Direct3D enumerations, so
// they build and are tested natively; textures_dx9.cpp and objects_dx9.cpp hand them to the
// device.
#pragma once

#include <cstddef>
#include <cstdint>

struct ObjectVertex;

// ---- Textures ----

// The device's answer to "does it take textures of this format?".
using FormatSupportDX9 = bool (*)(uint32_t format, void* context);

// The default (first supported of A8R8G8B8, A8B8G8R8, A4R4G4B4, else `current`), then the first
// supported candidate of the script format, which replaces the default; A4R4G4B4 for RGBA4444 is
// taken untested.
uint32_t chooseTextureFormatDX9(int scriptFormat, uint32_t current, FormatSupportDX9 supported,
                                void* context);

// D3DTEXTUREFILTERTYPE values.
enum : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };
// MINFILTER's mip part: none for 0, point for NEAREST, else linear.
uint32_t mipFilterToD3D(int scriptMipFilter);
// MINFILTER's and MAGFILTER's filter: point for NEAREST, linear for LINEAR, else anisotropic.
uint32_t filterToD3D(int scriptFilter);
// D3DSAMP_MINFILTER for a minification filter and a maximum anisotropy: the device applies the
// anisotropy with the anisotropic filter only, where OpenGL applies it with any minification, so
// an anisotropy above 1 makes the minification anisotropic.
uint32_t sampledMinFilterDX9(uint32_t minFilter, uint32_t maxAnisotropy);
// D3DTEXTUREADDRESS of a script address mode; wrap for anything unknown.
uint32_t addressModeToD3D(int scriptMode);
// D3DSAMP_BORDERCOLOR for a texture of a format with that many channels: OpenGL's border of
// transparent black, which a format without alpha (luminance, RGB) reads as opaque black, as
// the device reads it from a surface of such a format but not from the four-channel surface
// that stands in for some of them.
uint32_t borderColourDX9(int channels);

enum TextureKindDX9 { kTexture2D = 0, kTextureVolume = 1, kTextureCube = 2 };
struct UploadTargetDX9 {
    TextureKindDX9 kind = kTexture2D;
    uint32_t face = 0;  // D3DCUBEMAP_FACES for a cube
};
// TEXUPLOAD's parameter 0: TEXTURE_3D, one of the six cube faces, or 2D for anything else.
UploadTargetDX9 uploadTargetDX9(int scriptTarget);

// ---- Geometry objects ----

// D3DDECLTYPE, D3DDECLUSAGE and D3DPRIMITIVETYPE values.
enum : uint32_t {
    kDeclFloat1 = 0,
    kDeclFloat2 = 1,
    kDeclFloat3 = 2,
    kDeclFloat4 = 3,
    kDeclUnused = 17,
    kUsagePosition = 0,
    kUsageNormal = 3,
    kUsageTexCoord = 5,
    kUsageColor = 10,
    kUsageFog = 11,
    kPrimitivePointList = 1,
    kPrimitiveLineList = 2,
    kPrimitiveLineStrip = 3,
    kPrimitiveTriangleList = 4,
    kPrimitiveTriangleStrip = 5,
    kPrimitiveTriangleFan = 6,
    kFormatIndex16 = 101,
    kFormatIndex32 = 102,
};

// The vertex attribute an element carries.
enum VertexAttributeDX9 {
    kAttributePosition,
    kAttributeNormal,
    kAttributeDefaultNormal,  // (0, 0, 1) for every vertex of an object without normals
    kAttributeColor,
    kAttributeSpecular,
    kAttributeTexCoord,         // set usageIndex
    kAttributeDefaultTexCoord,  // (0, 0, 0, 1) for every set an object lacks
    kAttributeDefaultColor,     // white for an object without colours
    kAttributeDefaultSpecular,  // (0, 0, 0, 1) for an object without secondary colours
    kAttributeFog,              // the fog coordinate, 0 where the object gave none
};

struct VertexElementDX9 {
    VertexAttributeDX9 attribute = kAttributePosition;
    uint32_t offset = 0;
    uint32_t type = kDeclFloat1;
    uint32_t usage = 0;
    uint32_t usageIndex = 0;
    int components = 0;
};

// Every element an object's vertices carry, in the order and at the offsets of the vertex
// buffer: position (3 or 4; a 2-component one goes as 3 with its z of 0), normal (3; an object
// without normals gets OpenGL's default normal (0, 0, 1) in every vertex, so that lighting sees
// it facing +z as OpenGL does, not unlit), colour (3 or 4), specular (3), texture sets 0 to 7 (1
// to 4 each), with no gap for an unused set. Every set the object lacks reads OpenGL's default
// coordinate (0, 0, 0, 1), one four-float element at the end that the missing sets share: a
// texture matrix then moves it as it moves OpenGL's, where the device gave a stage without its
// set nothing to transform. After them, OpenGL's default colour (white) for an object without
// colours and its default secondary colour (0, 0, 0, 1) for one without, and last the fog
// coordinate of every vertex: a vertex shader reads what an OpenGL vertex program reads
// (fixed function takes neither default colour, its material colours do not come from the
// vertices, and draws without its fog coordinate).
struct VertexLayoutDX9 {
    static constexpr int kMaxElements = 13;
    VertexElementDX9 elements[kMaxElements];
    int count = 0;
    uint32_t stride = 0;
};
VertexLayoutDX9 vertexLayoutDX9(int positionSize, int normalSize, int colorSize, int specularSize,
                                const int texCoordSizes[8]);

// Writes each vertex's attributes of the layout, vertex after vertex at the stride, into a
// buffer of `bytes` bytes; vertices that would not fit whole are left out.
void fillVerticesDX9(const VertexLayoutDX9& layout, const ObjectVertex* vertices, int vertexCount,
                     unsigned char* destination, size_t bytes);

// INDEX32 when some index is above 0xFFFF, else INDEX16.
uint32_t indexFormatDX9(const uint32_t* indices, int indexCount);
// The indices as the format stores them (the low 16 bits each for INDEX16), as many as fit in
// `bytes`.
void fillIndicesDX9(uint32_t format, const uint32_t* indices, int indexCount,
                    unsigned char* destination, size_t bytes);

// D3DPRIMITIVETYPE of a script primitive type.
uint32_t primitiveTypeToD3D(int scriptType);
// Triangles a group of `indexCount` indices draws: count - 2 for a strip or fan (never below 0),
// count / 3 for a list, 0 for any other type.
uint32_t primitiveCountDX9(int scriptType, int indexCount);
