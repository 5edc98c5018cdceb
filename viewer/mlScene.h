// The scene a program renders: object, transform, background, textures, lights, atmosphere,
// imagers and materials, each material made of shader records with their formals, and the
// scene's bindings of matrix names. `ReadScene` reads a scene file into it; the compile feeds
// the shader records to the compiler library and the writers turn the scene into scripts.
#pragma once

#include <array>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "viewer/mlMatrix.h"

const int MAX_SHADERS = 10;
const int MAX_FORMALS = 40;
const int MAX_PASSES = 10;
const int MAX_LIGHTS = 10;
const int MAX_LIGHT_SAMPLES = 4;
const int MAX_SHADOW_PARAMETERS = 10;

const int LANG_RMAN = 0;

enum FormalType {
    FORMAL_FLOAT = 0,
    FORMAL_VECTOR = 1,
    FORMAL_STRING = 2,
};

enum AnimationKind {
    ANIMATE_LINEAR = 0,
    ANIMATE_OSCILLATE = 1,
    ANIMATE_CIRCLE = 2,
};

// The animation of a formal, shared by the formal and its slider entry.
struct FormalAnimation {
    int kind = ANIMATE_LINEAR;
    float period = 10.0f;
    float from[3] = {0, 0, 0};
    float to[3] = {1, 1, 1};
    float circleCentre[3] = {0, 0, 0};
    float circleVector[3] = {1, 1, 1};
    float circleRadius = 1.0f;
};

// One shader parameter with its value; a slider range exists only when rangeHigh > rangeLow.
struct FormalRecord {
    int type = FORMAL_FLOAT;
    std::string name;
    std::string stringValue;
    float floatValue = 0.0f;
    float vectorValue[4] = {0, 0, 0, 0};  // w stays 0
    bool isConst = false;
    float rangeLow = 1.0f;
    float rangeHigh = 0.0f;
    bool animated = false;
    FormalAnimation animation;

    // Back to an unnamed constant-free float without range or animation; the animation values
    // stay, since an animate line sets every value its kind uses.
    void Reset();
};

// One shader of a material (or a light shader, whose material is empty).
struct ShaderRecord {
    std::string material;
    std::string file;  // relative to shaderPath
    std::array<FormalRecord, MAX_FORMALS> formals;
    int nNumFormals = 0;
    bool allConst = false;
    std::vector<std::string> commonNames;
    bool vertex = false;
    int shaderId = -1;    // given by the compiler library
    int instanceId = -1;  // likewise
    int passCount = 0;    // these three only in a material's first record, after the compile
    int pixelInstructions = 0;
    int vertexInstructions = 0;

    void Reset();
};

// A formal that gets a slider or an animation.
struct RangeEntry {
    std::string name;  // RenderMan: name_<shader id>_<instance id>
    float rangeLow = 1.0f;
    float rangeHigh = 0.0f;
    bool animated = false;
    FormalAnimation animation;
};

// The filters Texture blocks get for one picture; pictures without an entry get "linear" for
// all three.
struct TextureEntry {
    std::string name;
    std::string minFilter1;
    std::string minFilter2;
    std::string magFilter;
};

// Formal name to light number.
using LightParameterMap = std::map<std::string, int>;

struct Scene {
    Scene();

    std::string m_background;  // "", "ramp" or a picture file name
    std::string m_object;
    float m_rotate[3];  // degrees about x, y, z
    float m_translate[3];
    float m_scale[3];
    bool m_transparency;
    bool m_shadow;
    bool m_transformEnabled;
    int m_nLanguage;  // LANG_RMAN, 1 GLSL, 2 HLSL
    std::vector<TextureEntry> m_textures;
    int m_lightCount;
    std::array<ShaderRecord, MAX_SHADERS> m_shaders;
    int m_nNumShaders;
    std::string m_outputImage;
    int m_timeLimit;
    LightParameterMap m_lightParameters;
    std::pair<std::string, std::string> m_shadowParameters[MAX_SHADOW_PARAMETERS];
    MatrixTrackTable m_trackMatrices;

    // The records before this index are the light shaders; m_nNumShaders when no record is
    // named.
    int FirstNamedRecord() const;
    // Whether the first named record is the atmosphere shader.
    bool AtmosphereFirst() const;
    // The materials of the named records after the atmosphere, each run of equal names once.
    std::vector<std::string> MaterialNames() const;
    // Every record's common names in record order; for RenderMan as name_<shader id>_<instance
    // id>.
    std::vector<std::string> CommonNames() const;
};

void ResetScene(Scene& scene);

// Reads a scene file into the scene; "include" lines read folder + file. True when the text
// ended, false after an error, whose message goes to `messages` with a line end (what was read
// so far stays). The caller resets the scene and sets its language first. `path`, when given,
// is the file the text comes from, which an include then does not read again.
bool ReadScene(Scene& scene, std::istream& text, const std::string& folder,
               std::ostream& messages = std::cout, const std::string& path = "");

// The one scene of the process, and the light-parameter map that the compile copies the
// scene's map into for the formals reader.
Scene& GlobalScene();
LightParameterMap& GlobalLightParameters();
