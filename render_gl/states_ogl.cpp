// The back end's render-state commands of the OpenGL renderer.
#include "render_gl/back_end_ogl.h"
