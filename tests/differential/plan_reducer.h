// The reducer of the renderer differential test: cuts a plan whose frame disagrees down to the
// actions that make it disagree. First the frames after that frame go, then the frames before
// it (whole), then single actions of every frame and of every MATERIAL block (delta debugging:
// halves, quarters, ... and finally one by one), then actions in simpler forms (lighting off, the
// fixed pipeline, no blending, ...), round after round, then every definition nothing names
// any more, then the attributes and groups of objects that the failure does not need.
// A candidate is tried only when the model still finds it meaningful (every draw with what it
// needs set, blocks and definitions consistent), so the reduced script shows the fault, not a
// difference the design gives the renderers; each try costs one run of the oracle.
#pragma once

#include <functional>

#include "tests/differential/plan.h"
#include "tests/differential/render_model.h"

namespace differential {

// True when the plan still disagrees in the frame being reduced.
using Oracle = std::function<bool(const Plan&)>;

struct Reduction {
    Plan plan;
    int runs = 0;          // oracle calls made
    bool complete = true;  // false when the budget ran out first
};

// `frame` is the index of the disagreeing frame (Frame::index); at most `maxRuns` oracle calls.
Reduction reducePlan(const Plan& failing, int frame, const Rules& rules, const Oracle& oracle,
                     int maxRuns);

// Delta debugging over n units: the smallest subset found (as indices in ascending order) for
// which `holds` is true, starting from all of them. `holds` is never called with the full set.
std::vector<size_t> minimiseUnits(size_t count,
                                  const std::function<bool(const std::vector<size_t>&)>& holds);

}  // namespace differential
