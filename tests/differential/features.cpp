/*
 * Names the switches the differential tests turn on and off. Each row of a single table pairs a
 * name and a description with a pointer to one bool: a member of Features itself, or of its
 * resource, program or rule groups. switchOf follows that pointer for a row. setFeatures sets the
 * switches named in a comma-separated list, and switchesOff lists the names of the switches that
 * are off, in table order.
 */
#include "tests/differential/features.h"

namespace differential {
namespace {

// Each row built by the helpers below holds exactly one of the four pointers. They are tried in
// the order own, resource, program; a row with none of the first three set is taken as a rule row.
bool& switchOf(Features& features, const FeatureSwitch& row) {
    if (row.member)
        return features.*row.member;
    if (row.resource)
        return features.resources.*row.resource;
    if (row.program)
        return features.programs.*row.program;
    return features.rules.*row.rule;
}

// The four helpers fill the row's pointers in the order own, resource, program, rule and leave the
// other three null.
FeatureSwitch own(const char* name, const char* what, bool Features::*member) {
    return {name, what, member, nullptr, nullptr, nullptr};
}
FeatureSwitch resource(const char* name, const char* what, bool ResourceChoices::*member) {
    return {name, what, nullptr, member, nullptr, nullptr};
}
FeatureSwitch program(const char* name, const char* what, bool ProgramChoices::*member) {
    return {name, what, nullptr, nullptr, member, nullptr};
}
FeatureSwitch rule(const char* name, const char* what, bool Rules::*member) {
    return {name, what, nullptr, nullptr, nullptr, member};
}

}  // namespace

const std::vector<FeatureSwitch>& featureSwitches() {
    // Built on the first call and shared after that. The order of the rows is the order
    // switchesOff reports. Names are matched exactly, so case counts.
    static const std::vector<FeatureSwitch> switches = {
        own("lighting", "fixed-function lights and materials", &Features::lighting),
        own("programs", "ARB fragment programs", &Features::fragmentPrograms),
        own("render-targets", "drawing into a render target and sampling it",
            &Features::renderTargets),
        own("render-target-textures", "render targets sampled as textures",
            &Features::renderTargetTextures),
        own("text", "PRINTXY", &Features::text),
        rule("hostile-text", "PRINTXY under CULLING(CW), an alpha test or a texture matrix",
             &Rules::hostileText),
        own("unknown-draw-buffer", "DRAWBUFFER of a name no render target has",
            &Features::unknownDrawBuffer),
        own("unknown-program", "BINDPIXELPROGRAM of a name no program has",
            &Features::unknownProgram),
        own("bad-programs", "program blocks without a text, of an empty or misspelt one",
            &Features::badPrograms),
        own("binds-before-window", "PIXELMODE, BINDPIXELPROGRAM and PIXELCONSTANT before WINDOW",
            &Features::bindsBeforeWindow),
        rule("clear-under-masks", "CLEAR while depth writes are off", &Rules::clearUnderMasks),
        rule("raw-after-frustum",
             "RASONLY, MATRIXIDENTITY or MATRIXLOAD of PROJECTION after a perspective",
             &Rules::rawAfterFrustum),
        own("zero-axes", "ROTATE about the axis (0, 0, 0)", &Features::zeroAxes),
        own("mirrored-projections",
            "FRUSTUM with its sides the other way round, FRUSTUMFOV with negative angles",
            &Features::mirroredProjections),
        own("degenerate-lookat", "MATRIXLOOKAT with no line of sight or up along it",
            &Features::degenerateLookAt),
        own("light-directions", "SETLIGHTDIR and SETLIGHTSPOTDIR", &Features::lightDirections),
        resource("vertex-alpha", "vertex colours with alpha below 1",
                 &ResourceChoices::vertexAlpha),
        resource("specular-colours", "SPECULAR3F on vertices", &ResourceChoices::specularColours),
        resource("projective-texcoords", "TEXCOORD4F with q other than 1",
                 &ResourceChoices::projectiveTexcoords),
        resource("format-changes", "a texture uploaded again in another format",
                 &ResourceChoices::formatChanges),
        resource("level-loops", "texture levels uploaded from a FOR loop",
                 &ResourceChoices::levelLoops),
        resource("upload-orders",
                 "texture levels in any order, into a whole chain, level 0 again in another "
                 "size, cubes of some faces",
                 &ResourceChoices::uploadOrders),
        resource("cube-volume", "cube and volume textures", &ResourceChoices::cubeAndVolume),
        resource("material-draws", "MATERIAL blocks that draw another object",
                 &ResourceChoices::materialDraws),
        resource("specular-lighting", "lights and materials with a specular colour",
                 &ResourceChoices::specularLighting),
        resource("border-address", "CLAMP_TO_BORDER", &ResourceChoices::borderAddress),
        resource("spot-lights", "SPOT lights", &ResourceChoices::spotLights),
        resource("attenuation", "ATTCONSTANT, ATTLINEAR and ATTQUADRATIC in lights",
                 &ResourceChoices::attenuation),
        resource("zero-attenuation", "lights whose three attenuations are all 0",
                 &ResourceChoices::zeroAttenuation),
        program("high-units", "fragment programs sampling units 8 to 15",
                &ProgramChoices::highUnits),
        rule("rebound-lights", "a DIRECTIONAL light bound where a SPOT light was",
             &Rules::reboundLights),
        rule("scaled-lighting", "lighting under a modelview that scales", &Rules::scaledLighting),
        rule("lights-under-modelview",
             "lights bound or moved under a modelview that is not the identity",
             &Rules::lightsUnderModelview),
        rule("fixed-multitexture", "fixed-function textures on units 1 to 7",
             &Rules::fixedMultitexture),
        rule("carried-states",
             "states, lights, materials and texture matrices set before DRAWBUFFER used in the "
             "render target",
             &Rules::carriedStates),
        rule("rasonly-depths", "RASONLY drawn with depths compared against other projections'",
             &Rules::rasOnlyDepths),
    };
    return switches;
}

// Empty pieces are skipped, so "a,,b" and a trailing comma are accepted. The first unknown name
// stops the parse and returns false. Switches named before it stay set and those after it are
// untouched: "text,foo,lighting" sets text, reports "foo" and leaves lighting as it was.
bool setFeatures(Features& features, const std::string& names, bool on, std::string* unknown) {
    size_t start = 0;
    while (start < names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        // On the last piece, end equals the size, so start moves one past it and the loop ends.
        start = end + 1;
        if (name.empty())
            continue;
        bool found = false;
        // The loop does not stop at a match, so every row with that name is set.
        for (const FeatureSwitch& row : featureSwitches())
            if (name == row.name) {
                switchOf(features, row) = on;
                found = true;
            }
        if (!found) {
            if (unknown)
                *unknown = name;
            return false;
        }
    }
    return true;
}

std::string switchesOff(const Features& features) {
    std::string off;
    // switchOf takes a non-const Features, so it reads the switches from a copy.
    Features copy = features;
    for (const FeatureSwitch& row : featureSwitches())
        if (!switchOf(copy, row))
            off += (off.empty() ? "" : ",") + std::string(row.name);
    return off;
}

}  // namespace differential
