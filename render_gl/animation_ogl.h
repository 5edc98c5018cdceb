// The animation of the OpenGL renderer: the animation file the back end plays.
#pragma once

#include "render_gl/back_end_ogl.h"
