// Everything a script sets that OpenGL keeps per context: the clear values, every matrix (the
// projection, the modelview, each unit's texture matrix and the generic program matrices), the
// render states, each unit's texture environment, the lights and the material. A pbuffer render
// target draws in a context of its own, so DRAWBUFFER reads all of it from the context it
// leaves and gives it to the one it enters: changing targets changes where pixels go and
// nothing else, as on Direct3D 9, whose device has one set of states whatever it draws into.
// What is shared between the contexts (textures, programs and their local parameters, buffers)
// and what the back end keeps itself (the current vertex attributes, the bound programs and the
// modes) is not here. The viewport stays with its context: it is the target's size.
#pragma once

#include "glbinding/gl_headers.h"

struct ContextStateOGL {
    static constexpr int kTextureUnits = 8;
    static constexpr int kLights = 8;
    static constexpr int kProgramMatrices = 8;
    static constexpr int kEnables = 24;
    static constexpr int kEnvironmentValues = 24;

    // Reads the current context's state over the first textureUnits units (1 without
    // multitexture, at most kTextureUnits).
    void Read(int textureUnits);
    // Gives it to the current context; unit 0 is active afterwards.
    void Apply() const;

    int units = 0;
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLfloat clearDepth = 1;
    GLint clearStencil = 0;
    GLint matrixMode = GL_MODELVIEW;
    GLfloat projection[16] = {};
    GLfloat modelview[16] = {};
    GLfloat textureMatrices[kTextureUnits][16] = {};
    int programMatrixCount = 0;
    GLfloat programMatrices[kProgramMatrices][16] = {};

    int enableCount = 0;
    GLenum enableNames[kEnables] = {};
    GLboolean enables[kEnables] = {};
    GLint cullFace = GL_BACK;
    GLint frontFace = GL_CCW;
    GLint depthFunction = GL_LESS;
    GLboolean depthWrite = GL_TRUE;
    GLboolean colourWrite[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint alphaFunction = GL_ALWAYS;
    GLfloat alphaReference = 0;
    GLint stencilFunction = GL_ALWAYS;
    GLint stencilReference = 0;
    GLint stencilValueMask = ~0;
    GLint stencilWriteMask = ~0;
    GLint stencilOperations[3] = {GL_KEEP, GL_KEEP, GL_KEEP};
    GLint blendSource = GL_ONE;
    GLint blendDestination = GL_ZERO;
    GLfloat lineWidth = 1;
    GLint shadeModel = GL_SMOOTH;
    GLint polygonModes[2] = {GL_FILL, GL_FILL};

    // Each unit's texture environment: its mode, and with the combiner its sources, operands
    // and scales (names and values in the order of Read's table).
    int environmentCount = 0;
    GLint environment[kTextureUnits][kEnvironmentValues] = {};
    GLfloat environmentColour[kTextureUnits][4] = {};

    struct Light {
        GLfloat ambient[4];
        GLfloat diffuse[4];
        GLfloat specular[4];
        GLfloat position[4];  // in eye coordinates, as GL keeps it
        GLfloat spotDirection[3];
        GLfloat spotExponent;
        GLfloat spotCutoff;
        GLfloat attenuation[3];
    };
    Light lights[kLights] = {};

    GLfloat materialAmbient[4] = {};
    GLfloat materialDiffuse[4] = {};
    GLfloat materialSpecular[4] = {};
    GLfloat materialEmission[4] = {};
    GLfloat materialShininess = 0;
};
