/*
 * Holds the shader sources the compiler tests run and the helpers that compile them.
 * validShaderCases is a table of sources in the three languages, each with the formal values a
 * test sets. The standard RenderMan surfaces and lights are kept as named string constants, and
 * standardCases lists the surfaces. compileCase and compileSource both go through compileWith.
 * compileWith writes the source to a file in the working directory, configures an IVMelund over
 * it, invokes it, and copies the error, programs, formals and statistics into a CompileOutcome.
 * compileLit does the same for a surface followed by its lights, one file each, so calls that
 * share a working directory overwrite each other's files.
 */
#include "tests/melund/melund_cases.h"

#include <fstream>

// Each entry gives a name, a language constant, the source and the formal settings. A formal
// setting is name, kind, four values, string text and const flag, in that order; compileWith shows
// how each kind is applied.
const std::vector<ShaderCase>& validShaderCases() {
    // A function-local static, so the table is built once on the first call and every caller
    // shares the same vector by reference.
    static const std::vector<ShaderCase> cases = {
        {"RenderManPlastic",
         kMelundRenderMan,
         R"(
surface plastic(float Kd = 0.8; float Ka = 0.1; color base = color(1, 0.5, 0.25))
{
    normal Nf = normalize(N);
    vector V = -normalize(I);
    float diffuse = clamp(dot(Nf, V), 0, 1);
    Ci = base * Cs * (Ka + Kd * diffuse);
    Oi = Os;
}
)",
         {{"Kd", 0, {0.6f}, nullptr, false}, {"base", 1, {1, 0, 0, 0}, nullptr, false}}},
        {"RenderManTexture",
         kMelundRenderMan,
         R"(
surface textured(string texname = ""; float mixing = 0.5; uniform color tint = 1)
{
    color t = texture(texname, s, t);
    color u = texture(texname);
    Ci = mix(t, u * tint, mixing) / 2;
}
)",
         {{"texname", 2, {}, "brick.tga", false}}},
        {"RenderManConstFolded",
         kMelundRenderMan,
         R"(
surface folded(float Ks = 0.5; float Kd = 0.25)
{
    Ci = color(Ks, Kd, 1) * 2 - Kd;
    Oi = 1;
}
)",
         {{"Ks", 0, {0.5f}, nullptr, true}, {"Kd", 0, {0.25f}, nullptr, false}}},
        {"GlslTextureLighting",
         kMelundGlsl,
         R"(#version 110
// A lit texture.
uniform sampler2D diffuseMap;
uniform vec3 lightDir;
uniform vec4 baseColor;
uniform float Kd = 0.75;
varying vec3 N;
void main()
{
    vec3 n = normalize(N);
    float d = max(dot(n, normalize(lightDir)), 0.0);
    vec4 c = texture2D(diffuseMap, gl_TexCoord[0].st);
    gl_FragColor = c * baseColor * (d * Kd) + gl_Color * 0.1;
    gl_FragColor.a = 1.0;
}
)",
         {{"diffuseMap", 2, {}, "wood.tga", false},
          {"lightDir", 1, {0, 0, 1, 0}, nullptr, false},
          {"baseColor", 1, {1, 1, 1, 0}, nullptr, false}}},
        {"GlslSwizzles",
         kMelundGlsl,
         R"(
uniform vec4 tone;
varying vec4 P;
void main()
{
    vec3 p = P.zyx;
    vec2 q = tone.wy + p.xz;
    vec4 r = vec4(q, p.yx) * tone.bgra;
    r.yw = q.yx;
    r += vec4(abs(p.x), length(p), pow(tone.x, 2.0), 1.0);
    gl_FragColor = clamp(r, 0.0, 1.0);
}
)",
         {}},
        {"GlslDependentRead",
         kMelundGlsl,
         R"(
uniform sampler2D offsets;
uniform sampler2D picture;
void main()
{
    vec4 o = texture2D(offsets, gl_TexCoord[0].xy);
    vec4 c = texture2D(picture, o.xy * 0.5 + gl_TexCoord[0].xy);
    gl_FragColor = mix(c, o, 0.25);
}
)",
         {{"offsets", 2, {}, "noise.tga", false}, {"picture", 2, {}, "photo.tga", false}}},
        // Coordinates from a colour interpolant: texld cannot read a colour register.
        {"HlslTextureFromColour",
         kMelundHlsl,
         R"(
sampler2D ramp;
float4 main(float4 tone : COLOR0) : COLOR
{
    return tex2D(ramp, tone.xy);
}
)",
         {{"ramp", 2, {}, "ramp.tga", false}}},
        // Control flow, functions and the operators of each language.
        {"GlslLoopsFunctionsAndSelects",
         kMelundGlsl,
         R"(
uniform float level;
float half_of(float x) { return x * 0.5; }
void main()
{
    vec4 c = gl_Color;
    float sum = 0.0;
    for (int i = 0; i < 4; i++) {
        if (i == 2) continue;
        sum += float(i);
    }
    float r;
    if (c.r > level) r = half_of(c.r); else r = c.r;
    float g = c.g < level ? 1.0 : 0.0;
    float b = smoothstep(0.0, 1.0, c.b) + step(0.5, c.b);
    float a = mod(sum, 3.0) + floor(c.r * 2.0) + sqrt(c.a * 4.0);
    gl_FragColor = vec4(r, g, b, a) / vec4(1.0, 1.0, 3.0, 8.0);
}
)",
         {}},
        {"RenderManOperatorsAndTypecasts",
         kMelundRenderMan,
         R"(
surface s(float Kd = 0.5)
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    vector R = reflect(I, Nf);
    float d = Nf . V;
    vector X = vector "shader" (1, 0, 0) ^ vector (0, 1, 0);
    color c = color "rgb" (d, zcomp(X), 0);
    if (d > 0.5)
        c = c * Kd;
    else
        c = c + 1;
    Ci = c + comp(R, 2) * 0.1;
    Oi = 1;
}
)",
         {}},
        {"HlslWhileBreakAndFunctions",
         kMelundHlsl,
         R"(
float4 tint = float4(0.5, 0.25, 1, 1);
float3 scaled(float3 c, float k) { return c * k; }
float4 main(float4 c : COLOR0) : COLOR
{
    float3 acc = 0;
    int n = 0;
    while (n < 10) {
        n = n + 1;
        if (n > 3) break;
        acc += scaled(c.rgb, 0.1);
    }
    float k = (c.r >= 0.5 && c.g != 0) ? 1 : 0.5;
    return float4(acc * k, !(c.b < 1) ? tint.x : tint.y);
}
)",
         {}},
        {"HlslLambert",
         kMelundHlsl,
         R"(
float4 diffuseColor = float4(1, 0.5, 0.25, 1);
float3 lightDir;
float Ks;
sampler2D tex;

float4 main(float2 uv : TEXCOORD0, float3 N : NORMAL, float4 col : COLOR0,
            float3 V : VIEW) : COLOR
{
    float3 n = normalize(N);
    float d = saturate(dot(n, lightDir));
    float3 r = normalize(-V);
    float4 t = tex2D(tex, uv);
    return lerp(t * diffuseColor, col, Ks) * d + dot(r, n) * 0.1f;
}
)",
         {{"lightDir", 1, {0, 1, 0, 0}, nullptr, false},
          {"Ks", 0, {0.3f}, nullptr, false},
          {"tex", 2, {}, "stone.tga", false}}},
        {"GlslSinCosTanOfValuesKnownWhenShading",
         kMelundGlsl,
         R"(
uniform float angle;
void main()
{
    vec4 c = gl_Color * 10.0 - 5.0;
    float s = sin(c.x);
    float k = cos(c.x);
    gl_FragColor = vec4(s * s + k * k, sin(c.y), cos(angle), tan(c.z) / 8.0);
}
)",
         {{"angle", 0, {7.5f}, nullptr, false}}},
        {"HlslSinOfAVector",
         kMelundHlsl,
         R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float3 a = c.rgb * 12 - 6;
    return float4(sin(a) * 0.5 + 0.5, cos(a.x) * 0.5 + 0.5);
}
)",
         {}},
        {"GlslDoWhileAndSwitch",
         kMelundGlsl,
         R"(
uniform float mode;
void main()
{
    vec4 c = gl_Color;
    int n = 0;
    do { c.g *= 0.5; n++; } while (n < 3 && false == false);
    float k = 0.0;
    switch (int(c.r * 4.0)) {
    case 0:
    case 1: k = 0.25; break;
    case 2: k = 0.5;
    case 3: k += 0.125; break;
    default: k = 1.0;
    }
    switch (int(mode)) { case 2: c.b = 0.0; break; default: c.b = 1.0; }
    gl_FragColor = vec4(c.r, c.g, c.b, k);
}
)",
         {{"mode", 0, {2}, nullptr, true}}},
        {"HlslSwitchDefaultFirstAndDoWhile",
         kMelundHlsl,
         R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float k = 0;
    switch (c.g * 2) {
    default: k = 0.75; break;
    case 1: k = 0.125; break;
    }
    float3 a = 0;
    int i = 0;
    do { a += c.rgb * 0.25; i += 1; if (i == 2) continue; a += 0.0625; } while (i < 3);
    return float4(a, k);
}
)",
         {}},
        {"HlslStaticConstAndCasts",
         kMelundHlsl,
         R"(
static const float k = 0.5;
const float3 grey = float3(0.25, 0.5, 0.75);
float4 main(float4 c : COLOR0) : COLOR
{
    float3 col = (float3)c * k + grey;
    return float4(col, (int)(c.a * 3.5) / 4.0);
}
)",
         {}},
        {"GlslGlobalConst",
         kMelundGlsl,
         R"(
const float PI = 3.14159265;
const vec3 weights = vec3(0.299, 0.587, 0.114);
void main()
{
    float l = dot(gl_Color.rgb, weights);
    gl_FragColor = vec4(vec3(0.5 + 0.5 * cos(l * PI)), 1.0);
}
)",
         {}},
        {"RenderManHsvAndHsl",
         kMelundRenderMan,
         R"(
surface s(float hue = 0.3)
{
    Ci = color "hsv" (hue, t, s) * 0.5 + color "hsl" (hue + 0.5, s, t) * 0.5;
    Oi = 1;
}
)",
         {{"hue", 0, {0.3f}, nullptr, false}}},
        {"GlslDiscard",
         kMelundGlsl,
         R"(
void main()
{
    if (gl_Color.r < 0.5)
        discard;
    gl_FragColor = gl_Color;
}
)",
         {}},
        // clip of a vector discards where any of its components is below 0; under an if,
        // only there.
        {"HlslClip",
         kMelundHlsl,
         R"(
float4 main(float4 c : COLOR0) : COLOR
{
    clip(c.rg - 0.25);
    if (c.r > 0.5)
        clip(c.b - 0.1);
    return c;
}
)",
         {}},
        // A matrix chosen by a condition known only when shading, one side through a function
        // that takes and returns a matrix.
        {"GlslMatrixSelected",
         kMelundGlsl,
         R"(
uniform float level;
mat3 twice(mat3 a) { return a * 2.0; }
void main()
{
    mat3 m = mat3(0.5);
    if (gl_Color.r > level) m = twice(mat3(0.125));
    gl_FragColor = vec4(-m * -gl_Color.rgb, 1.0);
}
)",
         {{"level", 0, {0.5f}, nullptr, false}}},
        {"HlslMatrices",
         kMelundHlsl,
         R"(
float4 main(float4 c : COLOR0) : COLOR
{
    float4x4 a = float4x4(c, float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 1));
    float4x4 b = float4x4(0.5, 0, 0, 0,  0, 0.5, 0, 0,  0, 0, 0.5, 0,  0.1, 0.2, 0.3, 1);
    float4x4 ab = mul(a, b);
    float3x3 top = (float3x3)(ab * b);
    return float4(ab[0].xyz, top[1][1]);
}
)",
         {}},
        {"HlslColourOnly",
         kMelundHlsl,
         R"(
float4 main(float4 c : COLOR0, float4 s : COLOR1) : COLOR
{
    float3 rgb = c.rgb * 0.5 + s.rgb;
    return float4(rgb, c.a);
}
)",
         {}},
        {"RenderManFresnelIntoGlass",
         kMelundRenderMan,
         R"(
surface glass(float eta = 0.6666667)
{
    float Kr, Kt;
    vector R, T;
    fresnel(normalize(I), normalize(N), eta, Kr, Kt, R, T);
    Ci = color(Kr, Kt, ycomp(R) * 0.5 - ycomp(T) * 0.25);
    Oi = 1;
}
)",
         {}},
        {"RenderManFresnelReflectsAllBeyondTheCriticalAngle",
         kMelundRenderMan,
         R"(
surface glass(float eta = 1.5)
{
    float Kr = 0.5, Kt = 0.5;
    vector R, T;
    fresnel(normalize(I), normalize(N), eta, Kr, Kt, R, T);
    Ci = color(Kr, Kt, xcomp(T) + ycomp(T) + 0.5);
    Oi = 1;
}
)",
         {}},
        {"RenderManOutputParameters",
         kMelundRenderMan,
         R"(
void halves(float x; output float low, high)
{
    low = x * 0.25;
    high = low + 0.5;
}
surface s(output varying color glow = color(0.1, 0.2, 0.3))
{
    float a, b;
    halves(comp(Cs, 0), a, b);
    glow = glow * 2;
    if (comp(Cs, 1) > 0.5)
        halves(b, b, a);
    Ci = color(a, b, comp(glow, 2));
    Oi = 1;
}
)",
         {}},
        {"GlslOutAndInoutParameters",
         kMelundGlsl,
         R"(
void split(vec4 c, out float low, inout float high)
{
    low = c.r * 0.5;
    high += c.g;
}
void main()
{
    float l;
    float h = 0.25;
    split(gl_Color, l, h);
    gl_FragColor = vec4(l, h, 0.0, 1.0);
}
)",
         {}},
        {"HlslOutParameter",
         kMelundHlsl,
         R"(
void split(float4 c, out float low, out float high)
{
    low = c.r * 0.5;
    high = c.g + 0.25;
}
float4 main(float4 c : COLOR0) : COLOR
{
    float l, h;
    split(c, l, h);
    return float4(l, h, 0, 1);
}
)",
         {}},
        {"GlslInverseTrigonometry",
         kMelundGlsl,
         R"(
varying vec4 P;
void main()
{
    gl_FragColor = vec4(acos(P.x), asin(P.y), atan(P.z), atan(P.y, P.x)) / 4.0;
}
)",
         {}},
        {"RenderManInverseTrigonometry",
         kMelundRenderMan,
         R"(
surface s()
{
    Ci = color(atan(ycomp(P), xcomp(P)), acos(zcomp(P)), asin(xcomp(P)) + atan(zcomp(P))) * 0.25;
    Oi = 1;
}
)",
         {}},
        {"HlslInverseTrigonometryOfVectors",
         kMelundHlsl,
         R"(
float4 main(float4 p : TEXCOORD0) : COLOR
{
    return float4(atan2(p.xy, p.zw), acos(p.xy)) * 0.25;
}
)",
         {}},
        {"RenderManShaderSpacePoint",
         kMelundRenderMan,
         R"(
surface rings(float freq = 3)
{
    point Pshad = transform("shader", P);
    point Po = transform("current", "object", P);
    float d = xcomp(Pshad) * xcomp(Pshad) + zcomp(Pshad) * zcomp(Pshad);
    Ci = Cs * mod(sqrt(d) * freq, 1) + (Po - Pshad) + P * 0.125;
    Oi = 1;
}
)",
         {}},
        {"RenderManSplineOfColoursAndStringGuards",
         kMelundRenderMan,
         R"(
surface s(string mapname = ""; string shadowname = "")
{
    color c = spline("catmull-rom", t, color(0, 0, 0), color(1, 0, 0), color(0, 1, 0),
                     color(0, 0, 1), color(1, 1, 1), color(0.5, 0.5, 0.5), color(1, 1, 0));
    float k = 0.25, l = spline("linear", s, 0, 1, 0.5);
    if (mapname != "")
        k = 0.5 * k;
    if (shadowname == "")
        l = l * 0.5;
    Ci = c * 0.5 + color(k, l, 0);
    Oi = 1;
}
)",
         {{"mapname", 2, {}, "bricks.tga", false}}},
        {"RenderManSplinesOfFloats",
         kMelundRenderMan,
         R"(
surface s()
{
    float k = spline(s, 0, 0.2, 0.8, 0.4, 1, 0.6, 0.1, 0.9, 0.3);
    float w = spline(t, 0, comp(Cs, 0), 1, 0.5, 0.25);
    Ci = color(k, w, 0);
    Oi = 1;
}
)",
         {}},
        {"RenderManTurbulentMarble",
         kMelundRenderMan,
         R"(
surface marble(float Kd = 0.8; float freq = 2)
{
    point PP = transform("shader", P) * freq;
    float turb = 0, f;
    for (f = 1; f < 8; f *= 2)
        turb += abs(snoise(PP * f)) / f;
    color c = color noise(PP);
    float n = noise(s * 4, t * 4) + noise(s) + cellnoise(PP);
    Ci = Cs * Kd * (turb * 0.5 + c * 0.25) + n * 0.1;
    Oi = 1;
}
)",
         {}},
        {"RenderManImager",
         kMelundRenderMan,
         R"(
imager fade(float amount = 0.5)
{
    Ci = Ci * amount + color(0, 0, 1) * (1 - amount);
    alpha = 1;
}
)",
         {}},
    };
    // Names are looked up by exact match in validShaderText and validShaderSource, where the first
    // entry with a given name wins.
    return cases;
}

