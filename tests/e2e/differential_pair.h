// One generated script run on both renderers under Wine, at once, and judged frame by frame:
// the two dumps of each frame compared pixel by pixel away from edges, with the regions of its
// texts masked and their ink compared instead; a dump one renderer did not write, or a run that
// ended badly, is a disagreement too. Several scripts can run side by side (two processes
// each).
#pragma once

#include <string>
#include <vector>

#include "tests/differential/plan.h"
#include "tests/differential/render_model.h"

namespace differential {

struct FrameVerdict {
    int frame = 0;
    std::string kind;  // picture, text, dump or exit (as known_open.txt names them)
    std::string description;
};

struct PairOutcome {
    std::vector<FrameVerdict> disagreements;  // in frame order
    int framesCompared = 0;
    int exitCode[2] = {-1, -1};  // OpenGL, Direct3D 9
    std::string log[2];
    std::string folder[2];  // where each run's script, log and dumps are
    std::string problem;    // the plan was not meaningful to the model (a generator fault)

    // The first disagreement of the frame, or null.
    const FrameVerdict* inFrame(int frame) const;
};

struct PairSettings {
    std::string workFolder;  // each run gets a folder of its own below it
    int timeoutSeconds = 90;
    Rules rules;
};

// Runs every plan on both renderers, all at once, and judges each.
std::vector<PairOutcome> runPairs(const std::vector<Plan>& plans, const PairSettings& settings);

// The lines that one renderer's log has and the other's lacks (at most `most` of each), for a
// report: "GL only: ..." and "DX9 only: ...".
std::string logDifferences(const PairOutcome& outcome, size_t most = 4);

}  // namespace differential
