// The text of the Direct3D 9 renderer and the back end's text commands.
#include "render_d3d9/font_dx9.h"