namespace {

// Copies each listed statistic the compiler reports into outcome.stats. A key whose value comes
// back empty gets no entry at all, so tests can tell an unreported statistic from a reported one.
void readStats(IVMelund& compiler, CompileOutcome& outcome) {
    // Only these eight keys are asked for; any other statistic the compiler may keep is not
    // copied.
    for (const char* key :
         {"Total Pixel Instructions", "Total Vertex Instructions", "Pixel Arithmetic Instructions",
          "Pixel Texture Instructions", "Pixel Temporary Registers", "Pixel Constant Registers",
          "Interpolants", "Texture Dependency Levels"}) {
        const std::string value = compiler.getStats(key);
        if (!value.empty())
            outcome.stats[key] = value;
    }
}

// Shared by compileCase and compileSource. It compiles one shader as a single instance, applies
// the formal settings to it, and fills a CompileOutcome whether or not the compile succeeded.
CompileOutcome compileWith(int language, const std::string& source, int targetCode,
                           const std::vector<FormalSetting>& formals, const char* material) {
    // A fixed relative name, so each call overwrites the previous source in the current directory.
    const char* path = "shader.src";
    {
        // The inner braces close and flush the stream before the compiler is given the path;
        // without them the file could still be empty or partial when addShaderItem reads it.
        std::ofstream file(path, std::ios::binary);
        // Written in binary mode, so line ends reach the compiler as the raw string has them and
        // error line numbers match the source text.
        file << source;
    }
    // A fresh compiler for each call, so no state carries over between test cases.
    IVMelund compiler;
    CompileOutcome outcome;
    // The target code comes from the caller; the other arguments and the resource and flag
    // settings below are the same fixed values for every case.
    compiler.init(1, targetCode, 2);
    compiler.setNative(language);
    compiler.setResource(2, 1, 64);
    compiler.setResource(2, 2, 32);
    compiler.setResource(2, 10, 4);
    compiler.setFlag(1, true);
    compiler.setFlag(3, true);
    // The file is added before the shader and its instance, and the instance index returned here
    // is what every formal setter below needs.
    compiler.addShaderItem(path);
    int shader = compiler.addShader(2, "main");
    int instance = compiler.addShaderInstance(shader);
    // The settings are applied in table order. An empty list, as compileSource passes, leaves
    // every formal at the default its source declares.
    for (const FormalSetting& formal : formals) {
        // Kind 0 passes only values[0]. Kind 1 passes all four values, so {"base", 1, {1, 0, 0,
        // 0}} sets the vector (1, 0, 0, 0). Any other kind, 2 in the table, is taken as a string
        // and passes formal.text, as in {"texname", 2, {}, "brick.tga"}.
        if (formal.kind == 0)
            compiler.setScalarFormalValue(shader, instance, formal.name, formal.values[0]);
        else if (formal.kind == 1)
            compiler.setVectorFormalValue(shader, instance, formal.name, formal.values[0],
                                          formal.values[1], formal.values[2], formal.values[3]);
        else
            compiler.setStringFormalValue(shader, instance, formal.name, formal.text);
        // Called for every formal, including those whose flag is false. For RenderManConstFolded
        // this marks Ks (0.5) as const and leaves Kd (0.25) non-const.
        compiler.setConstFormal(shader, instance, formal.name, formal.isConst);
    }
    // The material name is passed through from the caller; compileSource always uses "m".
    outcome.ok = compiler.invoke(material);
    // All the fields below are read even when invoke fails, so a failing outcome still carries the
    // error text and whatever the compiler returns for the rest.
    outcome.error = compiler.getError();
    outcome.passes = compiler.getNumSegments();
    // Index 0 is read whatever count getNumSegments reported into passes.
    outcome.pixel = compiler.getPixelShader(0);
    outcome.vertex = compiler.getVertexShader(0);
    outcome.formals = compiler.getFormals(0);
    outcome.fx = compiler.getFX();
    // These two counts are also copied into stats by readStats when reported; the separate fields
    // keep the totals directly at hand.
    outcome.pixelCount = compiler.getStats("Total Pixel Instructions");
    outcome.vertexCount = compiler.getStats("Total Vertex Instructions");
    readStats(compiler, outcome);
    return outcome;
}

}  // namespace

