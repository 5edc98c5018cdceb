// IVMelund: keeps what the viewer feeds in for one material (target, language, limits, shader
// sources with their instances and formal values) and hands it to compileMaterial on invoke.
// Calls with ids it never gave out are refused with false and remembered, so invoke can say
// what went wrong instead of compiling something else.
#include "melund/Melund.h"

#include <fstream>
#include <sstream>

#include "foundation/file_helpers.h"
#include "foundation/string_helpers.h"
#include "melund/ml_compiler.h"

namespace {

// A whole file as bytes; false when it cannot be opened. A device name (COM1, NUL...) is not
// opened: a serial port would block the compile for ever.
bool readWholeFile(const std::string& path, std::string& text) {
    if (namesDevice(path.c_str()))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // An editor's byte-order mark is no part of the source.
    skipByteOrderMark(file);
    // Streaming rdbuf copies from the current read position, so a skipped byte-order mark stays
    // out of the text.
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

}  // namespace

struct MelundState {
    // Only init with an unknown target code clears it.
    bool targetKnown = true;
    melund::CompileOptions options;
    bool dumpFx = false;
    // Sources in the order addShaderItem read them; a shader refers to one of them.
    struct Item {
        std::string path;
        std::string source;
        bool readable = false;
    };
    std::vector<Item> items;
    struct Shader {
        // Stays -1 when addShader comes before any addShaderItem.
        int item = -1;
        bool vertexKind = false;
        std::vector<melund::ShaderInstance> instances;
    };
    std::vector<Shader> shaders;
    std::string setupError;  // the first refused call since init
    melund::CompileResult result;

    // Only the first refusal since init is kept, ending in "\n" as getError's lines do; later ones
    // are dropped, so invoke reports the earliest mistake.
    void refuse(const std::string& message) {
        if (setupError.empty())
            setupError = message + "\n";
    }

