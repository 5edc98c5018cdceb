#include "viewer/mlMatrix.h"

namespace {

struct MatrixWords {
    const char* sceneWord;
    const char* runnerWord;
};

// The runner has no model-only matrix. The generated scripts keep the camera at the origin and
// put the whole object transform on the model-view matrix, so there the model matrix is the
// model-view matrix; its word at least gives a script that parses and runs.
const MatrixWords kMatrixWords[] = {
    {"MODEL_VIEW_PROJECTION", "MODELVIEW_PROJECTION"},
    {"MODEL_VIEW", "MODELVIEW"},
    {"PROJECTION", "PROJECTION"},
    {"MODEL", "MODELVIEW"},
};

const char* const kModifierWords[] = {
    "NONE",
    "TRANSPOSE",
    "INVERSE",
    "INVERSE_TRANSPOSE",
};

struct BuiltInMatrix {
    const char* name;
    int matrixCode;
    int modifierCode;
};

const BuiltInMatrix kBuiltInMatrices[] = {
    {"WorldViewProjection", MATRIX_MODEL_VIEW_PROJECTION, MODIFIER_NONE},
    {"Projection", MATRIX_PROJECTION, MODIFIER_NONE},
    {"WorldView", MATRIX_MODEL_VIEW, MODIFIER_NONE},
    {"Normal", MATRIX_MODEL_VIEW, MODIFIER_INVERSE_TRANSPOSE},
};

}  // namespace

int MatrixCode(const std::string& word) {
    for (int code = 0; code < 4; ++code)
        if (word == kMatrixWords[code].sceneWord)
            return code;
    return -1;
}

int ModifierCode(const std::string& word) {
    for (int code = 0; code < 4; ++code)
        if (word == kModifierWords[code])
            return code;
    return -1;
}

std::string MatrixWord(int code) {
    return code >= 0 && code < 4 ? kMatrixWords[code].runnerWord : "";
}

std::string ModifierWord(int code) {
    return code >= 0 && code < 4 ? kModifierWords[code] : "";
}

void MatrixTrackTable::Init() {
    entries_.clear();
}

void MatrixTrackTable::AddTrackMatrix(const std::string& name, int matrixCode, int modifierCode) {
    entries_.push_back({name, matrixCode, modifierCode});
}

bool MatrixTrackTable::LookupTrackMatrix(const std::string& name, int& matrixCode,
                                         int& modifierCode) const {
    matrixCode = -1;
    modifierCode = -1;
    for (const Entry& entry : entries_) {
        if (entry.name == name) {
            matrixCode = entry.matrixCode;
            modifierCode = entry.modifierCode;
            return true;
        }
    }
    for (const BuiltInMatrix& builtIn : kBuiltInMatrices) {
        if (name == builtIn.name) {
            matrixCode = builtIn.matrixCode;
            modifierCode = builtIn.modifierCode;
            return true;
        }
    }
    return true;
}
