// A pixel of a dumped frame, as the probes of the end-to-end tests name it.
#pragma once

#include <cstddef>

#include "foundation/picture.h"

// R, G, B, A of the pixel at x, y, 0,0 the top left (the TGA reader's first row).
inline const unsigned char* pixel(const Picture& picture, int x, int y) {
    return picture.pixels + 4 * (size_t(y) * picture.width + x);
}
