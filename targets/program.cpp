/*
 * Holds the program text of a vertex or pixel program. Each text command, whether it names a file
 * or carries the text in the script, hands a new malloc'd text to replaceText, which frees the
 * previous one, so the last command of the block wins. A flag records whether that last command's
 * file could not be read, so that ReportMissingText stays quiet after the read error has already
 * been logged.
 */
#include "targets/program.h"

#include <cstdlib>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "script/expression.h"
#include "script/owned_text.h"

CProgram::~CProgram() {
    free(text);
}

void CProgram::PixelProgramFromFile(CStatement* statement) {
    textFromFile(statement);
}
void CProgram::PixelProgramText(CStatement* statement) {
    textFromScript(statement);
}
void CProgram::VertexProgramFromFile(CStatement* statement) {
    textFromFile(statement);
}
void CProgram::VertexProgramText(CStatement* statement) {
    textFromScript(statement);
}

void CProgram::textFromFile(CStatement* statement) {
    const char* name = GetParamText(statement, 0);
    char* fileText = readChosenFile(name);
    // The renderers compile nothing without a text and say nothing about it, so the reason is
    // told here.
    if (!fileText)
        DebugLog::print("cannot read program file %s\n", name);
    replaceText(fileText);
    // Set after the replacement: an unreadable file leaves text null and the flag true, so a later
    // ReportMissingText returns true without logging a second line.
    textFileUnreadable = fileText == nullptr;
}

void CProgram::textFromScript(CStatement* statement) {
    char* copy = copyText(GetParamText(statement, 0));
    if (!copy)
        DebugLog::print("out of memory for a program text\n");
    replaceText(copy);
    // A text in the script clears any flag left by an earlier unreadable file, since this command
    // now decides what the block holds.
    textFileUnreadable = false;
}

bool CProgram::ReportMissingText(const char* kind, const char* name) const {
    if (text)
        return false;
    if (!textFileUnreadable)
        DebugLog::print("%s %s has no program text\n", kind, name);
    return true;
}

void CProgram::replaceText(char* newText) {
    // free(nullptr) does nothing, so the first text command needs no special case.
    free(text);
    text = newText;
}
