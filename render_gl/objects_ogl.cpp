// The geometry objects of the OpenGL renderer and the back end's commands that draw them.
#include "render_gl/objects_ogl.h"
