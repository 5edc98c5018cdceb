// The text of the Direct3D 9 renderer: the font the back end draws TEXT commands with.
#pragma once

#include "render_d3d9/back_end_dx9.h"
