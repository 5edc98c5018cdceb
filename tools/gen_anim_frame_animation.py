#!/usr/bin/env python3
"""Writes tests/e2e/corpus/anim_frame.anim, the animation file of the anim_frame script.

Three object descriptors (anim_frame_right, anim_frame_left, and anim_frame_missing, which the
script does not define), one light, two frames. Frame 0 puts both squares small near the middle;
frame 1 opens a narrower view (tan of the half angle 0.5) and places anim_frame_left at
(-1, 0.5, -4) and anim_frame_right at (1, -0.5, -4) (drawn with the back-to-front sort), so on a
640 x 480 window they cover x 80 to 240, y 120 to 240 and x 400 to 560, y 240 to 360.
"""
import math
import os
import struct


def transform(tx, ty, tz):
    # Rows of an affine matrix in OpenGL element order without the last column.
    return [1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz]


def frame(fov, placements):
    data = struct.pack('<4f', fov, fov, 1.0, 100.0)
    data += struct.pack('<12f', *transform(0, 0, 0))  # the one light, at the eye
    for index, flags, where in placements:
        data += struct.pack('<II', index, flags) + struct.pack('<12f', *transform(*where))
    return data


names = [b'anim_frame_right', b'anim_frame_left', b'anim_frame_missing']
data = struct.pack('<I', len(names))
for name in names:
    data += name.ljust(128, b'\0')
data += struct.pack('<II', 1, 2)
data += frame(90.0, [(0, 0, (1, 0, -4)), (1, 0, (-1, 0, -4)), (2, 0, (0, 0, -4))])
narrow = math.degrees(2 * math.atan(0.5))
data += frame(narrow, [(1, 0, (-1, 0.5, -4)), (0, 1, (1, -0.5, -4)), (2, 0, (0, 0, -4))])

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, '..', 'tests', 'e2e', 'corpus', 'anim_frame.anim'), 'wb') as out:
    out.write(data)
