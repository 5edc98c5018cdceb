// Names of the matrices that a compiled shader reads from its constant registers. A scene file
// binds a name to a matrix and a modifier with its "matrix" lines; four names are built in.
// The codes translate between the scene file's words and the words the generated scripts hand
// to the runner's VertexTrackMatrix.
#pragma once

#include <string>
#include <vector>

// Matrix codes.
enum TrackMatrixCode {
    MATRIX_MODEL_VIEW_PROJECTION = 0,
    MATRIX_MODEL_VIEW = 1,
    MATRIX_PROJECTION = 2,
    MATRIX_MODEL = 3,
};

// Modifier codes.
enum TrackModifierCode {
    MODIFIER_NONE = 0,
    MODIFIER_TRANSPOSE = 1,
    MODIFIER_INVERSE = 2,
    MODIFIER_INVERSE_TRANSPOSE = 3,
};

// The code of a scene-file matrix word ("MODEL_VIEW_PROJECTION", "MODEL_VIEW", "PROJECTION",
// "MODEL"), or -1 for any other word. The words come from the scene file, so an unknown one is
// the reader's error to report, not an assertion.
int MatrixCode(const std::string& word);
// The code of a modifier word ("NONE", "TRANSPOSE", "INVERSE", "INVERSE_TRANSPOSE"), or -1.
int ModifierCode(const std::string& word);

// The runner's word for a matrix code 0 to 3, "" for any other code.
std::string MatrixWord(int code);
// The runner's word for a modifier code 0 to 3 (the same as the scene file's), "" otherwise.
std::string ModifierWord(int code);

// The scene's bindings of matrix names, in the order of the scene file's matrix lines.
class MatrixTrackTable {
public:
    MatrixTrackTable() { Init(); }

    // Empty again, for a new scene.
    void Init();
    void AddTrackMatrix(const std::string& name, int matrixCode, int modifierCode);
    // The codes of the first entry of that name, else of the built-in name
    // ("WorldViewProjection", "Projection", "WorldView", "Normal"). Both codes are -1 for a name
    // that neither knows; the result is true in every case.
    bool LookupTrackMatrix(const std::string& name, int& matrixCode, int& modifierCode) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    // The name of entry index (0 to Count() - 1), in the order of the matrix lines.
    const std::string& Name(int index) const { return entries_[index].name; }

private:
    struct Entry {
        std::string name;
        int matrixCode;
        int modifierCode;
    };
    std::vector<Entry> entries_;
};
