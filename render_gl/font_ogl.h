// The text of the OpenGL renderer: the font the back end draws TEXT commands with.
#pragma once

#include "render_gl/back_end_ogl.h"
