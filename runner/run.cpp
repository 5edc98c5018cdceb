// The run of a parsed script: one interpreter, one renderer, "main", then both are deleted.
#include "runner/run.h"

#include "render_gl/back_end_ogl.h"
#include "runner/back_end_null.h"
#include "runner/interpreter.h"

namespace {

int runAgainst(CParser* parser, CCommandTarget* renderer) {
    CInterpreter* interpreter = new CInterpreter(parser);
    interpreter->SetBackEnd(renderer);
    interpreter->Run();
    delete interpreter;  // deletes the renderer too
    return 0;
}

}  // namespace

int RunOpenGL(CParser* parser) {
    return runAgainst(parser, new CBackEndOGL);
}

// The Direct3D 9 renderer is still to come: until then its runs go against one that draws
// nothing.

int RunDirect3D9(CParser* parser, const char*, const char*, const char*) {
    return runAgainst(parser, new CBackEndNull);
}
