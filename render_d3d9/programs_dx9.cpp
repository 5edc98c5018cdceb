#include "render_d3d9/programs_dx9.h"

#include <d3dx9shader.h>
#include <dxerr9.h>

#include <cstring>
#include <string>

#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_d3d9/program_rules_dx9.h"
#include "shadercomp/arb_program_parser.h"
#include "shadercomp/arb_shader_translator.h"
#include "shadercomp/ps20_rules.h"

namespace {

template <typename Interface>
void release(Interface*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The assembler's own words on a failure, on one line: each of its lines ends with a line
// break, which "; " takes the place of between two. It may give none.
std::string errorText(ID3DXBuffer* errors) {
    const char* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
    std::string words;
    bool lineEnded = false;
    for (const char* at = text ? text : ""; *at != '\0'; ++at) {
        if (*at == '\n' || *at == '\r') {
            lineEnded = !words.empty();
            continue;
        }
        if (lineEnded)
            words += "; ";
        lineEnded = false;
        words += *at;
    }
    return words;
}

enum class ShaderStage { Pixel, Vertex };

// The assembled tokens of a Direct3D shader text, or null with the failure logged in the words
// users' tools match on. The program's place, with the first line the assembler names, follows
// the assembler's words on the same line; a `remark` says more there.
ID3DXBuffer* assemble(const char* text, ShaderStage stage, const char* name,
                      const std::string& remark = "") {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result =
        D3DXAssembleShader(text, UINT(strlen(text)), nullptr, nullptr, 0, &code, &errors);
    if (FAILED(result) || code == nullptr) {
        std::string words = errorText(errors);
        const char* command = stage == ShaderStage::Pixel ? "PIXELPROGRAM" : "VERTEXPROGRAM";
        words += programPlaceDX9(command, name, assemblerErrorLineDX9(words.c_str()), remark);
        if (stage == ShaderStage::Pixel)
            DebugLog::print("Could not assemble pixel shader. Error - %s. %s\n",
                            DXGetErrorDescription9A(result), words.c_str());
        else
            DebugLog::print("Could not assemble vertex shader. Error - %s. %s\n",
                            DXGetErrorDescription9A(result), words.c_str());
        release(code);
    }
    release(errors);
    return code;
}

}  // namespace

// ---- Pixel programs ----

CPixelProgramDX9::CPixelProgramDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}

CPixelProgramDX9::~CPixelProgramDX9() {
    release(shader);
}

IDirect3DDevice9* CPixelProgramDX9::GetDevice() const {
    return backEnd ? backEnd->device : nullptr;
}

void CPixelProgramDX9::Bind(CStatement* statement) {
    if (IDirect3DDevice9* device = GetDevice())
        device->SetPixelShader(shader);
}

void CPixelProgramDX9::Unbind(CStatement* statement) {
    if (IDirect3DDevice9* device = GetDevice())
        device->SetPixelShader(nullptr);
}

void CPixelProgramDX9::EndDefinition() {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr)
        return;
    release(shader);  // a second build replaces the first shader
    switch (programTextKindDX9(text)) {
        case kProgramTextMissing:
            ReportMissingText("pixelprogram", name.text);
            break;
        case kProgramTextArbFragment:
            translateArbProgram(device);
            break;
        default:
            assembleProgram(device);
            break;
    }
}

void CPixelProgramDX9::translateArbProgram(IDirect3DDevice9* device) {
    ArbProgramParser* parser = new ArbProgramParser(text, unsigned(strlen(text)));
    if (parser->parse() != 0) {
        // The parser counts lines from 0.
        const std::string words =
            parser->message + programPlaceDX9("PIXELPROGRAM", name.text, parser->errorLine + 1);
        DebugLog::print("Shader parsing error %s\n", words.c_str());
        delete parser;
        return;
    }
    ArbShaderTranslator* translator = new ArbShaderTranslator(parser);
    // PIXELCONSTANT writes a program's locals, as on OpenGL, where nothing sets program.env and
    // it reads 0; here its registers would read the constant of their number.
    translator->envReadsZero = true;
    const uint32_t* tokens = translator->translate();
    Ps20Check check = {};
    if (tokens == nullptr) {
        // The translator says why it refused; without a reason the line is the plain one.
        const char* reason = translator->message();
        const std::string place =
            programPlaceDX9("PIXELPROGRAM", name.text, translator->refusedLine());
        if (reason != nullptr && reason[0] != '\0')
            DebugLog::print("Shader generation error: %s\n", (reason + place).c_str());
        else
            DebugLog::print("Shader generation error%s\n", place.c_str());
    } else if (checkPs20Tokens(tokens, translator->tokenCount(), &check) != 0) {
        // The device would take such a shader without a word and draw something else: the
        // translation has not expressed the program.
        const std::string reason =
            std::string("the translation breaks a ps_2_0 rule: ") + check.message +
            programPlaceDX9("PIXELPROGRAM", name.text, translator->lineOfToken(check.at));
        DebugLog::print("Shader generation error: %s\n", reason.c_str());
    } else {
        HRESULT result = device->CreatePixelShader(reinterpret_cast<const DWORD*>(tokens), &shader);
        if (FAILED(result)) {
            shader = nullptr;
            DebugLog::print("Could not create translated pixel shader. Error - %s.\n",
                            DXGetErrorDescription9A(result));
        }
    }
    delete translator;
    delete parser;
}

void CPixelProgramDX9::assembleProgram(IDirect3DDevice9* device) {
    ID3DXBuffer* code = assemble(text, ShaderStage::Pixel, name.text);
    if (code == nullptr)
        return;
    HRESULT result =
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    if (FAILED(result)) {
        shader = nullptr;
        DebugLog::print("Could not create pixel shader. Error - %s.\n",
                        DXGetErrorDescription9A(result));
    }
    release(code);
}

// ---- Vertex programs ----

CVertexProgramDX9::CVertexProgramDX9(CBackEndDX9* backEnd, CStatement* definition)
    : backEnd(backEnd), definition(definition) {
    name.CopyFrom(definition);
}

CVertexProgramDX9::~CVertexProgramDX9() {
    release(shader);
}

IDirect3DDevice9* CVertexProgramDX9::GetDevice() const {
    return backEnd ? backEnd->device : nullptr;
}

void CVertexProgramDX9::Bind(CStatement* statement) {
    if (IDirect3DDevice9* device = GetDevice())
        device->SetVertexShader(shader);
}

void CVertexProgramDX9::Unbind(CStatement* statement) {
    if (IDirect3DDevice9* device = GetDevice())
        device->SetVertexShader(nullptr);
}

void CVertexProgramDX9::EndDefinition() {
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr)
        return;
    release(shader);
    const ProgramTextKindDX9 textKind = programTextKindDX9(text);
    if (textKind == kProgramTextMissing) {
        ReportMissingText("vertexprogram", name.text);
        return;
    }
    // Nothing translates ARB vertex programs for this renderer: such a text goes to the
    // assembler, which refuses it, and the line says why.
    std::string remark;
    if (textKind == kProgramTextArbVertex)
        remark = "ARB vertex programs do not run on Direct3D 9; write it in vertex shader assembly";
    ID3DXBuffer* code = assemble(text, ShaderStage::Vertex, name.text, remark);
    if (code == nullptr)
        return;
    HRESULT result =
        device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    if (FAILED(result)) {
        shader = nullptr;
        DebugLog::print("Could not create vertex shader. Error - %s.\n",
                        DXGetErrorDescription9A(result));
    }
    release(code);
}
