/*
 * Fills in the origin each OpenGL resource keeps: its renderer, definition statement and lookup
 * name.
 */
#include "render_gl/resources_ogl.h"

ResourceOriginOGL::ResourceOriginOGL(CBackEndOGL* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    // The lookup name comes from the definition statement.
    name.CopyFrom(definition);
}