// Compiles a table entry with its own language, source and formal settings under the given
// material name.
CompileOutcome compileCase(const ShaderCase& shaderCase, int targetCode, const char* material) {
    return compileWith(shaderCase.language, shaderCase.source, targetCode, shaderCase.formals,
                       material);
}

// Compiles bare source with no formal settings under the material name "m".
CompileOutcome compileSource(int language, const std::string& source, int targetCode) {
    return compileWith(language, source, targetCode, {}, "m");
}

// Returns the source pointer stored in the static table, so the text stays valid after the call.
const char* validShaderText(const char* name) {
    for (const ShaderCase& shader : validShaderCases())
        if (std::string(shader.name) == name)
            return shader.source;
    // Returned when no case has the name.
    return "";
}

// Same lookup as validShaderText, but returns a copy as a std::string.
std::string validShaderSource(const char* name) {
    for (const ShaderCase& shader : validShaderCases())
        if (std::string(shader.name) == name)
            return shader.source;
    return "";
}

// The standard plastic surface and lights, as the RenderMan Interface lists them.
extern const char kPlastic[] = R"(
surface plastic(float Ks = .5, Kd = .5, Ka = 1, roughness = .1; color specularcolor = 1)
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    Oi = Os;
    Ci = Os * (Cs * (Ka * ambient() + Kd * diffuse(Nf)) +
               specularcolor * Ks * specular(Nf, V, roughness));
}
)";
// Diffuse and ambient only, with the normal flipped towards the viewer by faceforward.
extern const char kMatte[] = R"(
surface matte(float Ka = 1, Kd = 1)
{
    normal Nf = faceforward(normalize(N), I);
    Oi = Os;
    Ci = Os * Cs * (Ka * ambient() + Kd * diffuse(Nf));
}
)";
// The same matte written with its own illuminance loop.
extern const char kMatteLoop[] = R"(
surface matteloop(float Ka = 1, Kd = 1)
{
    normal Nf = faceforward(normalize(N), I);
    color C = 0;
    illuminance(P, Nf, PI / 2)
        C += Cl * normalize(L) . Nf;
    Oi = Os;
    Ci = Os * Cs * (Ka * ambient() + Kd * C);
}
)";
// Sets only Cl and never assigns L.
extern const char kAmbientLight[] = R"(
light ambientlight(float intensity = 1; color lightcolor = 1)
{
    Cl = intensity * lightcolor;
}
)";
// The ambient light as the textbooks write it: it says it has no direction.
extern const char kTextbookAmbientLight[] = R"(
light ambientlight(float intensity = 1; color lightcolor = 1)
{
    Cl = intensity * lightcolor;
    L = 0;
}
)";
// solar with axis to minus from and angle 0.0. With the defaults (0,0,0) and (0,0,1), the light's
// axis is (0,0,1) in shader space.
extern const char kDistantLight[] = R"(
light distantlight(float intensity = 1; color lightcolor = 1;
                   point from = point "shader" (0, 0, 0); point to = point "shader" (0, 0, 1))
{
    solar(to - from, 0.0)
        Cl = intensity * lightcolor;
}
)";
// Divides by L . L, the squared distance. A surface 2 units from the light gets intensity *
// lightcolor / 4.
extern const char kPointLight[] = R"(
light pointlight(float intensity = 1; color lightcolor = 1; point from = point "shader" (0, 0, 0))
{
    illuminate(from)
        Cl = intensity * lightcolor / (L . L);
}
)";
// Ignores lights entirely: Ci is the surface colour scaled by opacity.
extern const char kConstant[] = R"(
surface constant()
{
    Oi = Os;
    Ci = Os * Cs;
}
)";
// Ambient plus specular with no diffuse term, tinted by Cs.
extern const char kMetal[] = R"(
surface metal(float Ka = 1, Ks = 1, roughness = .1)
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    Oi = Os;
    Ci = Os * Cs * (Ka * ambient() + Ks * specular(Nf, V, roughness));
}
)";
// Multiplies Cs by the texture named in texturename before the ambient and diffuse terms; specular
// is left untextured.
extern const char kPaintedPlastic[] = R"(
surface paintedplastic(float Ka = 1, Kd = .5, Ks = .5, roughness = .1; color specularcolor = 1;
                       string texturename = "")
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    Oi = Os;
    Ci = Os * (Cs * color texture(texturename) * (Ka * ambient() + Kd * diffuse(Nf)) +
               specularcolor * Ks * specular(Nf, V, roughness));
}
)";
extern const char kShinyMetal[] = R"(
surface shinymetal(float Ka = 1, Ks = 1, Kr = 1, roughness = .1; string texturename = "")
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    vector D = reflect(I, normalize(Nf));
    D = vtransform("world", D);
    Oi = Os;
    Ci = Os * Cs * (Ka * ambient() + Ks * specular(Nf, V, roughness) +
                    Kr * color environment(texturename, D));
}
)";
// The axis A is normalised, and the cone edge is smoothed between the cosines of coneangle and
// coneangle minus conedeltaangle. With the defaults these are cos 30° ≈ 0.866 and cos 25° ≈ 0.906,
// so full strength only inside about 25°.
extern const char kSpotLight[] = R"(
light
spotlight(
    float intensity = 1;
    color lightcolor = 1;
    point from = point "shader" (0,0,0);
    point to = point "shader" (0,0,1);
    float coneangle = radians(30);
    float conedeltaangle = radians(5);
    float beamdistribution = 2)
{
    uniform vector A = (to - from) / length(to - from);
    uniform float cosoutside= cos(coneangle),
                  cosinside = cos(coneangle-conedeltaangle);
    float atten, cosangle;

    illuminate( from, A, coneangle ) {
        cosangle = L.A / length(L);
        atten = pow(cosangle, beamdistribution) / (L.L);
        atten *= smoothstep( cosoutside, cosinside, cosangle );
        Cl = atten * intensity * lightcolor;
    }
}
)";

