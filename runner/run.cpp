// The run of a parsed script: one interpreter, one renderer, "main", then both are deleted.
#include "runner/run.h"

#include "render_gl/back_end_ogl.h"
#include "runner/back_end_null.h"
#include "runner/interpreter.h"
#ifdef _WIN32
#include "render_d3d9/back_end_dx9.h"
#endif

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

// The native build has no Direct3D: its runs go against the renderer that draws nothing.
int RunDirect3D9(CParser* parser, const char* deviceType, const char* vertexProcessing,
                 const char* sync) {
#ifdef _WIN32
    return runAgainst(parser, new CBackEndDX9(deviceType, vertexProcessing, sync));
#else
    return runAgainst(parser, new CBackEndNull);
#endif
}
