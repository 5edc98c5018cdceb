/*
 * Reads the compiler's formals text and classifies the names in it. ParseFormals walks the text
 * item by item: each item is a word and a number, and the word's first letter sends it to
 * constants, texture units or interpolants, while begin, end, fragment and vertex mark sections.
 * The helpers split names into light suffixes, matrix rows, pass references and imager indices for
 * both the parser and the material writer. RenderMan constants with a light suffix are recorded in
 * the global light-parameter map, which LightOfFormal reads back when formals are sorted.
 */
#include "viewer/mlParseFormals.h"

#include <cctype>
#include <cstdio>

#include "viewer/mlScene.h"
#include "viewer/mlScriptText.h"

namespace {

struct NamedInterpolant {
    const char* name;
    int code;
};

// Several texture-coordinate names share INTERPOLANT_TEXCOORD, so any of them marks the same
// interpolant; light samples are not listed, InterpolantCode builds their codes.
const NamedInterpolant kInterpolants[] = {
    {"Cs", INTERPOLANT_CS},         {"Os", INTERPOLANT_OS},         {"T0", INTERPOLANT_T0 + 0},
    {"T1", INTERPOLANT_T0 + 1},     {"T2", INTERPOLANT_T0 + 2},     {"T3", INTERPOLANT_T0 + 3},
    {"T4", INTERPOLANT_T0 + 4},     {"T5", INTERPOLANT_T0 + 5},     {"T6", INTERPOLANT_T0 + 6},
    {"T7", INTERPOLANT_T0 + 7},     {"P", INTERPOLANT_P},           {"N", INTERPOLANT_N},
    {"s", INTERPOLANT_TEXCOORD},    {"t", INTERPOLANT_TEXCOORD},    {"du", INTERPOLANT_TEXCOORD},
    {"dv", INTERPOLANT_TEXCOORD},   {"T", INTERPOLANT_TEXCOORD},    {"I", INTERPOLANT_I},
    {"Pproj", INTERPOLANT_PPROJ},   {"N01", INTERPOLANT_N01},       {"N10", INTERPOLANT_N10},
    {"P01", INTERPOLANT_P01},       {"P10", INTERPOLANT_P10},       {"dPdu", INTERPOLANT_DPDU},
    {"dPdv", INTERPOLANT_DPDV},     {"Pdev", INTERPOLANT_PDEV},     {"Pobj", INTERPOLANT_POBJ},
    {"Pobj10", INTERPOLANT_POBJ10}, {"Pobj01", INTERPOLANT_POBJ01},
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The leading digits of at most the first three characters of the text, 0 when there are none.
int smallNumber(const std::string& text) {
    int value = 0;
    for (size_t index = 0; index < text.size() && index < 3 && isDigit(text[index]); ++index)
        value = value * 10 + (text[index] - '0');
    return value;
}

// The positions of the second-to-last and the last "_", false without two of them.
bool lightSuffixPositions(const std::string& name, size_t& secondToLast, size_t& last) {
    // A name that begins with its only underscore has no suffix; e.g. Kd_3_1 gives secondToLast 2
    // and last 4.
    last = name.rfind('_');
    if (last == std::string::npos || last == 0)
        return false;
    secondToLast = name.rfind('_', last - 1);
    return secondToLast != std::string::npos;
}

bool endsWithRowIndex(const std::string& name) {
    size_t size = name.size();
    // Only one digit fits between the brackets: M[3] is a row, M[12] is not.
    return size >= 3 && name[size - 3] == '[' && isDigit(name[size - 2]) && name[size - 1] == ']';
}

}  // namespace

int InterpolantCode(const std::string& name) {
    for (const NamedInterpolant& interpolant : kInterpolants)
        if (name == interpolant.name)
            return interpolant.code;
    // Light samples are Plight<light>_<sample>; anything else under that prefix, a light of two
    // digits or a sample beyond the limits included, is unknown.
    if (startsWith(name, "Plight") && name.size() == 9 && isDigit(name[6]) && name[7] == '_' &&
        isDigit(name[8])) {
        int light = name[6] - '0';
        int sample = name[8] - '0';
        if (light >= 1 && light < MAX_LIGHTS && sample < MAX_LIGHT_SAMPLES)
            return PLIGHT_BASE + 4 * light + sample;
    }
    return INTERPOLANT_NONE;
}

int LightOfFormal(const std::string& name) {
    const LightParameterMap& parameters = GlobalLightParameters();
    auto found = parameters.find(name);
    // A shader number of 0 counts as no light, the same as a name missing from the map.
    if (found == parameters.end() || found->second == 0)
        return -1;
    return found->second;
}

bool isColor(const FormalEntry& entry) {
    // Only whole-register entries, nComp -1, can be colours; isVector takes the remaining
    // whole-register entries.
    return entry.nComp == -1 && (entry.name.find("color") != std::string::npos ||
                                 entry.name.find("Color") != std::string::npos);
}

bool isVector(const FormalEntry& entry) {
    return entry.nComp == -1 && !isColor(entry);
}

bool isScalar(const FormalEntry& entry) {
    return entry.nComp >= 0 && entry.nComp <= 3;
}

bool isCommonVariable(const FormalEntry& entry) {
    return entry.variable.find("common") != std::string::npos;
}

bool isArrayElement(const std::string& name, int& row, std::string& baseName) {
    row = -1;
    baseName.clear();
    // Both outputs are reset first, so false leaves -1 and empty; at least one character must
    // precede [d], e.g. WorldView[2] gives row 2 and base WorldView.
    if (name.size() < 4 || !endsWithRowIndex(name))
        return false;
    row = name[name.size() - 2] - '0';
    baseName = name.substr(0, name.size() - 3);
    return true;
}

bool isCommonName(const std::string& name, const std::vector<std::string>& commonNames) {
    for (const std::string& common : commonNames)
        if (name == common)
            return true;
    return false;
}

bool hasLightSuffix(const std::string& name) {
    size_t secondToLast = 0, last = 0;
    return lightSuffixPositions(name, secondToLast, last);
}

// e.g. Kd_3_1[0]: the underscores sit at 2 and 4, so first reads 3 and second reads 1, stopping at
// the bracket; without two underscores both stay -1.
void LightSuffixNumbers(const std::string& name, int& first, int& second) {
    first = -1;
    second = -1;
    size_t secondToLast = 0, last = 0;
    if (!lightSuffixPositions(name, secondToLast, last))
        return;
    first = smallNumber(name.substr(secondToLast + 1, last - secondToLast - 1));
    size_t end = name.find('[', last);
    second = smallNumber(name.substr(last + 1, end == std::string::npos ? end : end - last - 1));
}

// Drops everything from the second-to-last underscore but keeps a trailing row index, e.g.
// Kd_3_1[0] becomes Kd[0]; a name without two underscores comes back unchanged.
std::string StripLightSuffix(const std::string& name) {
    size_t secondToLast = 0, last = 0;
    if (!lightSuffixPositions(name, secondToLast, last))
        return name;
    std::string stripped = name.substr(0, secondToLast);
    if (endsWithRowIndex(name))
        stripped += name.substr(name.size() - 3);
    return stripped;
}

bool PassTextureRef(const std::string& name, int& pass, int& second) {
    // Only Pass<d>?<d> with one-digit numbers counts, and the character between the digits is not
    // checked; e.g. Pass1_0 gives pass 1 and second 0.
    if (name.size() < 7 || !startsWith(name, "Pass") || !isDigit(name[4]) || !isDigit(name[6]))
        return false;
    pass = name[4] - '0';
    second = name[6] - '0';
    return true;
}

bool isTgaFile(const std::string& name) {
    // The comparison is case-insensitive through LowerCase and needs a character before the
    // extension, so .tga alone is not a file.
    return name.size() >= 5 && LowerCase(name.substr(name.size() - 4)) == ".tga";
}

int ImagerIndex(const std::string& name) {
    if (!startsWith(name, "imager") || name.size() < 7 || !isDigit(name[6]))
        return -1;
    int index = 0;
    // Digits are read from position 6 up to 14, so at most nine; e.g. imager12 gives 12, and
    // imager alone gives -1.
    for (size_t position = 6; position < name.size() && position < 15 && isDigit(name[position]);
         ++position)
        index = index * 10 + (name[position] - '0');
    return index;
}

std::string IntToText(int value) {
    return std::to_string(value);
}

std::string FloatText(float value) {
    // The first call only measures; %f prints six decimals, e.g. 0.5 becomes 0.500000.
    int size = std::snprintf(nullptr, 0, "%f", value);
    std::string text(size > 0 ? size : 0, '\0');
    std::snprintf(&text[0], text.size() + 1, "%f", value);
    return text;
}

bool ParseFormals(const std::string& material, std::istream& text,
                  const std::vector<std::string>& commonNames,
                  std::vector<FormalEntry>& fragmentEntries,
                  std::vector<FormalEntry>& vertexEntries, TextureNames& textureNames,
                  InterpolantMap& interpolants, int language, bool strict, std::ostream& errors,
                  std::set<std::string>* cubeMaps) {
    bool vertexSection = false;
    int itemCount = 0;
    // itemCount counts the items started, not text lines, so the message numbers the item where
    // the parse stopped.
    auto error = [&]() {
        errors << "formals:Error line " << itemCount << "\n";
        return false;
    };
    std::string word;
    while (text) {
        ++itemCount;
        // Running out of words, or of the number after a word, ends the parse with true; an item
        // cut short further in also returns true, keeping the entries read so far.
        if (!(text >> word))
            break;
        if (word == "begin")
            continue;
        if (word == "end") {
            // end in the vertex section ends the formals; anywhere else it only closes a section.
            if (vertexSection)
                return true;
            continue;
        }
        if (word == "fragment" || word == "vertex") {
            vertexSection = word == "vertex";
            continue;
        }
        int first = 0;
        if (!(text >> first))
            break;
        switch (word[0]) {
            case 'a':
            case 'o': {
                int ignoredNumber = 0;
                std::string ignoredWord;
                // Read and dropped, so the next word read is the following item's keyword.
                text >> ignoredNumber >> ignoredWord;
                break;
            }
            case 'c': {
                FormalEntry entry;
                std::string name;
                if (!(text >> entry.nComp >> name))
                    return true;
                // Outside RenderMan the light suffix is dropped, so Kd_3_1 becomes Kd and every
                // light's copy shares one variable; RenderMan keeps the full name and records its
                // shader number for LightOfFormal.
                if (language != LANG_RMAN) {
                    if (hasLightSuffix(name))
                        name = StripLightSuffix(name);
                } else if (hasLightSuffix(name)) {
                    int shaderId = 0, instanceId = 0;
                    LightSuffixNumbers(name, shaderId, instanceId);
                    GlobalLightParameters()[name] = shaderId;
                }
                entry.name = name;
                // e.g. Kd in material wood becomes s_wood_Kd, while a name listed in commonNames
                // becomes s_common_Kd in every material.
                entry.variable = isCommonName(name, commonNames) ? "s_common_" + name
                                                                 : "s_" + material + "_" + name;
                entry.nRegister = first;
                // nComp -1 is a whole register with four values, 0 to 3 one component with one
                // value, and any other value is an error.
                if (entry.nComp == -1) {
                    if (!(text >> entry.values[0] >> entry.values[1] >> entry.values[2] >>
                          entry.values[3]))
                        return true;
                } else if (entry.nComp >= 0 && entry.nComp <= 3) {
                    if (!(text >> entry.values[0]))
                        return true;
                } else {
                    return error();
                }
                (vertexSection ? vertexEntries : fragmentEntries).push_back(entry);
                break;
            }
            case 's': {
                std::string kind, ignored, picture;
                if (!(text >> kind >> ignored >> picture))
                    return true;
                // The unit indexes textureNames, so it is checked against MAX_TEXTURE_UNITS before
                // the store; a picture of none leaves the unit empty.
                if (first < 0 || first >= MAX_TEXTURE_UNITS)
                    return error();
                if (picture != "none") {
                    textureNames[first] = picture;
                    if (kind == "CUBE" && cubeMaps)
                        cubeMaps->insert(picture);
                }
                break;
            }
            case 't':
            case 'v': {
                int ignoredNumber = 0;
                std::string name;
                if (!(text >> ignoredNumber >> name))
                    return true;
                // Vertex-section items are read past without being recorded.
                if (vertexSection)
                    break;
                int code = InterpolantCode(name);
                if (code == INTERPOLANT_NONE) {
                    // Strict parsing fails on an unknown name without a message of its own;
                    // otherwise the item is skipped.
                    if (strict)
                        return false;
                    break;
                }
                // v items use slots 0 and 1, t items slots 2 to 9; e.g. t 3 naming P stores
                // INTERPOLANT_P in slot 5.
                int slot = word[0] == 'v' ? first : 2 + first;
                bool slotInRange =
                    word[0] == 'v' ? first >= 0 && first <= 1 : first >= 0 && first <= 7;
                if (!slotInRange)
                    return error();
                interpolants.used[code] = true;
                interpolants.slots[slot] = code;
                break;
            }
            default:
                break;
        }
    }
    return true;
}
