// Materials of the shading-language library's corpus drawn by vantor under Wine, on both
// renderers: the viewer's compile writes the programs and scripts of a one-material scene (the
// standard RenderMan surfaces over one distant and one point light, paintedplastic with a
// texture, matte under an ambient light and the standard spotlight, whose cone the programs
// work out with cos, and a GLSL and an HLSL fragment shader with branches, loops and
// functions), drawn.vnt draws them on a flat quad turned a little from the eye, and probe pixels
// of the dumped frame are compared with the shading formulas worked out here on the CPU (not by
// the library). The two renderers' frames of a material are then compared with each other, pixel
// by pixel away from the quad's edges: programs compiled for either target draw one picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/viewer_scene_run.h"
#include "tests/melund/melund_cases.h"
#include "tests/melund/shading_vectors.h"
#include "tests/support/picture_agreement.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlSceneWriters.h"

namespace {

// Where drawn.vnt puts the quad: TRANSLATE(0, 0, -2), ROTATE(20, 0, 1, 0), ROTATE(-15, 1, 0, 0)
// (degrees, about the axes in that order of the statements), the quad in its own plane z = 0
// facing +z.
const V3 kQuadCentre = {0, 0, -2};
const float kTurnAboutY = 20, kTurnAboutX = -15;

const float kRadiansPerDegree = 3.14159265f / 180;
V3 rotateAboutX(V3 v, float degrees) {
    const float c = std::cos(degrees * kRadiansPerDegree),
                s = std::sin(degrees * kRadiansPerDegree);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
V3 rotateAboutY(V3 v, float degrees) {
    const float c = std::cos(degrees * kRadiansPerDegree),
                s = std::sin(degrees * kRadiansPerDegree);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
// The modelview without its translation, and its inverse.
V3 turn(V3 v) {
    return rotateAboutY(rotateAboutX(v, kTurnAboutX), kTurnAboutY);
}
V3 unturn(V3 v) {
    return rotateAboutX(rotateAboutY(v, -kTurnAboutY), -kTurnAboutX);
}

// A point of the quad: where it is in eye space (the eye at the origin) and on the quad itself.
struct SurfacePoint {
    V3 eye;
    V3 normal;  // eye space
    V3 object;
};

// The point that the centre of pixel (x, y) shows, 0, 0 the top left of the 640 x 480 window,
// under FRUSTUM(-0.4, 0.4, -0.3, 0.3, 1, 10): where the ray from the eye meets the quad's plane.
SurfacePoint pointAtPixel(int x, int y) {
    const float ndcX = (x + 0.5f) / 320 - 1, ndcY = 1 - (y + 0.5f) / 240;
    const V3 ray = {ndcX * 0.4f, ndcY * 0.3f, -1};
    const V3 normal = turn({0, 0, 1});
    const V3 eye = ray * (dot3(kQuadCentre, normal) / dot3(ray, normal));
    return {eye, normal, unturn(eye - kQuadCentre)};
}

// drawn.vnt's vertex colour at a point of the quad.
V3 vertexColour(const SurfacePoint& point) {
    return {0.5f + 0.4f * point.object.x, 0.5f + 0.5f * point.object.y, 0.6f};
}

// The texture a painted surface reads, and the colour it shows at a point of the quad: texture
// coordinates (0, 0) at the top left of the quad, (1, 1) at its bottom right, and the top row of
// the picture at t = 0. The colours are affine in s and t, so linear filtering between texel
// centres gives them again (probes stay away from the quad's edges, where the texture wraps).
const int kTextureSize = 64;
V3 textureColourAt(float s, float t) {
    return {0.3f + 0.6f * s, 0.9f - 0.5f * t, 0.7f};
}
V3 textureColour(const SurfacePoint& point) {
    return textureColourAt((point.object.x + 1) / 2, (0.75f - point.object.y) / 1.5f);
}

void writeTexture(const std::string& path) {
    Picture picture(kTextureSize, kTextureSize);
    for (int row = 0; row < kTextureSize; ++row)
        for (int column = 0; column < kTextureSize; ++column) {
            const V3 c =
                textureColourAt((column + 0.5f) / kTextureSize, (row + 0.5f) / kTextureSize);
            unsigned char* texel = picture.pixels + 4 * (size_t(row) * kTextureSize + column);
            // B, G, R, A, the top row first as saveTgaTopDown marks it.
            texel[0] = (unsigned char)std::lround(c.z * 255);
            texel[1] = (unsigned char)std::lround(c.y * 255);
            texel[2] = (unsigned char)std::lround(c.x * 255);
            texel[3] = 255;
        }
    picture.saveTgaTopDown(path.c_str());
}

// The scene's lights, as the scene file gives their formals to the standard distantlight and
// pointlight (from stays at its default for the distant one), to an ambientlight where a case
// asks for one, and to the standard spotlight (beamdistribution stays at its default, 2).
enum class Lights { DistantAndPoint, AmbientDistantAndPoint, AmbientAndSpot };

const float kAmbientIntensity = 0.15f;
const float kDistantIntensity = 0.5f;
const V3 kDistantColour = {1, 0.9f, 0.8f};
const V3 kDistantTo = {1, 0.5f, -1};
const float kPointIntensity = 0.6f;
const V3 kPointColour = {0.5f, 0.6f, 1};
const V3 kPointFrom = {0.3f, 0.2f, -1};
// The spot stands 1 in front of the quad's centre and leans a little to the right, so its cone
// meets the quad (which is turned away from it) in a wide oval: the full light in its middle, a
// soft edge twice as wide to its right as to its left, and no light at the quad's left, top and
// bottom.
const float kSpotIntensity = 1.2f;
const V3 kSpotColour = {1, 0.9f, 0.7f};
const V3 kSpotFrom = {0, 0, -1};
const V3 kSpotTo = {0.1f, 0, -2};
const float kConeAngle = 0.5f, kConeDeltaAngle = 0.25f, kBeamDistribution = 2;

std::string vectorText(V3 v) {
    std::ostringstream out;
    out << v.x << " " << v.y << " " << v.z;
    return out.str();
}

std::string lightLines(Lights lights) {
    std::ostringstream out;
    if (lights != Lights::DistantAndPoint)
        out << "light ambientlight.sl\n"
            << "float intensity " << kAmbientIntensity << "\n";
    if (lights == Lights::AmbientAndSpot) {
        out << "light spotlight.sl\n"
            << "float intensity " << kSpotIntensity << "\n"
            << "color lightcolor " << vectorText(kSpotColour) << "\n"
            << "point from " << vectorText(kSpotFrom) << "\n"
            << "point to " << vectorText(kSpotTo) << "\n"
            << "float coneangle " << kConeAngle << "\n"
            << "float conedeltaangle " << kConeDeltaAngle << "\n";
        return out.str();
    }
    out << "light distantlight.sl\n"
        << "float intensity " << kDistantIntensity << "\n"
        << "color lightcolor " << vectorText(kDistantColour) << "\n"
        << "point to " << vectorText(kDistantTo) << "\n"
        << "light pointlight.sl\n"
        << "float intensity " << kPointIntensity << "\n"
        << "color lightcolor " << vectorText(kPointColour) << "\n"
        << "point from " << vectorText(kPointFrom) << "\n";
    return out.str();
}

// A light as the surface's illuminance sees it: L towards the light, and Cl.
struct Incoming {
    V3 towards, colour;
};

float smoothstep(float low, float high, float x) {
    const float t = std::min(1.0f, std::max(0.0f, (x - low) / (high - low)));
    return t * t * (3 - 2 * t);
}

// The cosine of the angle between the spot's axis and the way from the spot to p.
float spotCosine(V3 p) {
    const V3 fromSpot = p - kSpotFrom;
    return dot3(fromSpot, unit(kSpotTo - kSpotFrom)) / std::sqrt(dot3(fromSpot, fromSpot));
}

// The spot's light falls off as cos^beamdistribution / distance^2 inside the cone, and smoothly
// to nothing between cos(coneangle - conedeltaangle) and cos(coneangle); outside the cone it
// gives none.
Incoming spotAt(V3 p) {
    const V3 toSpot = kSpotFrom - p;
    const float cosine = spotCosine(p);
    float atten = 0;
    if (cosine >= std::cos(kConeAngle))
        atten = std::pow(cosine, kBeamDistribution) / dot3(toSpot, toSpot) *
                smoothstep(std::cos(kConeAngle), std::cos(kConeAngle - kConeDeltaAngle), cosine);
    return {toSpot, kSpotColour * (kSpotIntensity * atten)};
}

std::vector<Incoming> incomingAt(Lights lights, V3 p) {
    if (lights == Lights::AmbientAndSpot)
        return {spotAt(p)};
    const V3 toPoint = kPointFrom - p;
    return {{V3{0, 0, 0} - kDistantTo, kDistantColour * kDistantIntensity},
            {toPoint, kPointColour * (kPointIntensity / dot3(toPoint, toPoint))}};
}

// The standard surfaces' formulas: ambient() is the ambient light's Cl (black without one),
// diffuse() sums Cl (L . Nf) and specular() sums Cl pow(Nf . H, 1 / roughness) over the other
// lights in the hemisphere of Nf, H half-way between L and V; Ka is 1 and Os is 1.
struct Standard {
    float kd, ks, roughness;
    bool tintedSpecular;  // metal's Cs (Ks specular) rather than plastic's Ks specular
    bool painted;         // paintedplastic's Cs times the texture's colour
};

V3 standardSurface(const Standard& surface, const SurfacePoint& point, Lights lights) {
    V3 nf = unit(point.normal);
    const V3 i = point.eye;  // the eye at the origin
    if (dot3(i, nf) > 0)
        nf = nf * -1;
    const V3 v = unit(i) * -1;
    V3 diffuse = {0, 0, 0}, specular = {0, 0, 0};
    for (const Incoming& light : incomingAt(lights, point.eye)) {
        const V3 l = unit(light.towards);
        const float facing = dot3(l, nf);
        if (facing < 0)
            continue;
        diffuse = diffuse + light.colour * facing;
        const V3 h = unit(l + v);
        specular =
            specular + light.colour * std::pow(std::max(0.0f, dot3(nf, h)), 1 / surface.roughness);
    }
    const V3 cs =
        surface.painted ? vertexColour(point) * textureColour(point) : vertexColour(point);
    const V3 ambient = V3{1, 1, 1} * (lights == Lights::DistantAndPoint ? 0 : kAmbientIntensity);
    return cs * (ambient + diffuse * surface.kd) +
           (surface.tintedSpecular ? cs : V3{1, 1, 1}) * (specular * surface.ks);
}

V3 constant(const SurfacePoint& p, Lights) {
    return vertexColour(p);
}
V3 plastic(const SurfacePoint& p, Lights lights) {
    return standardSurface({0.6f, 0.5f, 0.1f, false, false}, p, lights);
}
V3 paintedPlastic(const SurfacePoint& p, Lights lights) {
    return standardSurface({0.6f, 0.5f, 0.1f, false, true}, p, lights);
}
V3 matte(const SurfacePoint& p, Lights lights) {
    return standardSurface({0.8f, 0, 1, false, false}, p, lights);
}
V3 metal(const SurfacePoint& p, Lights lights) {
    return standardSurface({0, 0.8f, 0.25f, true, false}, p, lights);
}

// GlslLoopsFunctionsAndSelects with level 0.5.
const float kLevel = 0.5f;
V3 glslLoopsFunctionsAndSelects(const SurfacePoint& p, Lights) {
    const V3 c = vertexColour(p);
    const float r = c.x > kLevel ? c.x * 0.5f : c.x;
    const float g = c.y < kLevel ? 1 : 0;
    const float b = smoothstep(0, 1, c.z) + (c.z >= 0.5f ? 1 : 0);
    return {r, g, b / 3};
}
// Its loop sums 0 + 1 + 3 (it skips 2): only the alpha reads it, with the vertex alpha 1.
float glslLoopsFunctionsAndSelectsAlpha(const SurfacePoint& p) {
    const float sum = 4;
    return (std::fmod(sum, 3.0f) + std::floor(vertexColour(p).x * 2) + std::sqrt(4.0f)) / 8;
}

// HlslWhileBreakAndFunctions: the loop adds scaled(c.rgb, 0.1) three times before it breaks.
V3 hlslWhileBreakAndFunctions(const SurfacePoint& p, Lights) {
    const V3 c = vertexColour(p);
    const float k = (c.x >= 0.5f && c.y != 0) ? 1 : 0.5f;
    return c * (0.3f * k);
}
// Its blue is below 1: the alpha is tint.y.
float hlslWhileBreakAndFunctionsAlpha(const SurfacePoint&) {
    return 0.25f;
}

// Oi = Os, and Os is 1.
float opaque(const SurfacePoint&) {
    return 1;
}

struct DrawnCase {
    const char* name;
    int language;  // of the program list
    const char* source;
    const char* extension;
    std::string formalLines;  // of the material, after its shader line
    Lights lights;            // of a RenderMan scene
    V3 (*reference)(const SurfacePoint& point, Lights lights);
    float (*alpha)(const SurfacePoint& point);
};

const std::vector<DrawnCase>& drawnCases() {
    // Metal under an ambient light and the spotlight needs 67 ps_2_0 arithmetic instructions,
    // more than the viewer's default limit of 63 for a pass (OpenGL takes it): the compile
    // refuses it with that figure. Matte there fits, and so does plastic under all three of the
    // ambient, the distant and the point light.
    static const std::vector<DrawnCase> cases = {
        {"Constant", LANGUAGE_RENDERMAN, kConstant, "sl", "", Lights::AmbientDistantAndPoint,
         constant, opaque},
        {"Plastic", LANGUAGE_RENDERMAN, kPlastic, "sl", "float Kd 0.6\n", Lights::DistantAndPoint,
         plastic, opaque},
        {"PlasticWithAnAmbientLight", LANGUAGE_RENDERMAN, kPlastic, "sl", "float Kd 0.6\n",
         Lights::AmbientDistantAndPoint, plastic, opaque},
        {"PaintedPlastic", LANGUAGE_RENDERMAN, kPaintedPlastic, "sl",
         "float Kd 0.6\nstring texturename painted.tga\n", Lights::DistantAndPoint, paintedPlastic,
         opaque},
        {"Matte", LANGUAGE_RENDERMAN, kMatte, "sl", "float Kd 0.8\n", Lights::DistantAndPoint,
         matte, opaque},
        {"MatteWithAnAmbientLight", LANGUAGE_RENDERMAN, kMatte, "sl", "float Kd 0.8\n",
         Lights::AmbientDistantAndPoint, matte, opaque},
        {"MatteWithItsOwnIlluminance", LANGUAGE_RENDERMAN, kMatteLoop, "sl", "float Kd 0.8\n",
         Lights::AmbientDistantAndPoint, matte, opaque},
        {"Metal", LANGUAGE_RENDERMAN, kMetal, "sl", "float Ks 0.8\nfloat roughness 0.25\n",
         Lights::AmbientDistantAndPoint, metal, opaque},
        {"MatteUnderASpotlight", LANGUAGE_RENDERMAN, kMatte, "sl", "float Kd 0.8\n",
         Lights::AmbientAndSpot, matte, opaque},
        {"GlslLoopsFunctionsAndSelects", LANGUAGE_GLSL,
         validShaderText("GlslLoopsFunctionsAndSelects"), "glsl", "float level 0.5\n",
         Lights::DistantAndPoint, glslLoopsFunctionsAndSelects, glslLoopsFunctionsAndSelectsAlpha},
        {"HlslWhileBreakAndFunctions", LANGUAGE_HLSL, validShaderText("HlslWhileBreakAndFunctions"),
         "hlsl", "", Lights::DistantAndPoint, hlslWhileBreakAndFunctions,
         hlslWhileBreakAndFunctionsAlpha},
    };
    return cases;
}

struct Renderer {
    const char* name;
    int targetIndex;  // the viewer's target: 0 OpenGL, 1 Direct3D pixel shaders 2.0
    std::vector<std::string> arguments;
    bool framesHaveAlpha;
};

void PrintTo(const DrawnCase& drawn, std::ostream* out) {
    *out << drawn.name;
}

// A windowed Direct3D back buffer is X8R8G8B8: its alpha reads 255 whatever was drawn.
const Renderer kRenderers[] = {{"GL", 0, {}, true}, {"DX9", 1, {"-R", "DX9"}, false}};

// Probes on both sides of the selects' edges (the quad's x = 0 and y = 0 lines, where the
// vertex colour's red or green is 0.5), away from them and from the quad's edges (checked
// below), and one (the last) where the point light's highlight peaks.
using Probes = std::vector<std::array<int, 2>>;
const Probes kProbes = {{80, 60},   {200, 60},  {420, 60},  {560, 60},  {80, 180},
                        {200, 180}, {420, 180}, {560, 180}, {80, 300},  {200, 300},
                        {420, 300}, {560, 300}, {80, 420},  {200, 420}, {420, 420},
                        {560, 420}, {440, 120}, {160, 360}, {210, 334}};

// Under the spotlight: three in the full light, seven in the soft edge (on all four sides of
// the oval, where smoothstep is between 0 and 1) and five outside the cone, all away from the
// edges of the cone and of the soft edge (checked below). Matte has no selects.
const Probes kSpotProbes = {{320, 240}, {380, 160}, {300, 280}, {240, 240}, {200, 160},
                            {520, 200}, {580, 300}, {460, 380}, {400, 80},  {300, 60},
                            {80, 240},  {120, 440}, {560, 440}, {610, 400}, {20, 100}};

const Probes& probesFor(Lights lights) {
    return lights == Lights::AmbientAndSpot ? kSpotProbes : kProbes;
}

void expectAwayFromTheQuadsEdges(const Probes& probes) {
    for (const auto& probe : probes) {
        const V3 on = pointAtPixel(probe[0], probe[1]).object;
        EXPECT_LT(std::fabs(on.x), 0.95f) << probe[0] << "," << probe[1];
        EXPECT_LT(std::fabs(on.y), 0.7f) << probe[0] << "," << probe[1];
    }
}

TEST(DrawnCorpusProbes, StayAwayFromTheQuadsEdgesAndTheSelectsEdges) {
    expectAwayFromTheQuadsEdges(kProbes);
    for (const auto& probe : kProbes) {
        const V3 on = pointAtPixel(probe[0], probe[1]).object;
        EXPECT_GT(std::fabs(on.x), 0.05f) << probe[0] << "," << probe[1];
        EXPECT_GT(std::fabs(on.y), 0.05f) << probe[0] << "," << probe[1];
    }
}

// 0.04 radians is 10 to 20 pixels across the cone's edges on the quad.
TEST(DrawnCorpusProbes, UnderTheSpotStayAwayFromTheConesEdgesAndCoverItsThreeParts) {
    expectAwayFromTheQuadsEdges(kSpotProbes);
    int inside = 0, soft = 0, outside = 0;
    for (const auto& probe : kSpotProbes) {
        const float angle =
            std::acos(std::min(1.0f, spotCosine(pointAtPixel(probe[0], probe[1]).eye)));
        EXPECT_GT(std::fabs(angle - kConeAngle), 0.04f) << probe[0] << "," << probe[1];
        EXPECT_GT(std::fabs(angle - (kConeAngle - kConeDeltaAngle)), 0.04f)
            << probe[0] << "," << probe[1];
        if (angle < kConeAngle - kConeDeltaAngle)
            ++inside;
        else if (angle < kConeAngle)
            ++soft;
        else
            ++outside;
    }
    EXPECT_GE(inside, 2);
    EXPECT_GE(soft, 4);
    EXPECT_GE(outside, 2);
}

int channel(float value) {
    return int(std::lround(std::min(1.0f, std::max(0.0f, value)) * 255));
}

// Compiles the case for the renderer's target, draws it and checks the probe pixels against the
// formulas; the frame it drew, or null when there is none.
std::unique_ptr<TgaPicture> drawAndProbe(const DrawnCase& drawn, const Renderer& renderer) {
    SCOPED_TRACE(renderer.name);
    TempFolder folder;
    const std::string shaderFile = std::string("drawn.") + drawn.extension;
    folder.write(shaderFile, drawn.source);
    std::string sceneText;
    if (drawn.language == LANGUAGE_RENDERMAN) {
        folder.write("ambientlight.sl", kAmbientLight);
        folder.write("distantlight.sl", kDistantLight);
        folder.write("pointlight.sl", kPointLight);
        folder.write("spotlight.sl", kSpotLight);
        sceneText = lightLines(drawn.lights);
    }
    sceneText += "material drawn\nshader " + shaderFile + "\n" + drawn.formalLines;
    folder.write("drawn.scn", sceneText);
    // The folders as the viewer example lays them out: the scripts beside the top-level one,
    // the textures in ../textures/ from there.
    std::filesystem::create_directories(folder.file("scripts"));
    std::filesystem::create_directories(folder.file("textures"));
    writeTexture(folder.file("textures/painted.tga"));
    folder.write("scripts/drawn.vnt",
                 e2e::readFile(e2e::sourcePath("tests/e2e/drawn_corpus/drawn.vnt")));

    ProgramList list;
    list.shaderPath = folder.path() + "/";
    list.vntPath = folder.path() + "/scripts/";
    list.language = drawn.language;
    list.entries = {{ENTRY_PROGRAM, "Drawn"}, {ENTRY_SCENE, "drawn.scn"}};
    if (!e2e::compileViewerScene(list, "Drawn", renderer.targetIndex))
        return nullptr;
    std::string lines;
    auto frame = e2e::runForFrame(folder, "scripts/drawn.vnt", renderer.arguments,
                                  "scripts/drawn.tga", 640, 480, &lines);
    if (!frame)
        return nullptr;
    bool probesHold = true;
    for (const auto& probe : probesFor(drawn.lights)) {
        const SurfacePoint p = pointAtPixel(probe[0], probe[1]);
        const V3 rgb = drawn.reference(p, drawn.lights);
        const int want[4] = {channel(rgb.x), channel(rgb.y), channel(rgb.z),
                             renderer.framesHaveAlpha ? channel(drawn.alpha(p)) : 255};
        const unsigned char* got = frame->pixels + 4 * (size_t(probe[1]) * frame->width + probe[0]);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(got[c], want[c], 3)
                << "channel " << c << " at " << probe[0] << "," << probe[1] << ": got "
                << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                << ", wanted " << want[0] << " " << want[1] << " " << want[2] << " " << want[3];
            probesHold = probesHold && std::abs(got[c] - want[c]) <= 3;
        }
    }
    if (!probesHold)
        ADD_FAILURE() << lines << "\n"
                      << folder.read("scripts/drawn_program_0." +
                                     PixelProgramExt(renderer.targetIndex))
                      << "\n"
                      << folder.read("scripts/formals_0.txt");
    return frame;
}

// A frame as TgaPicture loaded it (R, G, B, A, the top row first) written back as a TGA file.
void keepFrame(const Picture& frame, const std::string& path) {
    Picture file(frame.width, frame.height);
    for (size_t i = 0; i + 3 < frame.byteCount(); i += 4) {
        file.pixels[i] = frame.pixels[i + 2];
        file.pixels[i + 1] = frame.pixels[i + 1];
        file.pixels[i + 2] = frame.pixels[i];
        file.pixels[i + 3] = frame.pixels[i + 3];
    }
    file.saveTgaTopDown(path.c_str());
}

class DrawnCorpus : public testing::TestWithParam<DrawnCase> {};

// Each renderer draws the material and matches the formulas at the probes; and the two frames
// agree with each other everywhere away from the quad's edges, not only at the probes.
TEST_P(DrawnCorpus, ProbePixelsShowTheColourOfTheShadingFormulasAndBothRenderersAgree) {
    const DrawnCase& drawn = GetParam();
    std::unique_ptr<TgaPicture> frames[2];
    for (int i = 0; i < 2; ++i) frames[i] = drawAndProbe(drawn, kRenderers[i]);
    if (!frames[0] || !frames[1])
        return;
    const agreement::Outcome outcome = agreement::comparePictures(*frames[0], *frames[1]);
    if (outcome.agree())
        return;
    // Both frames kept in the build tree for a look.
    const std::string kept = std::string(VANTOR_DRAWN_CORPUS_FRAMES_DIR) + "/" + drawn.name;
    std::filesystem::create_directories(kept);
    for (int i = 0; i < 2; ++i) keepFrame(*frames[i], kept + "/" + kRenderers[i].name + ".tga");
    ADD_FAILURE() << "OpenGL against Direct3D 9: " << outcome.describe() << " (frames kept in "
                  << kept << ")";
}

INSTANTIATE_TEST_SUITE_P(Corpus, DrawnCorpus, testing::ValuesIn(drawnCases()),
                         [](const testing::TestParamInfo<DrawnCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
