/*
 * Loads and saves the editor's file as raw bytes in binary mode, so line ends and every byte pass
 * through untranslated. Device names are refused both before reading and before saving.
 * LoadEditorText reads first and then hands the bytes to DecideEditorLoad, which alone decides
 * what the editor gets.
 */
#include "viewer/mlEditorText.h"

#include <fstream>
#include <sstream>

#include "foundation/file_helpers.h"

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

bool ReadEditorFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Checked here as well, so that a direct call never opens a device.
    if (namesDevice(path.c_str()))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream read;
    read << file.rdbuf();
    bytes = read.str();
    return true;
}

EditorLoad LoadEditorText(const std::string& path) {
    if (namesDevice(path.c_str()))
        return {"", false, "", "File " + path + " names a device on Windows: it is not opened"};
    std::string bytes;
    const bool opened = ReadEditorFile(path, bytes);
    return DecideEditorLoad(path, opened, bytes);
}

bool SaveEditorText(const std::string& path, const std::string& text, std::string& message) {
    if (namesDevice(path.c_str())) {
        message = "File " + path + " names a device on Windows: it is not saved";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A failed open and a failed write both leave the stream failed, and the single check below
    // catches either.
    if (file)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        message = "Could not save file " + path;
        return false;
    }
    return true;
}
