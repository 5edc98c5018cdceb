/*
 * Parses script text with the runner's parser after a fixed prelude of declarations, and returns
 * the log that the parse captured. An include reader is installed for that one parse and reset to
 * none afterwards. The folder version first stores the folder in a file-level string, and its
 * reader joins that string with each include name.
 */
#include "tests/viewer/script_check.h"

#include <cstdlib>
#include <cstring>

#include "tests/script/script_test_support.h"

namespace {

const char* const kHandWrittenDeclarations =
    "int ml_nPass, ml_nPasses, ml_nLightPass, ml_nTime, ml_nMaxIntBuffers, ml_nMaxLights;\n"
    "int ml_nMaxTime, ml_nMaxImager, ml_nMaxMatCount, ml_nEnableTransformObject;\n"
    "int ml_nIsShadowingLight[10];\n"
    "string ml_strBindnameVP[10], ml_strBindnameFP[10], ml_strMatList[10], ml_strObjName;\n"
    "string ml_strTexPassNames[10], ml_strBufPassNames[10];\n"
    "float ml_fWidth, ml_fHeight;\n"
    "float ml_fLight_from_X, ml_fLight_from_Y, ml_fLight_from_Z;\n"
    "float ml_fLight_to_X, ml_fLight_to_Y, ml_fLight_to_Z;\n"
    "float s_test_rotate_X, s_test_rotate_Y, s_test_rotate_Z;\n"
    "float s_test_scale_X, s_test_scale_Y, s_test_scale_Z;\n"
    "float s_test_translate_X, s_test_translate_Y, s_test_translate_Z;\n";

// Each include becomes a new one-byte buffer from malloc that holds only the terminator.
char* emptyInclude(const char*) {
    char* text = static_cast<char*>(std::malloc(1));
    text[0] = '\0';
    return text;
}

std::string includeFolder;

char* includeFromFolder(const char* name) {
    return readfile((includeFolder + "/" + name).c_str());
}

std::string parseErrors(const std::string& text, IncludeReader reader) {
    setIncludeReader(reader);
    LogCapture capture;
    ParseOutcome outcome = parseScript(kHandWrittenDeclarations + text, capture);
    // Reset so that later parses do not keep this reader.
    setIncludeReader(nullptr);
    // A failure with an empty log still gives non-empty text, so a caller that compares the result
    // with "" sees the failure.
    if (outcome.result != 0 && outcome.log.empty())
        return "the parse failed without a message";
    return outcome.log;
}

}  // namespace

std::string ScriptParseErrors(const std::string& text) {
    return parseErrors(text, emptyInclude);
}

std::string ScriptParseErrorsWithIncludes(const std::string& text, const std::string& folder) {
    includeFolder = folder;
    return parseErrors(text, includeFromFolder);
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != '\r')
            result += c;
    return result;
}