// The plastic model split into named ambient, diffuse and specular parts.
extern const char kTutorialPlastic[] = R"(
surface tutorialplastic(float Ka = 0.2; float Kd = 0.6; float Ks = 0.4; float roughness = 0.15;
                        color specularcolor = color(1, 1, 1))
{
    normal Nf = faceforward(normalize(N), I);
    vector V = -normalize(I);
    color ambientpart = Ka * ambient();
    color diffusepart = Kd * diffuse(Nf);
    color specularpart = Ks * specular(Nf, V, roughness);
    Oi = Os;
    Ci = Os * (Cs * (ambientpart + diffusepart) + specularcolor * specularpart);
}
)";
// Defaults place the light at (0,0,2) aiming at the origin, so the axis is (0,0,-1). The
// smoothstep runs from cos 40° ≈ 0.766 to cos 32° ≈ 0.848. At the origin d is 2, so the falloff is
// 0.25.
extern const char kTutorialSpotLight[] = R"(
light tutorialspot(float intensity = 4; color lightcolor = color(1, 0.9, 0.8);
                   point from = point "shader" (0, 0, 2); point to = point "shader" (0, 0, 0);
                   float coneangle = radians(40); float conedeltaangle = radians(8))
{
    uniform vector axis = normalize(to - from);
    uniform float outer = cos(coneangle);
    uniform float inner = cos(coneangle - conedeltaangle);
    illuminate(from, axis, coneangle) {
        float d = length(L);
        float cosangle = (L . axis) / d;
        float falloff = 1 / (d * d);
        Cl = intensity * lightcolor * falloff * smoothstep(outer, inner, cosangle);
    }
}
)";

