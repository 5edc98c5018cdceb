/*
 * Reads the words of a scene text into a Scene. Each word is looked up in a keyword table, and its
 * handler reads the words that follow it. A shader, light, vshader or RenderMan imager line opens
 * a new shader record that carries the current material. Later formal, const, common, all, range
 * and animate lines act on that latest record and on its latest formal. An include starts a nested
 * reader that shares the scene, the folder and one IncludeState, which stops cycles and runaway
 * includes. An error writes one line to the message stream and ends the reading of that text;
 * whatever it had read already stays in the scene.
 */
#include "viewer/mlScene.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "foundation/file_helpers.h"
#include "foundation/string_helpers.h"
#include "viewer/mlSceneWriters.h"
#include "viewer/mlScriptText.h"

// The animation values are left as they are; only animated goes back to false. The default range
// has its low end (1) above its high end (0).
void FormalRecord::Reset() {
    type = FORMAL_FLOAT;
    name.clear();
    stringValue.clear();
    floatValue = 0.0f;
    std::fill(std::begin(vectorValue), std::end(vectorValue), 0.0f);
    isConst = false;
    rangeLow = 1.0f;
    rangeHigh = 0.0f;
    animated = false;
}

void ShaderRecord::Reset() {
    material.clear();
    file.clear();
    // Every formal slot is cleared, not only the first nNumFormals, so a later reading can use any
    // slot without clearing it first.
    for (FormalRecord& formal : formals) formal.Reset();
    nNumFormals = 0;
    allConst = false;
    commonNames.clear();
    vertex = false;
    shaderId = -1;
    instanceId = -1;
    passCount = 0;
    pixelInstructions = 0;
    vertexInstructions = 0;
}

Scene::Scene() {
    // A new scene and a reset one start from the same values.
    ResetScene(*this);
}

void ResetScene(Scene& scene) {
    scene.m_background.clear();
    scene.m_object.clear();
    scene.m_outputImage.clear();
    for (int axis = 0; axis < 3; ++axis) {
        scene.m_rotate[axis] = 0.0f;
        scene.m_translate[axis] = 0.0f;
        scene.m_scale[axis] = 1.0f;
    }
    // The default translation is therefore (0, 0, -3), while scale is (1, 1, 1) and rotation is
    // zero.
    scene.m_translate[2] = -3.0f;
    scene.m_transparency = false;
    scene.m_shadow = false;
    scene.m_transformEnabled = true;
    scene.m_nLanguage = LANG_RMAN;
    scene.m_lightCount = 0;
    scene.m_timeLimit = 1000000;
    scene.m_nNumShaders = 0;
    for (ShaderRecord& record : scene.m_shaders) record.Reset();
    for (auto& pair : scene.m_shadowParameters) pair = {};
    scene.m_textures.clear();
    // Only the scene's own map is emptied; the map from GlobalLightParameters is kept.
    scene.m_lightParameters.clear();
    scene.m_trackMatrices.Init();
}

// Records read before any material, atmosphere or imager line have an empty material. The result
// is m_nNumShaders when every record has an empty material, so callers compare against that count.
int Scene::FirstNamedRecord() const {
    for (int index = 0; index < m_nNumShaders; ++index)
        if (!m_shaders[index].material.empty())
            return index;
    return m_nNumShaders;
}

bool Scene::AtmosphereFirst() const {
    int first = FirstNamedRecord();
    return first < m_nNumShaders && m_shaders[first].material == "atmosphere";
}

// Consecutive records of one material give one name. For records "", "atmosphere", "wood", "wood",
// "metal", the first named record is 1, which is skipped as atmosphere, so the result is wood,
// metal. Only that one atmosphere record is passed over.
std::vector<std::string> Scene::MaterialNames() const {
    std::vector<std::string> names;
    int first = FirstNamedRecord() + (AtmosphereFirst() ? 1 : 0);
    for (int index = first; index < m_nNumShaders; ++index) {
        const std::string& material = m_shaders[index].material;
        if (names.empty() || names.back() != material)
            names.push_back(material);
    }
    return names;
}

