/*
 * Turns script texture, sampler, vertex and primitive settings into Direct3D 9 enumeration numbers
 * and fills vertex and index buffers, all without a device. Format choice asks a support callback
 * about entries of fixed candidate tables. The layout from vertexLayoutDX9 drives fillVerticesDX9,
 * which copies each element's floats from an ObjectVertex or a default constant to that element's
 * offset. indexFormatDX9 picks the index width that fillIndicesDX9 then writes. The other
 * functions are stateless lookups.
 */
#include "render_d3d9/resource_rules_dx9.h"

#include <cstring>

#include "render_d3d9/texel_convert_dx9.h"
#include "script/commands.h"
#include "targets/object.h"

namespace {

// Candidates of one script format, in order of preference; 0 ends a list.
struct FormatCandidates {
    int scriptFormat;
    // Slots left out of an initializer are 0, and the search in chooseTextureFormatDX9 skips them.
    uint32_t candidates[4];
};

const FormatCandidates kCandidates[] = {
    {CONST_LUM8, {kTexelL8}},
    {CONST_LUM16, {kTexelL16, kTexelL8}},
    // The one-channel float formats sample as (r, 1, 1): a float luminance goes into a
    // four-channel float format with the grey in red, green and blue instead.
    {CONST_LUMH, {kTexelA16B16G16R16F, kTexelL16, kTexelL8}},
    {CONST_LUMF, {kTexelA32B32G32R32F, kTexelA16B16G16R16F, kTexelL16, kTexelL8}},
    {CONST_RGBA8888, {kTexelA8R8G8B8, kTexelA8B8G8R8}},
    {CONST_BGRA8888, {kTexelA8R8G8B8, kTexelA8B8G8R8}},
    {CONST_RGBA16161616, {kTexelA16B16G16R16}},
    {CONST_RGB161616, {kTexelA16B16G16R16}},
    {CONST_BGRA16161616, {kTexelA16B16G16R16}},
    {CONST_BGR161616, {kTexelA16B16G16R16}},
    {CONST_RGBAHHHH, {kTexelA16B16G16R16F}},
    {CONST_RGBHHH, {kTexelA16B16G16R16F}},
    {CONST_RGBAFFFF, {kTexelA32B32G32R32F}},
    {CONST_RGBFFF, {kTexelA32B32G32R32F}},
    {CONST_BGRAFFFF, {kTexelA32B32G32R32F}},
    {CONST_BGRFFF, {kTexelA32B32G32R32F}},
    {CONST_RGB555, {kTexelX1R5G5B5}},
    {CONST_RGB565, {kTexelR5G6B5}},
    {CONST_RGB888, {kTexelR8G8B8, kTexelX8R8G8B8, kTexelX8B8G8R8}},
    {CONST_BGR888, {kTexelR8G8B8, kTexelX8R8G8B8, kTexelX8B8G8R8}},
};

const uint32_t kDefaultCandidates[] = {kTexelA8R8G8B8, kTexelA8B8G8R8, kTexelA4R4G4B4};

const uint32_t kFloatTypes[] = {kDeclFloat1, kDeclFloat2, kDeclFloat3, kDeclFloat4};

// Places the element at the current stride, then advances the stride by four bytes per float.
// components must be 1 to 4 so that it indexes kFloatTypes, and nothing here checks count against
// kMaxElements.
void appendElement(VertexLayoutDX9& layout, VertexAttributeDX9 attribute, int components,
                   uint32_t usage, uint32_t usageIndex) {
    VertexElementDX9& element = layout.elements[layout.count++];
    element.attribute = attribute;
    element.offset = layout.stride;
    element.type = kFloatTypes[components - 1];
    element.usage = usage;
    element.usageIndex = usageIndex;
    element.components = components;
    layout.stride += 4u * unsigned(components);
}

const float kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
const float kDefaultTexCoord[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kDefaultColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kDefaultSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Returns a pointer to the element's floats: a field of the vertex, or a shared constant for the
// default attributes; fillVerticesDX9 copies components floats from it.
const float* attributeOf(const ObjectVertex& vertex, const VertexElementDX9& element) {
    switch (element.attribute) {
        case kAttributePosition:
            return vertex.position;
        case kAttributeNormal:
            return vertex.normal;
        case kAttributeDefaultNormal:
            return kDefaultNormal;
        case kAttributeColor:
            return vertex.color;
        case kAttributeSpecular:
            return vertex.specular;
        case kAttributeDefaultTexCoord:
            return kDefaultTexCoord;
        case kAttributeDefaultColor:
            return kDefaultColor;
        case kAttributeDefaultSpecular:
            return kDefaultSpecular;
        case kAttributeFog:
            return &vertex.fog;
        default:
            // kAttributeTexCoord reads the set that the element's usageIndex names.
            return vertex.texCoords[element.usageIndex];
    }
}

}  // namespace

// The default is probed first, even when the script format later decides. For example, with only
// A8B8G8R8 supported, CONST_RGB888 finds none of its three candidates and returns A8B8G8R8, while
// an unlisted format returns it at once.
uint32_t chooseTextureFormatDX9(int scriptFormat, uint32_t current, FormatSupportDX9 supported,
                                void* context) {
    uint32_t chosen = current;
    for (uint32_t candidate : kDefaultCandidates) {
        if (supported(candidate, context)) {
            chosen = candidate;
            break;
        }
    }
    // This comes after the default probe, so the callback has still been called for RGBA4444.
    if (scriptFormat == CONST_RGBA4444)
        return kTexelA4R4G4B4;
    for (const FormatCandidates& row : kCandidates) {
        if (row.scriptFormat != scriptFormat)
            continue;
        for (uint32_t candidate : row.candidates)
            if (candidate != 0 && supported(candidate, context))
                return candidate;
        // Only the first row with this format is searched; if none of its candidates is supported,
        // the default stands.
        break;
    }
    return chosen;
}

uint32_t mipFilterToD3D(int scriptMipFilter) {
    // A script value of 0 means no mipmapping.
    if (scriptMipFilter == 0)
        return kFilterNone;
    return scriptMipFilter == CONST_NEAREST ? kFilterPoint : kFilterLinear;
}

uint32_t filterToD3D(int scriptFilter) {
    if (scriptFilter == CONST_NEAREST)
        return kFilterPoint;
    // Any value other than NEAREST or LINEAR, including 0, becomes anisotropic.
    return scriptFilter == CONST_LINEAR ? kFilterLinear : kFilterAnisotropic;
}

uint32_t sampledMinFilterDX9(uint32_t minFilter, uint32_t maxAnisotropy) {
    return maxAnisotropy > 1 ? kFilterAnisotropic : minFilter;
}

uint32_t borderColourDX9(int channels) {
    // In the D3DCOLOR ARGB layout 0xFF000000 is black with alpha 255, and 0 is transparent black.
    return channels == 1 || channels == 3 ? 0xFF000000u : 0u;
}

uint32_t addressModeToD3D(int scriptMode) {
    switch (scriptMode) {
        case CONST_CLAMP:
        case CONST_CLAMP_TO_EDGE:
            return 3;  // D3DTADDRESS_CLAMP
        case CONST_CLAMP_TO_BORDER:
            return 4;  // BORDER
        case CONST_MIRROR_CLAMP:
        case CONST_MIRROR_CLAMP_TO_EDGE:
            return 5;  // MIRRORONCE
        case CONST_MIRROR_REPEAT:
            return 2;  // MIRROR
        default:
            return 1;  // WRAP
    }
}

UploadTargetDX9 uploadTargetDX9(int scriptTarget) {
    UploadTargetDX9 target;
    switch (scriptTarget) {
        case CONST_TEXTURE_3D:
            target.kind = kTextureVolume;
            break;
        case CONST_TEXTURE_CUBE_XPOS:
            target = {kTextureCube, 0};
            break;
        case CONST_TEXTURE_CUBE_XNEG:
            target = {kTextureCube, 1};
            break;
        case CONST_TEXTURE_CUBE_YPOS:
            target = {kTextureCube, 2};
            break;
        case CONST_TEXTURE_CUBE_YNEG:
            target = {kTextureCube, 3};
            break;
        case CONST_TEXTURE_CUBE_ZPOS:
            target = {kTextureCube, 4};
            break;
        case CONST_TEXTURE_CUBE_ZNEG:
            target = {kTextureCube, 5};
            break;
        // Any other target keeps the defaults: a 2D texture, face 0.
        default:
            break;
    }
    return target;
}

// Example: position 3, normal 3, colour 4, no specular, only set 0 with 2 components. The offsets
// are position 0, normal 12, colour 24, set 0 at 40, and the shared default coordinate at 48 for
// set 1 with aliases for sets 2 to 7. Default specular follows at 64 and fog at 80, for a stride
// of 84 and a count of 13. Every set and each colour get exactly one element, so count is 12
// without a position and 13 with one.
VertexLayoutDX9 vertexLayoutDX9(int positionSize, int normalSize, int colorSize, int specularSize,
                                const int texCoordSizes[8]) {
    VertexLayoutDX9 layout;
    // VERTEX2F positions go as three floats (their z is 0): a vertex without a position would
    // not be drawn at all.
    if (positionSize == 2 || positionSize == 3)
        appendElement(layout, kAttributePosition, 3, kUsagePosition, 0);
    else if (positionSize == 4)
        appendElement(layout, kAttributePosition, 4, kUsagePosition, 0);
    appendElement(layout, normalSize == 3 ? kAttributeNormal : kAttributeDefaultNormal, 3,
                  kUsageNormal, 0);
    if (colorSize == 3 || colorSize == 4)
        appendElement(layout, kAttributeColor, colorSize, kUsageColor, 0);
    if (specularSize == 3)
        appendElement(layout, kAttributeSpecular, 3, kUsageColor, 1);
    for (int set = 0; set < 8; ++set)
        if (texCoordSizes[set] >= 1 && texCoordSizes[set] <= 4)
            appendElement(layout, kAttributeTexCoord, texCoordSizes[set], kUsageTexCoord,
                          uint32_t(set));
    // Index in elements of the single default-coordinate element; -1 until the first missing set
    // appends it.
    int shared = -1;
    for (int set = 0; set < 8; ++set) {
        if (texCoordSizes[set] >= 1 && texCoordSizes[set] <= 4)
            continue;
        if (shared < 0) {
            shared = layout.count;
            appendElement(layout, kAttributeDefaultTexCoord, 4, kUsageTexCoord, uint32_t(set));
            continue;
        }
        // The device takes elements that read the same bytes, so the default is stored once.
        VertexElementDX9& alias = layout.elements[layout.count++];
        alias = layout.elements[shared];
        alias.usageIndex = uint32_t(set);
    }
    // The default colours come after the texture sets, so the offsets of every real attribute do
    // not depend on whether a colour is missing.
    if (colorSize != 3 && colorSize != 4)
        appendElement(layout, kAttributeDefaultColor, 4, kUsageColor, 0);
    if (specularSize != 3)
        appendElement(layout, kAttributeDefaultSpecular, 4, kUsageColor, 1);
    appendElement(layout, kAttributeFog, 1, kUsageFog, 0);
    return layout;
}

void fillVerticesDX9(const VertexLayoutDX9& layout, const ObjectVertex* vertices, int vertexCount,
                     unsigned char* destination, size_t bytes) {
    if (layout.stride == 0 || vertices == nullptr || destination == nullptr)
        return;
    // Only whole vertices are written: with a stride of 84, 200 bytes hold 2 vertices. A negative
    // count writes none.
    size_t fitting = bytes / layout.stride;
    if (vertexCount < 0)
        vertexCount = 0;
    if (fitting > size_t(vertexCount))
        fitting = size_t(vertexCount);
    for (size_t v = 0; v < fitting; ++v) {
        unsigned char* out = destination + v * layout.stride;
        for (int e = 0; e < layout.count; ++e) {
            const VertexElementDX9& element = layout.elements[e];
            memcpy(out + element.offset, attributeOf(vertices[v], element),
                   4u * unsigned(element.components));
        }
    }
}

uint32_t indexFormatDX9(const uint32_t* indices, int indexCount) {
    // A null array or a count of 0 or less gives INDEX16.
    for (int i = 0; indices && i < indexCount; ++i)
        if (indices[i] > 0xFFFFu)
            return kFormatIndex32;
    return kFormatIndex16;
}

void fillIndicesDX9(uint32_t format, const uint32_t* indices, int indexCount,
                    unsigned char* destination, size_t bytes) {
    if (indices == nullptr || destination == nullptr || indexCount <= 0)
        return;
    // Only kFormatIndex32 gives four-byte indices; any other format value writes two bytes each.
    const size_t size = format == kFormatIndex32 ? 4 : 2;
    size_t fitting = bytes / size;
    if (fitting > size_t(indexCount))
        fitting = size_t(indexCount);
    if (size == 4) {
        // Four-byte indices are copied unchanged.
        memcpy(destination, indices, fitting * 4);
        return;
    }
    for (size_t i = 0; i < fitting; ++i) {
        // Keeps the low 16 bits, so an index above 0xFFFF is cut unless the format came from
        // indexFormatDX9. The memcpy writes the bytes without any alignment requirement on
        // destination.
        const uint16_t low = uint16_t(indices[i]);
        memcpy(destination + 2 * i, &low, 2);
    }
}

uint32_t primitiveTypeToD3D(int scriptType) {
    switch (scriptType) {
        case CONST_TRIANGLE_STRIP:
            return kPrimitiveTriangleStrip;
        case CONST_TRIANGLE_FAN:
            return kPrimitiveTriangleFan;
        case CONST_TRIANGLES:
            return kPrimitiveTriangleList;
        case CONST_LINES:
            return kPrimitiveLineList;
        case CONST_LINE_LOOP:
            return kPrimitiveLineStrip;
        default:
            // Any type not listed, including points, draws a point list.
            return kPrimitivePointList;
    }
}

uint32_t primitiveCountDX9(int scriptType, int indexCount) {
    switch (scriptType) {
        case CONST_TRIANGLE_STRIP:
        case CONST_TRIANGLE_FAN:
            return indexCount >= 3 ? uint32_t(indexCount - 2) : 0;
        case CONST_TRIANGLES:
            return indexCount > 0 ? uint32_t(indexCount / 3) : 0;
        default:
            // Line and point types count no primitives here, so a caller using this count draws
            // nothing for them.
            return 0;
    }
}
