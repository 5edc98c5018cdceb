// The lights of the OpenGL renderer and the back end's light commands.
#include "render_gl/lights_ogl.h"
