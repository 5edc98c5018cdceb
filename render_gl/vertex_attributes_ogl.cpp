/*
 * Keeps the script's current vertex attributes and sends them to GL. SendAttributes replays a
 * whole record, as after an object's draw. SendMissingAttributeDefaults sends a record of GL's
 * initial values but skips every kind the object's vertices carry. Both go through one sender, so
 * the two paths treat extensions and texture sets alike.
 */
#include "render_gl/vertex_attributes_ogl.h"

#include <algorithm>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "targets/object.h"

void VertexAttributesOGL::SetColour(float r, float g, float b, float a) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void VertexAttributesOGL::SetTexCoord(int set, float s, float t, float r, float q) {
    // Out-of-range sets are dropped here, so this method indexes texCoords only from 0 to 7.
    if (set < 0 || set >= kTextureSets)
        return;
    float* coords = texCoords[set];
    coords[0] = s;
    coords[1] = t;
    coords[2] = r;
    coords[3] = q;
}

namespace {

// What each kind of attribute the object lacks, or every one when object is null, becomes.
void sendAttributes(const VertexAttributesOGL& values, const CObject* object, int sets) {
    // A non-zero size means the object's vertices carry that attribute, so its value must not be
    // sent; a null object stands for one that carries none.
    if (!object || !object->colorSize)
        gl.glColor4f(values.colour[0], values.colour[1], values.colour[2], values.colour[3]);
    if (glExtensions.has_GL_EXT_secondary_color && (!object || !object->specularSize))
        gl.glSecondaryColor3fEXT(values.secondaryColour[0], values.secondaryColour[1],
                                 values.secondaryColour[2]);
    if (!object || !object->normalSize)
        gl.glNormal3f(values.normal[0], values.normal[1], values.normal[2]);
    if (glExtensions.has_GL_EXT_fog_coord && (!object || !object->fogSize))
        gl.glFogCoordfEXT(values.fogCoordinate);
    // Without multitexture GL has one set, which glTexCoord reaches.
    const bool multi = glExtensions.has_GL_ARB_multitexture != 0;
    // With multitexture, sets is capped at the record's eight: sets 12 reaches units 0 to 7, sets
    // 3 reaches units 0 to 2, and sets 0 or less sends none.
    const int last = !multi ? 1 : std::min(sets, int(VertexAttributesOGL::kTextureSets));
    for (int set = 0; set < last; ++set) {
        if (object && object->texCoordSizes[set])
            continue;
        const float* t = values.texCoords[set];
        if (multi)
            gl.glMultiTexCoord4fARB(GLenum(GL_TEXTURE0_ARB + set), t[0], t[1], t[2], t[3]);
        else
            gl.glTexCoord4f(t[0], t[1], t[2], t[3]);
    }
}

}  // namespace

void SendMissingAttributeDefaults(const CObject& object, int sets) {
    // Built once, from the member initialisers, which hold GL's initial values.
    static const VertexAttributesOGL kInitial;
    sendAttributes(kInitial, &object, sets);
}

void SendAttributes(const VertexAttributesOGL& attributes, int sets) {
    sendAttributes(attributes, nullptr, sets);
}
