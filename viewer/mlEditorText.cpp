#include "viewer/mlEditorText.h"

size_t FirstUnshownByte(const std::string& bytes) {
    return bytes.find('\0');
}

EditorLoad DecideEditorLoad(const std::string& path, bool opened, const std::string& bytes) {
    if (!opened)
        return {">>>NO FILE<<<", false, path, ""};
    const size_t unshown = FirstUnshownByte(bytes);
    if (unshown == std::string::npos)
        return {bytes, true, path, ""};
    return {"", false, "",
            "File " + path + " holds a NUL byte at offset " + std::to_string(unshown) +
                " and cannot be shown whole in the editor: it is not loaded and is left as it is"};
}
