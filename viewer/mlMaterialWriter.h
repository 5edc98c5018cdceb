// The scripts of one compiled material: its sliders script (a float per constant formal, start
// values, Controls-window rows and per pass the functions that copy the variables into the
// program constants and, on OpenGL, track the matrices), its texture script (texture blocks and
// per-pass functions that bind the textures and choose each pass's draw buffer), on a Direct3D
// target one vertex program per pass, and the script that says which lights cast shadows. It
// also picks the intermediate buffer each pass draws into.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "viewer/mlMatrix.h"
#include "viewer/mlParseFormals.h"
#include "viewer/mlScene.h"

class MaterialWriter {
public:
    // `folder` is the script folder with its final separator.
    explicit MaterialWriter(const std::string& folder);

    void SetMaterial(const std::string& material);
    // The pictures other scripts of the compile define already (the background, earlier
    // materials): this writer's texture script defines only the others, and adds those it
    // defines. None (the default): it defines every picture its passes read.
    void SetDefinedTextures(std::set<std::string>* defined) { m_definedTextures = defined; }
    // Empties the lists and the global light-parameter map; every pass draws into the back
    // buffer again.
    void Reset();

    // Parses each pass's formals text and writes the material's scripts into the folder. False,
    // with a message on `errors`, for formals that do not parse, names no script can hold, a pass
    // that reads a pass not before it, and a sliders or texture script that cannot be opened.
    // `bufferCount`, when given, gets the number of intermediate buffers the passes need.
    bool WriteMaterialScripts(const std::vector<std::string>& formalsTexts,
                              const std::vector<std::string>& commonNames,
                              const MatrixTrackTable& trackMatrices,
                              const std::vector<RangeEntry>& ranges,
                              const std::vector<TextureEntry>& textures, int language,
                              int targetIndex, bool strict, int* bufferCount,
                              std::ostream& errors = std::cerr);

    // The free ParseFormals with this writer's material.
    bool ParseFormals(std::istream& text, const std::vector<std::string>& commonNames,
                      std::vector<FormalEntry>& fragmentEntries,
                      std::vector<FormalEntry>& vertexEntries, TextureNames& textureNames,
                      InterpolantMap& interpolants, int language, bool strict,
                      std::ostream& errors = std::cerr);

    std::string VertexProgramFileName(int pass) const;
    const std::string& SlidersScriptName() const { return m_slidersScript; }
    const std::string& TextureScriptName() const { return m_textureScript; }
    const std::string& ShadowsScriptName() const { return m_shadowsScript; }
    // After WriteMaterialScripts: the buffer pass p draws into, -1 for the back buffer.
    int DrawBuffer(int pass) const { return m_drawBuffer[pass]; }
    int IntermediateBufferCount() const { return m_intermediateBuffers; }

    // The texts the files get, for the passes read by the last WriteMaterialScripts.
    std::string SlidersScriptText(const MatrixTrackTable& trackMatrices,
                                  const std::vector<RangeEntry>& ranges, int language, bool strict,
                                  std::ostream& errors) const;
    std::string TextureScriptText(const std::vector<TextureEntry>& textures) const;
    std::string ShadowsScriptText() const;

private:
    using FormalList = std::vector<FormalEntry>;

    bool CheckPasses(std::ostream& errors) const;
    bool AssignIntermediateBuffers(std::ostream& errors);
    void CollectDistinctFormals(const std::vector<FormalList>& passes, FormalList& distinct);
    std::string TextureArgument(const std::string& name) const;

    std::string m_material;
    std::string m_programStem;
    std::string m_textureScript;
    std::string m_slidersScript;
    std::string m_shadowsScript;
    std::string m_folder;
    std::map<std::string, bool> m_seenNames;
    FormalList m_distinctFragmentFormals;
    FormalList m_distinctVertexFormals;
    std::vector<FormalList> m_fragmentFormals;
    std::vector<FormalList> m_vertexFormals;
    std::vector<TextureNames> m_textureNames;
    std::vector<InterpolantMap> m_interpolants;
    int m_drawBuffer[MAX_PASSES];
    int m_intermediateBuffers = 0;
    std::set<std::string>* m_definedTextures = nullptr;
    std::set<std::string> m_cubeMaps;  // the texture names the passes read as cube maps
};

// The distinct formals' order: by light (formals of no light first), non-colours before
// colours, then by name.
bool FormalLess(const FormalEntry& a, const FormalEntry& b);
