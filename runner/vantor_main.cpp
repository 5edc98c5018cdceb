// The Windows entry of vantor.
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "foundation/platform.h"
#include "runner/run.h"
#include "runner/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The runner shows no message boxes: a failed assertion goes to standard error instead.
    _set_error_mode(_OUT_TO_STDERR);
    platform::setInstance(instance);
    InitCommonControls();  // the Controls window's trackbars need the common-control classes

    splitCommandLine(instance, commandLine);
    StartupState& state = startupState();
    state.scriptName.clear();
    parseOptions(nullptr, state.argumentCount, state.argumentList.data());

    CParser* parser = loadScript();
    if (!parser)
        return state.exitCode;

    parseOptions(parser, state.argumentCount, state.argumentList.data());
    if (state.useDirect3D9)
        RunDirect3D9(parser, state.deviceType, state.vertexProcessing, state.sync);
    else
        RunOpenGL(parser);
    return 0;
}
