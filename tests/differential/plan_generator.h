// The generator of the renderer differential test: from a seed and a script number, a plan of
// definitions and frames. Each frame is a new random sequence of state changes, matrix
// commands, draws, texts and render-target passes; before each draw the generator sets what the
// model says the draw depends on and is not known, with random values, so states left behind
// by earlier commands and frames are drawn with as they are wherever both renderers should
// hold them alike.
#pragma once

#include <cstdint>

#include "tests/differential/features.h"
#include "tests/differential/plan.h"

namespace differential {

struct PlanSize {
    int frames = 5;
    int minSteps = 8, maxSteps = 20;  // random steps per frame (each may add the states it needs)
};

Plan generatePlan(uint64_t seed, int script, const Features& features, const PlanSize& size = {});

}  // namespace differential
