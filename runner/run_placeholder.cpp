// Until the interpreter and the renderers exist the parsed script is handed here and nothing
// runs; the interpreter replaces this file.
#include "runner/run.h"

int RunOpenGL(CParser*) {
    return 0;
}

int RunDirect3D9(CParser*, const char*, const char*, const char*) {
    return 0;
}
