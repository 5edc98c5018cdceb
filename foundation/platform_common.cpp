// The parts of the platform seam that are the same everywhere: the instance handle and the
// replaceable open-file chooser.
#include "foundation/platform.h"

namespace platform {

bool showOpenFileDialog(OpenFileDialog& dialog);  // in the platform's own file

namespace {
void* g_instance = nullptr;
OpenFileChooser g_chooser = nullptr;
}  // namespace

void setInstance(void* instance) {
    g_instance = instance;
}
void* instance() {
    return g_instance;
}

void setOpenFileChooser(OpenFileChooser chooser) {
    g_chooser = chooser;
}

bool chooseOpenFile(OpenFileDialog& dialog) {
    return g_chooser ? g_chooser(dialog) : showOpenFileDialog(dialog);
}

}  // namespace platform
