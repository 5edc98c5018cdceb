// The textures of the OpenGL renderer and the back end's commands that bind them.
#include "render_gl/textures_ogl.h"
