// The run of a parsed script against exactly one renderer, and its teardown.
#pragma once

class CParser;

int RunOpenGL(CParser* parser);
// The option texts are those of -M, -V and -S, each possibly null.
int RunDirect3D9(CParser* parser, const char* deviceType, const char* vertexProcessing,
                 const char* sync);
