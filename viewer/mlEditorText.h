// What the editor does with a file it is asked to load. The edit control takes its text up to the
// first NUL byte, so a file holding one would show cut there, and saving it would write the cut
// text over the whole file. Such a file is refused: nothing goes into the editor, no path is kept
// to save to, and the messages box says why. The decision needs no window, so it is tested
// natively; the dialog only applies it.
#pragma once

#include <string>

struct EditorLoad {
    std::string text;     // what the editor shows
    bool writable;        // the user may edit the text
    std::string path;     // the path Save writes to; empty when there is nothing to save
    std::string message;  // for the messages box; empty when all is well
};

// The offset of the first byte the editor cannot show, or std::string::npos when it shows every
// byte of the text.
size_t FirstUnshownByte(const std::string& bytes);

// The editor's load of the file at path: opened tells whether it could be read, bytes is what it
// held.
EditorLoad DecideEditorLoad(const std::string& path, bool opened, const std::string& bytes);

// The bytes of the file at path; false when it cannot be opened or names a device (opening a
// serial or printer port blocks for ever, and NUL reads as an empty file that saves nowhere).
bool ReadEditorFile(const std::string& path, std::string& bytes);

// The editor's load of the file at path as it stands on disk: a device name is refused with a
// message and nothing to save to; otherwise as DecideEditorLoad says.
EditorLoad LoadEditorText(const std::string& path);

// Writes text over the file at path. False with a message when the path names a device or the
// file cannot be written.
bool SaveEditorText(const std::string& path, const std::string& text, std::string& message);
