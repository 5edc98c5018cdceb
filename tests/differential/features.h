// What the generator puts into its scripts, each part a switch of its own, so a run can leave
// out what is known to disagree until its fix lands (the test command does, see tools/fuzz.sh)
// and a long run can take in what is only suspected.
#pragma once

#include <string>
#include <vector>

#include "tests/differential/program_generator.h"
#include "tests/differential/render_model.h"
#include "tests/differential/resource_generator.h"

namespace differential {

struct Features {
    ResourceChoices resources;
    ProgramChoices programs;
    Rules rules;
    bool lighting = true;
    bool fragmentPrograms = true;
    bool renderTargets = true;
    bool renderTargetTextures = true;  // render targets sampled as textures
    bool text = true;
    bool unknownDrawBuffer = true;  // DRAWBUFFER of a name no render target has
    bool unknownProgram = true;     // BINDPIXELPROGRAM of a name no program has
    bool badPrograms = true;        // program blocks no renderer runs, bound between good ones
    bool bindsBeforeWindow = true;  // PIXELMODE, BINDPIXELPROGRAM, PIXELCONSTANT before WINDOW
    bool lightDirections = true;    // SETLIGHTDIR and SETLIGHTSPOTDIR
    bool zeroAxes = true;           // ROTATE and MATRIXROTATE about the axis (0, 0, 0)
    // FRUSTUM with left beyond right or bottom above top, FRUSTUMFOV with negative angles.
    bool mirroredProjections = true;
    // MATRIXLOOKAT with the eye on the centre or up along the line of sight.
    bool degenerateLookAt = true;
};

struct FeatureSwitch {
    const char* name;
    const char* what;
    bool Features::*member;           // a switch of Features itself, or
    bool ResourceChoices::*resource;  // one of its resources, or
    bool ProgramChoices::*program;    // one of its programs, or
    bool Rules::*rule;                // one of the model's rules (the generator follows them too)
};

// Every switch, with its name on the command line.
const std::vector<FeatureSwitch>& featureSwitches();

// Features with the named switches turned off (or on), from a comma-separated list; false with
// the unknown name when one is not a switch.
bool setFeatures(Features& features, const std::string& names, bool on, std::string* unknown);

// The switches that are off, comma-separated ("" when none is).
std::string switchesOff(const Features& features);

}  // namespace differential
