// Benchmark of render targets made every frame (not a test): the counting side. This program runs
// a script that calls CREATERENDERTARGET in each of FRAMES frames, draws into the target and
// presents, against the renderer in this process, and then counts what the renderer holds
// before it is closed:
//
//   render_target_bench dx9 same|alternating FRAMES   records, and the Direct3D 9 device's
//                                                     objects (every texture and surface holds
//                                                     a reference to it)
//   render_target_bench gl same|alternating FRAMES    records, and the pbuffers alive
//
// "same" asks for one target every frame; "alternating" asks for two sizes under one name, so the
// target is made again twice a frame. bench/render_target_bench.sh runs it under Wine for several
// frame counts beside vantor's own memory figures.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "render_d3d9/back_end_dx9.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/render_target_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"

namespace {

std::string script(bool alternating, int frames) {
    std::string text =
        "INT frame;\n"
        "FUNCTION(\"main\") {\n"
        "    WINDOW(64, 64);\n"
        "    FOR(frame = 0; frame < " +
        std::to_string(frames) +
        "; frame = frame + 1) {\n"
        "        CREATERENDERTARGET(\"bench_rt\", 256, 256, 32, 24, 0);\n";
    if (alternating)
        text += "        CREATERENDERTARGET(\"bench_rt\", 128, 128, 32, 24, 0);\n";
    text +=
        "        DRAWBUFFER(\"bench_rt\", BACK);\n"
        "        CLEAR(1, 1, 0);\n"
        "        DRAWBUFFER(\"\", BACK);\n"
        "        PRESENT();\n"
        "    }\n"
        "}\n";
    return text;
}

ULONG deviceReferences(IDirect3DDevice9* device) {
    device->AddRef();
    return device->Release();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[1], "gl") != 0 && strcmp(argv[1], "dx9") != 0)) {
        fprintf(stderr, "usage: render_target_bench gl|dx9 same|alternating FRAMES\n");
        return 2;
    }
    const bool direct3D = strcmp(argv[1], "dx9") == 0;
    const bool alternating = strcmp(argv[2], "alternating") == 0;
    const int frames = atoi(argv[3]);
    DebugLog::open("render_target_bench.log");
    CParser* parsed = nullptr;
    if (vnt_parse(&parsed, script(alternating, frames).c_str()) != 0) {
        fprintf(stderr, "the script does not parse\n");
        return 1;
    }
    std::unique_ptr<CParser> parser(parsed);
    std::unique_ptr<CInterpreter> interpreter(new CInterpreter(parser.get()));
    if (direct3D) {
        CBackEndDX9* backEnd = new CBackEndDX9("HAL", nullptr, "OFF");
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
        if (backEnd->device == nullptr) {
            fprintf(stderr, "no device\n");
            return 1;
        }
        printf("records %d, device objects %lu\n", backEnd->renderTargetCount,
               deviceReferences(backEnd->device));
    } else {
        CBackEndOGL* backEnd = new CBackEndOGL();
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
        int pbuffers = 0;
        for (int i = 1; i < backEnd->renderTargetCount; ++i)
            if (backEnd->RenderTarget(i) && backEnd->RenderTarget(i)->pbuffer)
                ++pbuffers;
        printf("records %d, pbuffers %d\n", backEnd->renderTargetCount - 1, pbuffers);
    }
    fflush(stdout);
    interpreter.reset();  // deletes the renderer, which closes its window
    return 0;
}
