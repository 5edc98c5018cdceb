// The fixed-function lights of the OpenGL renderer: CLightOGL, the record of one LIGHT block,
// read once when the resources are created (before "main" runs, so script variables in it take
// the values they have then; targets/light_settings.h reads it for both renderers), and copied
// into a GL light each time BINDLIGHT names it. The back end's light, lighting, material and
// USEMATERIAL commands are in lights_ogl.cpp.
#pragma once

#include "render_gl/back_end_ogl.h"
#include "targets/light_settings.h"

class CLightOGL : public LightSettings {
public:
    // GL has eight lights: GL_LIGHT0 + n for a larger n is another capability altogether.
    static constexpr int kLightCount = 8;

    explicit CLightOGL(CStatement* definition);
    // Sets the defaults, then takes the block's commands in order, a later one overwriting.
    void ReadBlock();

    ResourceOriginOGL origin;
};

// The cone and the fall-off of a GL light: its spot direction, exponent and cut-off, and its
// constant, linear and quadratic attenuations.
void SendLightCone(GLenum light, const GLfloat direction[3], GLfloat exponent, GLfloat cutoff,
                   const GLfloat attenuation[3]);
