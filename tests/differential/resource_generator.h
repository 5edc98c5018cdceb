// The definition blocks of a generated script: geometry objects with colours, normals,
// specular colours and texture coordinates of every size; textures of every format both
// renderers take, flat, cube and volume, with levels uploaded by the driver, by the script or
// from a loop, and textures standing for render targets; lights of the three types; MATERIAL
// blocks. Colours and alphas come from a palette whose values every texel format holds alike.
#pragma once

#include <string>
#include <vector>

#include "tests/differential/plan.h"
#include "tests/differential/random.h"

namespace differential {

struct ResourceChoices {
    bool specularColours = true;      // SPECULAR3F on vertices
    bool projectiveTexcoords = true;  // TEXCOORD4F with q other than 1
    bool formatChanges = true;        // a second upload in another format
    bool levelLoops = true;           // levels uploaded from a FOR loop
    // Levels in any order, a level given into a whole chain, level 0 again in another size, cube
    // textures of some faces only.
    bool uploadOrders = true;
    bool cubeAndVolume = true;
    bool materialDraws = true;     // MATERIAL blocks that draw another object
    bool vertexAlpha = true;       // vertex colours with alpha below 1
    bool specularLighting = true;  // lights and materials with a specular colour
    bool borderAddress = true;     // CLAMP_TO_BORDER
    bool spotLights = true;
    bool attenuation = true;
    bool zeroAttenuation = true;  // all three attenuations 0
};

// A channel value of the palette: 0, about 1/3, about 2/3 or 1, written so that every texel
// format of 4 bits or more per channel stores it the same.
double paletteValue(Random& random);

// Its groups lie at depths of their own, moved by `depthOffset` as a whole.
ObjectDef generateObject(Random& random, const std::string& name, bool sortable,
                         const std::vector<std::string>& materials, const ResourceChoices& choices,
                         double depthOffset = 0);
TextureDef generateTexture(Random& random, const std::string& name, TextureKind kind,
                           const ResourceChoices& choices);
TextureDef uniformTexture(Random& random, const std::string& name);
TextureDef renderTargetTexture(Random& random, const std::string& name, const std::string& target,
                               const ResourceChoices& choices);
LightDef generateLight(Random& random, const std::string& name, const ResourceChoices& choices);
// A MATERIAL block; it may draw one of the objects of `plain` (objects without material
// switches of their own).
MaterialDef generateMaterial(Random& random, const std::string& name,
                             const std::vector<std::string>& plain, const ResourceChoices& choices);

// A colour command of the material (MATERIALAMBIENT and the rest), random values (a specular
// colour of black without specular lighting).
Action materialAction(Random& random, Op op, const ResourceChoices& choices);

}  // namespace differential