    // Checks the shader id, then the instance id, then the name; the pointer is into the shader's
    // instance vector and is used at once, before any push could move it.
    melund::ShaderInstance* instance(int shaderId, int instanceId, const char* name,
                                     const char* call) {
        if (shaderId < 0 || shaderId >= int(shaders.size()) || instanceId < 0 ||
            instanceId >= int(shaders[shaderId].instances.size())) {
            refuse(std::string(call) + ": no instance " + std::to_string(instanceId) +
                   " of shader " + std::to_string(shaderId));
            return nullptr;
        }
        if (name == nullptr || *name == 0) {
            refuse(std::string(call) + ": a formal needs a name");
            return nullptr;
        }
        return &shaders[shaderId].instances[instanceId];
    }
};

IVMelund::IVMelund() : state_(new MelundState) {}

IVMelund::~IVMelund() {
    delete state_;
}

bool IVMelund::init(int type1, int code, int type2) {
    *state_ = MelundState();
    if (code == kMelundTargetOpenGL) {
        state_->options.target = melund::Target::OpenGL;
    } else if (code >= 1 && code <= 3) {
        state_->options.target = melund::Target::Direct3D;
    } else {
        state_->targetKnown = false;
        state_->refuse("unknown target " + std::to_string(code));
        return false;
    }
    return true;
}

bool IVMelund::setNative(int native) {
    switch (native) {
        case kMelundRenderMan:
            state_->options.language = melund::Language::RenderMan;
            return true;
        case kMelundGlsl:
            state_->options.language = melund::Language::Glsl;
            return true;
        case kMelundHlsl:
            state_->options.language = melund::Language::Hlsl;
            return true;
        default:
            state_->refuse("unknown language " + std::to_string(native));
            return false;
    }
}

bool IVMelund::setResource(int shaderKind, int resource, int value) {
    // Limits for the vertex kind are accepted and ignored.
    if (shaderKind != kMelundPixelShader)
        return true;
    switch (resource) {
        case kMelundArithmeticLimit:
            state_->options.arithmeticLimit = value;
            return true;
        case kMelundTextureLimit:
            state_->options.textureLimit = value;
            return true;
        case kMelundDependencyLimit:
            state_->options.dependencyLimit = value;
            return true;
        default:
            return true;  // resources of other profiles do not bind a single pass
    }
}

// Any other flag, including kMelundFlagOptimise, is accepted and has no effect.
bool IVMelund::setFlag(int flag, bool value) {
    if (flag == kMelundFlagDumpFx)
        state_->dumpFx = value;
    return true;
}

bool IVMelund::addShaderItem(const char* path) {
    MelundState::Item item;
    item.path = path ? path : "";
    // An unreadable item is still stored, so shader and item indices stay in step; the false
    // reaches the caller now and the compile sees readable == false later.
    item.readable = readWholeFile(item.path, item.source);
    state_->items.push_back(item);
    return item.readable;
}

int IVMelund::addShader(int shaderKind, const char* entry) {
    MelundState::Shader shader;
    // The shader takes the most recent item, so two addShader calls after one item share its
    // source.
    shader.item = int(state_->items.size()) - 1;
    shader.vertexKind = shaderKind == kMelundVertexShader;
    if (shader.item < 0)
        state_->refuse("addShader: no shader item was added before it");
    // A null entry counts as main.
    if (entry && std::string(entry) != "main")
        state_->refuse(std::string("addShader: the entry must be main, not ") + entry);
    // The shader is stored even after a refusal, so the ids handed out stay consecutive; invoke
    // will fail on the refusal anyway.
    state_->shaders.push_back(shader);
    return int(state_->shaders.size()) - 1;
}

int IVMelund::addShaderInstance(int shaderId) {
    if (shaderId < 0 || shaderId >= int(state_->shaders.size())) {
        state_->refuse("addShaderInstance: no shader " + std::to_string(shaderId));
        return -1;
    }
    MelundState::Shader& shader = state_->shaders[shaderId];
    melund::ShaderInstance instance;
    if (shader.item >= 0) {
        const MelundState::Item& item = state_->items[shader.item];
        instance.path = item.path;
        // The source text is copied now, so each instance carries the file as it was read by
        // addShaderItem.
        instance.source = item.source;
        instance.readable = item.readable;
    } else {
        instance.readable = false;
    }
    instance.vertexKind = shader.vertexKind;
    instance.shaderId = shaderId;
    // The id is the instance's index in its shader's list: the third instance gets 2.
    instance.instanceId = int(shader.instances.size());
    shader.instances.push_back(instance);
    return instance.instanceId;
}

bool IVMelund::setScalarFormalValue(int shaderId, int instanceId, const char* name, float value) {
    melund::ShaderInstance* instance =
        state_->instance(shaderId, instanceId, name, "setScalarFormalValue");
    if (!instance)
        return false;
    // operator[] creates the formal on first use; a later set of another kind changes kind and
    // values but keeps isConst.
    melund::FormalValue& formal = instance->formals[name];
    formal.kind = melund::FormalValue::Scalar;
    // A scalar fills all four components: 0.5 becomes (0.5, 0.5, 0.5, 0.5).
    for (float& v : formal.values) v = value;
    return true;
}

bool IVMelund::setVectorFormalValue(int shaderId, int instanceId, const char* name, float x,
                                    float y, float z, float w) {
    melund::ShaderInstance* instance =
        state_->instance(shaderId, instanceId, name, "setVectorFormalValue");
    if (!instance)
        return false;
    melund::FormalValue& formal = instance->formals[name];
    formal.kind = melund::FormalValue::Vector;
    formal.values[0] = x;
    formal.values[1] = y;
    formal.values[2] = z;
    formal.values[3] = w;
    return true;
}

bool IVMelund::setStringFormalValue(int shaderId, int instanceId, const char* name,
                                    const char* value) {
    melund::ShaderInstance* instance =
        state_->instance(shaderId, instanceId, name, "setStringFormalValue");
    if (!instance)
        return false;
    melund::FormalValue& formal = instance->formals[name];
    formal.kind = melund::FormalValue::String;
    // A null value is stored as an empty text.
    formal.text = value ? value : "";
    return true;
}

bool IVMelund::setConstFormal(int shaderId, int instanceId, const char* name, bool isConst) {
    melund::ShaderInstance* instance =
        state_->instance(shaderId, instanceId, name, "setConstFormal");
    if (!instance)
        return false;
    // find rather than operator[], so no formal is created here; a value must be set before it can
    // be marked constant.
    auto found = instance->formals.find(name);
    if (found == instance->formals.end()) {
        state_->refuse(std::string("setConstFormal: formal ") + name + " has no value");
        return false;
    }
    found->second.isConst = isConst;
    return true;
}

bool IVMelund::setConstFormals(int shaderId, int instanceId, bool isConst) {
    melund::ShaderInstance* instance =
        state_->instance(shaderId, instanceId, "all", "setConstFormals");
    if (!instance)
        return false;
    instance->allConst = isConst;
    return true;
}

bool IVMelund::invoke(const char* material) {
    // Cleared first, so after a refused setup every getter answers "" or 0 instead of reading an
    // older result.
    state_->result = melund::CompileResult();
    if (!state_->setupError.empty()) {
        state_->result.error = state_->setupError;
        return false;
    }
    std::vector<melund::ShaderInstance> instances;
    // The instances are flattened in shader order, then instance order within each shader.
    for (const MelundState::Shader& shader : state_->shaders)
        for (const melund::ShaderInstance& instance : shader.instances)
            instances.push_back(instance);
    // A shader's #include reads the file beside it when the material is compiled.
    state_->options.readFile = readWholeFile;
    state_->result = melund::compileMaterial(material ? material : "", instances, state_->options);
    return state_->result.ok;
}

namespace {
const char kEmpty[] = "";
}

const char* IVMelund::getError() {
    // The returned pointer is into the result and stays valid until the next invoke or init
    // replaces it.
    return state_->result.ok ? kEmpty : state_->result.error.c_str();
}

int IVMelund::getNumSegments() {
    // 0 after a failed invoke even though passes may hold texts.
    return state_->result.ok ? int(state_->result.passes.size()) : 0;
}

const char* IVMelund::getStats(const char* key) {
    if (!key || !state_->result.ok)
        return kEmpty;
    auto found = state_->result.stats.find(key);
    return found == state_->result.stats.end() ? kEmpty : found->second.c_str();
}

namespace {
// The texts of pass `pass`, or none for a pass the material does not have.
const melund::PassTexts* passOf(const melund::CompileResult& result, int pass) {
    // With two passes, pass 2 or -1 gives null, which the getters turn into "".
    if (!result.ok || pass < 0 || size_t(pass) >= result.passes.size())
        return nullptr;
    return &result.passes[size_t(pass)];
}
}  // namespace

const char* IVMelund::getPixelShader(int pass) {
    const melund::PassTexts* texts = passOf(state_->result, pass);
    return texts ? texts->pixelProgram.c_str() : kEmpty;
}

const char* IVMelund::getVertexShader(int pass) {
    const melund::PassTexts* texts = passOf(state_->result, pass);
    return texts ? texts->vertexProgram.c_str() : kEmpty;
}

const char* IVMelund::getFormals(int pass) {
    const melund::PassTexts* texts = passOf(state_->result, pass);
    return texts ? texts->formals.c_str() : kEmpty;
}

const char* IVMelund::getFX() {
    // Empty after a failure; otherwise the fx text of the last compile.
    return state_->result.ok ? state_->result.fx.c_str() : kEmpty;
}