std::vector<std::string> Scene::CommonNames() const {
    std::vector<std::string> names;
    for (int index = 0; index < m_nNumShaders; ++index) {
        const ShaderRecord& record = m_shaders[index];
        for (const std::string& name : record.commonNames) {
            // RenderMan names get the record's shader and instance ids: "Kd" with ids 2 and 0
            // gives "Kd_2_0", the form that LightSuffixNumbers and StripLightSuffix take apart.
            if (m_nLanguage == LANG_RMAN)
                names.push_back(name + "_" + std::to_string(record.shaderId) + "_" +
                                std::to_string(record.instanceId));
            else
                names.push_back(name);
        }
    }
    return names;
}

Scene& GlobalScene() {
    // A function-local static, built on first use, so the whole program shares one scene.
    static Scene scene;
    return scene;
}

// This map is separate from Scene::m_lightParameters, and ResetScene does not empty it.
LightParameterMap& GlobalLightParameters() {
    static LightParameterMap parameters;
    return parameters;
}

namespace {

// A chain of includes deeper than this is refused; together with the refusal of a file that is
// already being read it keeps a scene file from including itself for ever.
const int kMaxIncludeDepth = 32;
// Files that one reading may include in all: a file that includes the next one twice doubles the
// work at every level, which no depth limit stops.
const int kMaxIncludedFiles = 1024;

// The path as Windows would resolve it, for comparing includes: one kind of separator, no "."
// segments, ".." taken back lexically, and one case. "scene.scn", ".\\scene.scn" and
// "sub\\..\\Scene.scn" are one file.
std::string normalisedPath(const std::string& path) {
    std::vector<std::string> segments;
    std::string segment;
    // A leading separator roots the path. A drive prefix such as "c:" is just a first segment.
    bool rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
    auto flush = [&] {
        // A ".." removes the segment before it. In a relative path a ".." with nothing to remove
        // is kept, so "..\\..\\x" gives "../../x". In a rooted path it is dropped, so "\\..\\b"
        // gives "/b".
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!rooted)
                segments.push_back(segment);
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        segment.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\')
            flush();
        else
            segment += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    flush();
    std::string result = rooted ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) result += (i ? "/" : "") + segments[i];
    return result;
}

// A decimal number that is the whole word and fits a float.
bool parseFloatWord(const std::string& word, float& value) {
    // The character test turns away words that strtod would read partly or in a special way, such
    // as "inf", "nan", hex forms and leading blanks.
    if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(word.c_str(), &end);
    // The whole word must be used, so "1.5e" and "1-2" fail. A value like "1e39" fits a double but
    // is above FLT_MAX, so it fails too.
    if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(number) ||
        std::fabs(number) > FLT_MAX)
        return false;
    value = static_cast<float>(number);
    return true;
}

