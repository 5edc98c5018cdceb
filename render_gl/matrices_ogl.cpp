// The back end's matrix commands of the OpenGL renderer.
#include "render_gl/back_end_ogl.h"
