// The back end's render-state commands of the Direct3D 9 renderer.
#include "render_d3d9/back_end_dx9.h"
