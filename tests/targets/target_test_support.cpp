/*
 * Helpers for the target tests. makeStatement builds a statement by hand, chaining one CParam per
 * value and choosing the constructor by the value's kind. runScript parses a script with
 * vnt_parse, walks the statements in order and calls the CCommandTarget member the table pairs
 * with each command id.
 */
#include "tests/targets/target_test_support.h"

#include <gtest/gtest.h>

#include "script/commands.h"
#include "script/parser.h"

std::unique_ptr<CStatement> makeStatement(int commandId, const std::vector<ParamValue>& params) {
    auto statement = std::make_unique<CStatement>(commandId);
    // link always points at the slot to fill next: first firstParam, then the previous node's
    // next. This keeps the values in the order given without walking to the tail.
    CParam** link = &statement->firstParam;
    for (const ParamValue& p : params) {
        // Any kind other than int or float is built as a string parameter.
        CParam* node = p.kind == kParamInt     ? new CParam(p.i)
                       : p.kind == kParamFloat ? new CParam(p.f)
                                               : new CParam(p.s);
        *link = node;
        link = &node->next;
        ++statement->paramCount;
    }
    return statement;
}

namespace {

using Operation = void (CCommandTarget::*)(CStatement*);

struct Dispatch {
    int id;
    Operation operation;
};

// Maps each command id the tests use to the member that handles it, with FORMAT and TEXFORMAT
// sharing Format. A script using any other id fails the assertion in runScript.
const Dispatch kResourceCommands[] = {
    {CMD_PIXELPROGRAMTEXT, &CCommandTarget::PixelProgramText},
    {CMD_PIXELPROGRAMFROMFILE, &CCommandTarget::PixelProgramFromFile},
    {CMD_VERTEXPROGRAMTEXT, &CCommandTarget::VertexProgramText},
    {CMD_VERTEXPROGRAMFROMFILE, &CCommandTarget::VertexProgramFromFile},
    {CMD_FORMAT, &CCommandTarget::Format},
    {CMD_TEXFORMAT, &CCommandTarget::Format},
    {CMD_TEXSIZE, &CCommandTarget::TexSize},
    {CMD_TEXFILE, &CCommandTarget::TexFile},
    {CMD_SETPIXEL1D, &CCommandTarget::SetPixel1D},
    {CMD_SETPIXEL2D, &CCommandTarget::SetPixel2D},
    {CMD_SETPIXEL3D, &CCommandTarget::SetPixel3D},
    {CMD_TEXUPLOAD, &CCommandTarget::TexUpload},
    {CMD_MINFILTER, &CCommandTarget::MinFilter},
    {CMD_MAGFILTER, &CCommandTarget::MagFilter},
    {CMD_ANISOTROPY, &CCommandTarget::Anisotropy},
    {CMD_ADDRESSMODE, &CCommandTarget::AddressMode},
    {CMD_TEXNOISE3D, &CCommandTarget::TexNoise3D},
    {CMD_TEXCHESS, &CCommandTarget::TexChess},
    {CMD_TEXATAN, &CCommandTarget::TexAtan},
    {CMD_BEGIN, &CCommandTarget::Begin},
    {CMD_END, &CCommandTarget::End},
    {CMD_NORMAL3F, &CCommandTarget::Normal3f},
    {CMD_TEXCOORD2F, &CCommandTarget::TexCoord2f},
    {CMD_TEXCOORD3F, &CCommandTarget::TexCoord3f},
    {CMD_TEXCOORD4F, &CCommandTarget::TexCoord4f},
    {CMD_COLOR3F, &CCommandTarget::Color3f},
    {CMD_COLOR4F, &CCommandTarget::Color4f},
    {CMD_SPECULAR3F, &CCommandTarget::Specular3f},
    {CMD_VERTEX2F, &CCommandTarget::Vertex2f},
    {CMD_VERTEX3F, &CCommandTarget::Vertex3f},
    {CMD_VERTEX4F, &CCommandTarget::Vertex4f},
    {CMD_FOGCOORD, &CCommandTarget::FogCoord},
    {CMD_USEMATERIAL, &CCommandTarget::UseMaterial},
    {CMD_TRIANGLE, &CCommandTarget::Triangle},
    {CMD_TRIANGLEFAN, &CCommandTarget::TriangleFan},
    {CMD_TRIANGLESTRIP, &CCommandTarget::TriangleStrip},
    {CMD_TRIANGLELIST, &CCommandTarget::TriangleList},
    {CMD_OBJECTFIT, &CCommandTarget::ObjectFit},
};

}  // namespace

// An ASSERT failure here returns only from runScript. The calling test goes on with whatever
// statements were already dispatched.
void runScript(CCommandTarget& target, const std::string& script) {
    CParser* parsed = nullptr;
    const int result = vnt_parse(&parsed, script.c_str());
    // The parser is owned from here on, so it is freed even when an assertion below returns early.
    std::unique_ptr<CParser> parser(parsed);
    ASSERT_EQ(result, 0) << script;
    ASSERT_NE(parser, nullptr);
    for (CStatement* s = parser->firstStatement; s; s = s->next) {
        const Dispatch* found = nullptr;
        // The scan does not stop at a match, so an id listed twice would dispatch to its last
        // entry.
        for (const Dispatch& d : kResourceCommands)
            if (d.id == s->id)
                found = &d;
        ASSERT_NE(found, nullptr) << "command id " << s->id << " in " << script;
        (target.*found->operation)(s);
    }
}
