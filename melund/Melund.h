// IVMelund: the shading-language compiler that melundViewer links from Melund.dll. One object
// compiles one material at a time:
//   1. init (target), setNative (language), setResource and setFlag;
//   2. per shader source: addShaderItem (path), addShader (kind, entry) -> shader id,
//      addShaderInstance (shader id) -> instance id, then the formal values;
//   3. invoke (material) compiles; false leaves the reason in getError;
//   4. getNumSegments, getStats, getPixelShader, getVertexShader, getFormals and getFX read the
//      result until the next init.
// Every text it hands out stays valid until the next call that changes the object; the caller
// copies it. Only plain types cross the library boundary, so the executable and the library need
// not share a C++ runtime's containers.
#pragma once

#if defined(_WIN32) && defined(MELUND_SHARED)
#if defined(MELUND_BUILDING)
#define MELUND_API __declspec(dllexport)
#else
#define MELUND_API __declspec(dllimport)
#endif
#else
#define MELUND_API
#endif

// Targets of init's code.
enum MelundTarget {
    kMelundTargetDirect3D = 1,  // pixel shader 2.0 assembly; 2 and 3 give the same
    kMelundTargetOpenGL = 9,    // ARB fragment program and ARB vertex program
};

// Languages of setNative.
enum MelundLanguage {
    kMelundRenderMan = 1,
    kMelundGlsl = 2,
    kMelundHlsl = 3,
};

// Shader kinds of addShader.
enum MelundShaderKind {
    kMelundVertexShader = 1,
    kMelundPixelShader = 2,
};

// Resources of setResource (shader kind 2).
enum MelundResource {
    kMelundArithmeticLimit = 1,
    kMelundTextureLimit = 2,
    kMelundDependencyLimit = 10,
};

// Flags of setFlag.
enum MelundFlag {
    kMelundFlagOptimise = 1,  // accepted; the compiler always folds constant formals
    kMelundFlagDumpFx = 3,
};

struct MelundState;

class MELUND_API IVMelund {
public:
    IVMelund();
    virtual ~IVMelund();
    IVMelund(const IVMelund&) = delete;
    IVMelund& operator=(const IVMelund&) = delete;

    // Starts a material: forgets every shader, formal and result. False for an unknown target.
    bool init(int type1, int code, int type2);
    bool setNative(int native);
    bool setResource(int shaderKind, int resource, int value);
    bool setFlag(int flag, bool value);

    // The shader source file that the next addShader compiles. It is read at once; a file that
    // cannot be read is reported by invoke.
    bool addShaderItem(const char* path);
    // The id of the shader made from the last item, counted from 0 in each material.
    int addShader(int shaderKind, const char* entry);
    // The id of a new instance of the shader, counted from 0 for each shader; -1 for an unknown
    // shader.
    int addShaderInstance(int shaderId);

    bool setScalarFormalValue(int shaderId, int instanceId, const char* name, float value);
    bool setVectorFormalValue(int shaderId, int instanceId, const char* name, float x, float y,
                              float z, float w);
    bool setStringFormalValue(int shaderId, int instanceId, const char* name, const char* value);
    // A constant formal is folded into the programs and gets no constant register.
    bool setConstFormal(int shaderId, int instanceId, const char* name, bool isConst);
    bool setConstFormals(int shaderId, int instanceId, bool isConst);

    bool invoke(const char* material);
    // Why the last invoke failed, one message a line, each line ended by "\n"; "" after success.
    const char* getError();

    int getNumSegments();
    // A decimal count, or "" for a key the last compile did not produce.
    const char* getStats(const char* key);
    // Program texts and the formals text of pass p; "" for a pass that does not exist.
    const char* getPixelShader(int pass);
    const char* getVertexShader(int pass);
    const char* getFormals(int pass);
    const char* getFX();

private:
    MelundState* state_;
};