bool parseIntWord(const std::string& word, int& value) {
    // "+-3" passes the character test, but strtol converts nothing from it, so the end check
    // rejects it. "3.5" is stopped by the character test.
    if (word.empty() || word.find_first_not_of("0123456789+-") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(word.c_str(), &end, 10);
    // The range check matters where long is wider than int. There, "3000000000" parses but is
    // rejected.
    if (end != word.c_str() + word.size() || errno == ERANGE || number < INT_MIN ||
        number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// The script language's names for texture filters, which it reads in any case, and 0, the value
// of NONE, which MINFILTER takes as "no mip-mapping" written as a number.
bool isFilterWord(const std::string& word) {
    const std::string lower = LowerCase(word);
    // Case is ignored only for the names: "Linear" passes, but "00" does not.
    return lower == "none" || lower == "nearest" || lower == "linear" || lower == "0";
}

int axisIndex(const std::string& word) {
    // Any word but y or z, including a misspelled one, picks the x axis (index 0).
    if (word == "y" || word == "Y")
        return 1;
    if (word == "z" || word == "Z")
        return 2;
    return 0;
}

// A negative angle is brought into 0 to 360; angles of 360 or more are kept as written.
float normalizedAngle(float degrees) {
    if (degrees >= 0.0f)
        return degrees;
    // Worked in double: -90 gives fmod -90, plus 360, which is 270.
    double angle = std::fmod(static_cast<double>(degrees), 360.0);
    if (angle < 0.0)
        angle += 360.0;
    float result = static_cast<float>(angle);
    // A tiny negative such as -1e-6 becomes 359.999999 in double, which rounds to 360.0f and is
    // taken as 0. An input of -360 gives -0.0, which also becomes 0.
    return result >= 360.0f || result == 0.0f ? 0.0f : result;
}

// What one reading of a scene knows of its includes: the normalised path of the file read
// first (empty when the text came from no file), those of the files included and being read,
// outermost first, and the count of every file included.
struct IncludeState {
    std::string top;
    std::vector<std::string> chain;
    int files = 0;
};

// One reading of one scene text, with the values that each file starts afresh.
class SceneReader {
public:
    // includeChain_ and includedFiles_ refer to the shared IncludeState, so every nested reader
    // sees one chain and one count. folder_ is a reference, so the caller's string must outlive
    // the reader.
    SceneReader(Scene& scene, std::istream& text, const std::string& folder, std::ostream& messages,
                IncludeState& includes)
        : scene_(scene),
          text_(text),
          folder_(folder),
          messages_(messages),
          includeChain_(includes.chain),
          includedFiles_(includes.files),
          includes_(includes) {}

    bool Read();

private:
    using Handler = bool (SceneReader::*)(const std::string& keyword);
    struct Keyword {
        const char* word;
        Handler handler;
    };
    static const Keyword kKeywords[];

    // Words are split at whitespace only, so a file name or string value cannot hold a blank.
    bool nextWord(std::string& word) { return static_cast<bool>(text_ >> word); }
    // Writes the message with a line end and returns false, so a handler can end with return
    // fail(...).
    bool fail(const std::string& message) {
        messages_ << message << "\n";
        return false;
    }
    bool word(const std::string& keyword, std::string& value);
    bool number(const std::string& keyword, float& value);
    bool numbers(const std::string& keyword, float* values, int count);
    bool integer(const std::string& keyword, int& value);
    // Reads the keyword's word; flag = value when it is the expected one, else unchanged.
    bool setWhen(const std::string& keyword, const char* expected, bool& flag, bool value);
    ShaderRecord* currentRecord() {
        return currentRecord_ >= 0 ? &scene_.m_shaders[currentRecord_] : nullptr;
    }
    // The formal added last to the current record, or null when there is no record or it has no
    // formals yet.
    FormalRecord* currentFormal();
    bool newRecord(const std::string& file, bool vertex);

    bool onInclude(const std::string& keyword);
    bool onObject(const std::string& keyword);
    bool onTransform(const std::string& keyword);
    bool onState(const std::string& keyword);
    bool onBackground(const std::string& keyword);
    bool onTexture(const std::string& keyword);
    bool onShadow(const std::string& keyword);
    bool onLightCount(const std::string& keyword);
    bool onAtmosphere(const std::string& keyword);
    bool onMaterial(const std::string& keyword);
    bool onImager(const std::string& keyword);
    bool onShader(const std::string& keyword);
    bool onConst(const std::string& keyword);
    bool onCommon(const std::string& keyword);
    bool onAll(const std::string& keyword);
    bool onRange(const std::string& keyword);
    bool onLightParams(const std::string& keyword);
    bool onShadowParams(const std::string& keyword);
    bool onAnimate(const std::string& keyword);
    bool onFormal(const std::string& keyword);
    bool onDisable(const std::string& keyword);
    bool onMatrix(const std::string& keyword);

    Scene& scene_;
    std::istream& text_;
    const std::string& folder_;
    std::ostream& messages_;
    // The normalised paths of the files being read, outermost first, and the count of every
    // file this reading has included.
    std::vector<std::string>& includeChain_;
    int& includedFiles_;
    IncludeState& includes_;

    // Each reader starts with no material, record, pending const or imager count. So an included
    // file's shader lines get an empty material until it names one itself. Its formal, range and
    // common lines fail until it opens a record of its own. Its imagers are numbered again from
    // imager0.
    std::string currentMaterial_;
    int currentRecord_ = -1;
    int formalPosition_ = 0;
    bool constFlag_ = false;
    int imagerCount_ = 0;
};

// Words match exactly and with case. light and shader both open a non-vertex record; only vshader
// opens a vertex one.
const SceneReader::Keyword SceneReader::kKeywords[] = {
    {"include", &SceneReader::onInclude},
    {"object", &SceneReader::onObject},
    {"rotate", &SceneReader::onTransform},
    {"scale", &SceneReader::onTransform},
    {"translate", &SceneReader::onTransform},
    {"state", &SceneReader::onState},
    {"background", &SceneReader::onBackground},
    {"texture", &SceneReader::onTexture},
    {"shadow", &SceneReader::onShadow},
    {"lightnum", &SceneReader::onLightCount},
    {"atmosphere", &SceneReader::onAtmosphere},
    {"material", &SceneReader::onMaterial},
    {"imager", &SceneReader::onImager},
    {"light", &SceneReader::onShader},
    {"shader", &SceneReader::onShader},
    {"vshader", &SceneReader::onShader},
    {"const", &SceneReader::onConst},
    {"common", &SceneReader::onCommon},
    {"all", &SceneReader::onAll},
    {"range", &SceneReader::onRange},
    {"lightparams", &SceneReader::onLightParams},
    {"shadowparams", &SceneReader::onShadowParams},
    {"animate", &SceneReader::onAnimate},
    {"float", &SceneReader::onFormal},
    {"vector", &SceneReader::onFormal},
    {"color", &SceneReader::onFormal},
    {"point", &SceneReader::onFormal},
    {"normal", &SceneReader::onFormal},
    {"string", &SceneReader::onFormal},
    {"disable", &SceneReader::onDisable},
    {"matrix", &SceneReader::onMatrix},
};

bool SceneReader::Read() {
    // An editor's byte-order mark would stick to the first keyword.
    skipByteOrderMark(text_);
    std::string keyword;
    while (nextWord(keyword)) {
        const Keyword* found = nullptr;
        for (const Keyword& entry : kKeywords)
            if (keyword == entry.word)
                found = &entry;
        if (!found)
            return fail("Unknown word " + keyword);
        // A handler's false ends this text's reading at once, and nothing already stored is
        // undone.
        if (!(this->*found->handler)(keyword))
            return false;
    }
    return true;
}

bool SceneReader::word(const std::string& keyword, std::string& value) {
    if (nextWord(value))
        return true;
    return fail("Unexpected end of file after " + keyword);
}

bool SceneReader::number(const std::string& keyword, float& value) {
    std::string text;
    if (!word(keyword, text))
        return false;
    if (parseFloatWord(text, value))
        return true;
    return fail("Bad number " + text + " after " + keyword);
}

// Stops at the first bad number; the values before it are already written.
bool SceneReader::numbers(const std::string& keyword, float* values, int count) {
    for (int index = 0; index < count; ++index)
        if (!number(keyword, values[index]))
            return false;
    return true;
}

bool SceneReader::integer(const std::string& keyword, int& value) {
    std::string text;
    if (!word(keyword, text))
        return false;
    if (parseIntWord(text, value))
        return true;
    return fail("Bad number " + text + " after " + keyword);
}

FormalRecord* SceneReader::currentFormal() {
    ShaderRecord* record = currentRecord();
    if (!record || record->nNumFormals == 0)
        return nullptr;
    return &record->formals[formalPosition_];
}

// At most MAX_SHADERS records across all files of a reading. The slot is used as the last Reset
// left it; only file, material and vertex are set here.
bool SceneReader::newRecord(const std::string& file, bool vertex) {
    if (scene_.m_nNumShaders >= MAX_SHADERS)
        return fail("Too many shaders (at most " + std::to_string(MAX_SHADERS) + "): " + file);
    currentRecord_ = scene_.m_nNumShaders++;
    ShaderRecord& record = scene_.m_shaders[currentRecord_];
    record.file = file;
    record.material = currentMaterial_;
    record.vertex = vertex;
    return true;
}

bool SceneReader::onInclude(const std::string& keyword) {
    std::string file;
    if (!word(keyword, file))
        return false;
    // The folder is put in front as it is, so it must end in a separator for a plain file name to
    // fall inside it. Nested files are also resolved against this same top folder.
    std::string path = folder_ + file;
    const std::string key = normalisedPath(path);
    // A cycle like a.scn including b.scn including a.scn is caught here. Like every skip below, it
    // writes a message and returns true, so the reading goes on after the line.
    if (key == includes_.top ||
        std::find(includeChain_.begin(), includeChain_.end(), key) != includeChain_.end()) {
        messages_ << "Include of a file that is already being read skipped: " << path << "\n";
        return true;
    }
    if (static_cast<int>(includeChain_.size()) >= kMaxIncludeDepth) {
        messages_ << "Includes nested too deeply, skipped: " << path << "\n";
        return true;
    }
    // Counted over the whole reading, not only the nesting: a file that includes the next one
    // twice costs 2, 4, 8 reads down the levels.
    if (includedFiles_ >= kMaxIncludedFiles) {
        messages_ << "Too many include files (at most " << kMaxIncludedFiles
                  << "), skipped: " << path << "\n";
        return true;
    }
    // A device name (COM1, LPT1...) would block the reading for ever.
    if (namesDevice(path.c_str())) {
        messages_ << "Include of a device skipped: " << path << "\n";
        return true;
    }
    std::ifstream included(path);
    // A file that cannot be opened is skipped without a message.
    if (!included)
        return true;
    ++includedFiles_;
    // The key is pushed only for the nested read, so the chain holds just the files being read
    // now, and a file may still be included again later as a sibling.
    includeChain_.push_back(key);
    // The nested result is not used: an error ends only the included file, and its message and
    // what it read so far stay.
    SceneReader(scene_, included, folder_, messages_, includes_).Read();
    includeChain_.pop_back();
    return true;
}

bool SceneReader::onObject(const std::string& keyword) {
    return word(keyword, scene_.m_object);
}

bool SceneReader::onTransform(const std::string& keyword) {
    std::string axis;
    float value = 0.0f;
    if (!word(keyword, axis) || !number(keyword, value))
        return false;
    int index = axisIndex(axis);
    if (keyword == "rotate")
        scene_.m_rotate[index] = normalizedAngle(value);
    else if (keyword == "scale")
        scene_.m_scale[index] = value;
    else
        scene_.m_translate[index] = value;
    return true;
}

bool SceneReader::onState(const std::string& keyword) {
    std::string which, value;
    if (!word(keyword, which))
        return false;
    if (which != "transparency")
        return true;
    if (!word(which, value))
        return false;
    // Only the exact word "true" sets transparency; any other value, "True" included, clears it.
    scene_.m_transparency = value == "true";
    return true;
}

bool SceneReader::onBackground(const std::string& keyword) {
    return word(keyword, scene_.m_background);
}

bool SceneReader::onTexture(const std::string& keyword) {
    TextureEntry entry;
    if (!word(keyword, entry.name) || !word(keyword, entry.minFilter1) ||
        !word(keyword, entry.minFilter2) || !word(keyword, entry.magFilter))
        return false;
    // The filter words are written into the material's scripts as they stand, as constants of
    // the script language: anything but one of those would make scripts that do not parse.
    for (const std::string* filter : {&entry.minFilter1, &entry.minFilter2, &entry.magFilter})
        if (!isFilterWord(*filter))
            return fail("Bad texture filter " + *filter + " after texture " + entry.name);
    // Lines that name the same texture are all kept, in order.
    scene_.m_textures.push_back(entry);
    return true;
}

bool SceneReader::setWhen(const std::string& keyword, const char* expected, bool& flag,
                          bool value) {
    std::string text;
    if (!word(keyword, text))
        return false;
    // Any other word is consumed and leaves the flag unchanged, so "shadow false" does not undo an
    // earlier "shadow true".
    if (text == expected)
        flag = value;
    return true;
}

bool SceneReader::onShadow(const std::string& keyword) {
    return setWhen(keyword, "true", scene_.m_shadow, true);
}

bool SceneReader::onLightCount(const std::string& keyword) {
    return integer(keyword, scene_.m_lightCount);
}

bool SceneReader::onAtmosphere(const std::string& keyword) {
    // Opens no record; the shader lines that follow carry the atmosphere material.
    currentMaterial_ = "atmosphere";
    return true;
}

bool SceneReader::onMaterial(const std::string& keyword) {
    if (!word(keyword, currentMaterial_))
        return false;
    // The imager lines' materials are named so; a material line of that name would be drawn as
    // an imager, or share an imager's scripts.
    if (IsImagerMaterial(currentMaterial_))
        return fail("Material name " + currentMaterial_ + " is kept for the imager lines");
    return true;
}

bool SceneReader::onImager(const std::string& keyword) {
    // Imagers are named imager0, imager1 and so on within one reader. Only RenderMan gets a record
    // at once, with null.sl; other languages take their imager shaders from the lines that follow.
    currentMaterial_ = "imager" + std::to_string(imagerCount_++);
    if (scene_.m_nLanguage == LANG_RMAN)
        return newRecord("null.sl", false);
    return true;
}

bool SceneReader::onShader(const std::string& keyword) {
    std::string file;
    if (!word(keyword, file))
        return false;
    return newRecord(file, keyword == "vshader");
}

bool SceneReader::onConst(const std::string& keyword) {
    // Marks only the next formal; several const lines in a row act as one.
    constFlag_ = true;
    return true;
}

bool SceneReader::onCommon(const std::string& keyword) {
    std::string name;
    if (!word(keyword, name))
        return false;
    ShaderRecord* record = currentRecord();
    if (!record)
        return fail("No shader for " + keyword + " " + name);
    record->commonNames.push_back(name);
    return true;
}

bool SceneReader::onAll(const std::string& keyword) {
    ShaderRecord* record = currentRecord();
    if (!record)
        return fail("No shader for " + keyword);
    // Also cancels a pending const, so it does not fall to the next formal.
    record->allConst = true;
    constFlag_ = false;
    return true;
}

bool SceneReader::onRange(const std::string& keyword) {
    float low = 0.0f, high = 0.0f;
    // Both numbers are read before the formal is looked up, and low is not checked against high.
    if (!number(keyword, low) || !number(keyword, high))
        return false;
    FormalRecord* formal = currentFormal();
    if (!formal)
        return fail("No formal for " + keyword);
    formal->rangeLow = low;
    formal->rangeHigh = high;
    return true;
}

bool SceneReader::onLightParams(const std::string& keyword) {
    // Names before any digit go to light 1. For "lightparams Kd 2 Ks Kr end", Kd maps to 1 and Ks
    // and Kr map to 2. A name listed again takes the later light. Reaching the end of the text
    // before "end" returns false after the end-of-file message.
    int light = 1;
    std::string name;
    while (word(keyword, name)) {
        if (name == "end")
            return true;
        // One digit is a light number; any other word, a one-letter name included, is a
        // parameter name.
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
            light = name[0] - '0';
            continue;
        }
        scene_.m_lightParameters[name] = light;
    }
    return false;
}

bool SceneReader::onShadowParams(const std::string& keyword) {
    std::string indexText;
    while (word(keyword, indexText)) {
        if (indexText == "end")
            return true;
        int index = 0;
        if (!parseIntWord(indexText, index))
            return fail("Bad number " + indexText + " after " + keyword);
        if (index < 0 || index >= MAX_SHADOW_PARAMETERS)
            return fail("Shadow parameter index out of range: " + indexText);
        std::string first, second;
        if (!word(keyword, first) || !word(keyword, second))
            return false;
        // A repeated index replaces the earlier pair.
        scene_.m_shadowParameters[index] = {first, second};
    }
    return false;
}

bool SceneReader::onAnimate(const std::string& keyword) {
    std::string kind;
    if (!word(keyword, kind))
        return false;
    FormalRecord* formal = currentFormal();
    if (!formal)
        return fail("No formal for " + keyword);
    formal->animated = true;
    FormalAnimation& animation = formal->animation;
    if (kind == "linear" || kind == "oscillate") {
        if (formal->type == FORMAL_STRING)
            return fail("Unknown word " + kind);
        animation.kind = kind == "linear" ? ANIMATE_LINEAR : ANIMATE_OSCILLATE;
        // A linear or oscillate line on a float reads from, to and period, which is three numbers.
        // On any vector kind it reads 3 + 3 + 1, which is seven numbers. The messages name the
        // kind, for example "after linear".
        int components = formal->type == FORMAL_VECTOR ? 3 : 1;
        return numbers(kind, animation.from, components) &&
               numbers(kind, animation.to, components) && number(kind, animation.period);
    }
    if (kind == "circle") {
        if (formal->type == FORMAL_FLOAT)
            return fail("Circle not supported with float");
        if (formal->type == FORMAL_STRING)
            return fail("Unknown word " + kind);
        animation.kind = ANIMATE_CIRCLE;
        // The circle form reads a centre (three numbers), a vector (three), a radius and a period:
        // eight numbers in all.
        return numbers(kind, animation.circleCentre, 3) &&
               numbers(kind, animation.circleVector, 3) && number(kind, animation.circleRadius) &&
               number(kind, animation.period);
    }
    return fail("Unknown Animate type: " + kind);
}

bool SceneReader::onFormal(const std::string& keyword) {
    // The value is read into a local first, so a bad line leaves the record untouched.
    FormalRecord value;
    if (!word(keyword, value.name))
        return false;
    if (keyword == "float") {
        value.type = FORMAL_FLOAT;
        if (!number(keyword, value.floatValue))
            return false;
    } else if (keyword == "string") {
        value.type = FORMAL_STRING;
        if (!word(keyword, value.stringValue))
            return false;
    } else {
        // vector, color, point and normal are all stored as FORMAL_VECTOR with three numbers.
        value.type = FORMAL_VECTOR;
        if (!numbers(keyword, value.vectorValue, 3))
            return false;
    }
    ShaderRecord* record = currentRecord();
    if (!record)
        return fail("No shader for " + keyword + " " + value.name);
    if (record->nNumFormals >= MAX_FORMALS)
        return fail("Too many formals in " + record->file + " (at most " +
                    std::to_string(MAX_FORMALS) + "): " + value.name);
    // Only type, name, values and const are copied. The slot's range and animation keep what its
    // last Reset left.
    formalPosition_ = record->nNumFormals++;
    FormalRecord& formal = record->formals[formalPosition_];
    formal.type = value.type;
    formal.name = value.name;
    formal.stringValue = value.stringValue;
    formal.floatValue = value.floatValue;
    std::copy(std::begin(value.vectorValue), std::end(value.vectorValue), formal.vectorValue);
    formal.isConst = constFlag_;
    constFlag_ = false;
    return true;
}

bool SceneReader::onDisable(const std::string& keyword) {
    // Only "disable transform" clears the flag; any other word is consumed and ignored.
    return setWhen(keyword, "transform", scene_.m_transformEnabled, false);
}

bool SceneReader::onMatrix(const std::string& keyword) {
    std::string name, matrixWord, modifierWord;
    if (!word(keyword, name) || !word(keyword, matrixWord) || !word(keyword, modifierWord))
        return false;
    int matrixCode = MatrixCode(matrixWord);
    // MatrixCode and ModifierCode give a negative code for a word they do not know, and the line
    // then ends the reading.
    if (matrixCode < 0)
        return fail("Unknown word " + matrixWord);
    int modifierCode = ModifierCode(modifierWord);
    if (modifierCode < 0)
        return fail("Unknown word " + modifierWord);
    scene_.m_trackMatrices.AddTrackMatrix(name, matrixCode, modifierCode);
    return true;
}

}  // namespace

bool ReadScene(Scene& scene, std::istream& text, const std::string& folder, std::ostream& messages,
               const std::string& path) {
    // The file read first is not read again either: a scene that includes itself, or a file
    // that includes it, would read every record of it twice.
    IncludeState includes;
    // The path is used only for the include check; includes are resolved from folder. With no
    // path, a file that includes itself is read once more before the chain stops it.
    if (!path.empty())
        includes.top = normalisedPath(path);
    // Records, textures and parameters are added to what the scene already holds; emptying it
    // first with ResetScene is up to the caller.
    return SceneReader(scene, text, folder, messages, includes).Read();
}
