// The animation of the OpenGL renderer and the back end's animation commands.
#include "render_gl/animation_ogl.h"
