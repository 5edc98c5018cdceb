// GL's current vertex attributes: what the script set outside objects, and what an object's draw
// sends around itself.
//
// The script sets the current colour, secondary colour, normal, fog coordinate and texture
// coordinates with COLOR3F, COLOR4F, SPECULAR3F, NORMAL3F, FOGCOORD and TEXCOORD* outside objects
// (and MATERIALDIFFUSE the colour); immediate mode and the text draw with them. An object draws
// with its own attributes only, so that it looks the same whatever the script set before it, and
// the same as on Direct3D 9, which has no current attributes:
//  1. before its first group, and again after each MATERIAL block its markers run, every
//     attribute its vertices lack takes GL's initial value (white, no secondary colour, the
//     normal (0, 0, 1), fog coordinate 0, texture coordinates (0, 0, 0, 1));
//  2. its groups draw (an array draw leaves GL's current values undefined, an immediate one
//     leaves its last vertex's);
//  3. afterwards the script's values are GL's again, in whichever context draws now.
// The back end keeps the script's values itself, so no GL state is read and no attribute stack
// is used (draws nest inside MATERIAL blocks deeper than GL's stack goes).
#pragma once

class CObject;

struct VertexAttributesOGL {
    static constexpr int kTextureSets = 8;

    // GL's initial values.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float secondaryColour[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float fogCoordinate = 0.0f;
    float texCoords[kTextureSets][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                        {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};

    void SetColour(float r, float g, float b, float a);
    // Nothing for a set outside 0 to 7.
    void SetTexCoord(int set, float s, float t, float r, float q);
};

// Sends GL's initial value of every attribute the object's vertices lack, over the first `sets`
// texture sets; each extension's attribute only where the driver has it.
void SendMissingAttributeDefaults(const CObject& object, int sets);
// Sends every attribute of the record, over the first `sets` texture sets.
void SendAttributes(const VertexAttributesOGL& attributes, int sets);
