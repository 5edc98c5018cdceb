// The fixed-function lights of the OpenGL renderer: CLightOGL, the record of one LIGHT block,
// read once when the resources are created (before "main" runs, so script variables in it take
// the values they have then), and copied into a GL light each time BINDLIGHT names it. The back
// end's light, lighting, material and USEMATERIAL commands are in lights_ogl.cpp.
#pragma once

#include "foundation/vector_math.h"
#include "render_gl/back_end_ogl.h"

class CLightOGL {
public:
    // GL has eight lights: GL_LIGHT0 + n for a larger n is another capability altogether.
    static constexpr int kLightCount = 8;

    explicit CLightOGL(CStatement* definition);
    // Sets the defaults, then takes the block's commands in order, a later one overwriting.
    void ReadBlock();

    ResourceOriginOGL origin;
    int type = 79;  // OMNI; DIRECTIONAL 80, SPOT 81
    Vector3 position;
    Vector3 direction;
    float quadraticAttenuation = 0.0f;
    float linearAttenuation = 0.0f;
    float constantAttenuation = 1.0f;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float cutoff = 180.0f;
    float exponent = 0.0f;

private:
    // The defaults, keeping where the record came from.
    explicit CLightOGL(const ResourceOriginOGL& keep);
};