// Each entry is name, source and an expected error message. Only shinymetal carries a message
// here, the exact text the compile of kShinyMetal must give.
const std::vector<StandardCase>& standardCases() {
    // Built once on first call, like validShaderCases, and shared by reference.
    static const std::vector<StandardCase> cases = {
        {"constant", kConstant, ""},
        {"matte", kMatte, ""},
        {"matteloop", kMatteLoop, ""},
        {"metal", kMetal, ""},
        {"plastic", kPlastic, ""},
        {"paintedplastic", kPaintedPlastic, ""},
        {"shinymetal", kShinyMetal,
         "line 7: vtransform from \"current\" to \"world\" is outside the supported subset: the "
         "compiler is given no matrices of the scene"},
    };
    return cases;
}

// Compiles a RenderMan surface with the given light sources as further shaders of material "m".
// Unlike compileWith, it applies no formals, resources or flags.
CompileOutcome compileLit(const char* surface, const std::vector<const char*>& lights,
                          int targetCode) {
    // The surface file goes first, so it gets the first shader and instance.
    std::vector<std::string> files = {"surface.sl"};
    // The temporary stream is flushed and closed at the end of this statement, before the compiler
    // reads the file.
    std::ofstream(files[0], std::ios::binary) << surface;
    for (size_t k = 0; k < lights.size(); ++k) {
        // Lights are numbered from 0: two lights give light0.sl and light1.sl after surface.sl.
        files.push_back("light" + std::to_string(k) + ".sl");
        std::ofstream(files.back(), std::ios::binary) << lights[k];
    }
    IVMelund compiler;
    compiler.init(1, targetCode, 2);
    compiler.setNative(kMelundRenderMan);
    // One item, one shader and one instance per file, in file order; the shader and instance
    // indices are not kept because no formals are set.
    for (const std::string& file : files) {
        compiler.addShaderItem(file.c_str());
        compiler.addShaderInstance(compiler.addShader(2, "main"));
    }
    CompileOutcome outcome;
    // Read after invoke whether it succeeded or not, as in compileWith.
    outcome.ok = compiler.invoke("m");
    outcome.error = compiler.getError();
    outcome.passes = compiler.getNumSegments();
    outcome.pixel = compiler.getPixelShader(0);
    outcome.vertex = compiler.getVertexShader(0);
    outcome.formals = compiler.getFormals(0);
    // Here pixelCount holds the pixel arithmetic count, where compileWith stores the total pixel
    // instruction count in the same field.
    outcome.pixelCount = compiler.getStats("Pixel Arithmetic Instructions");
    // The full set of reported statistics, including the total counts, is still available in
    // stats.
    readStats(compiler, outcome);
    return outcome;
}
