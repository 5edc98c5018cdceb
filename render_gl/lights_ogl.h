// The lights of the OpenGL renderer: a light keeps its LIGHT statement; reading the block's
// settings is still to come.
#pragma once

#include "render_gl/back_end_ogl.h"

class CLightOGL {
public:
    explicit CLightOGL(CStatement* definition) : origin(nullptr, definition) {}

    ResourceOriginOGL origin;
};
