// The text of the OpenGL renderer and the back end's text commands.
#include "render_gl/font_ogl.h"
