// The part of a vertex or pixel program that both renderers share: the program text, written
// into the script or read from a file while the program's definition block runs. The renderer
// classes compile it when the block ends.
#pragma once

#include "targets/command_target.h"

class CProgram : public CCommandTarget {
public:
    CProgram() = default;
    ~CProgram() override;
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The pixel and the vertex forms are the same command for every program class; the last
    // one of the block wins.
    void PixelProgramFromFile(CStatement* statement) override;
    void PixelProgramText(CStatement* statement) override;
    void VertexProgramFromFile(CStatement* statement) override;
    void VertexProgramText(CStatement* statement) override;

    // The program text (malloc'd, NUL-terminated, owned); null until a text command has run,
    // and null again after one whose file could not be read.
    char* text = nullptr;
    // Whether the last text command named a file that could not be read (and said so), so a
    // renderer that finds no text need not say it again.
    bool textFileUnreadable = false;

    // A block that gave no text says so when it is built ("pixelprogram NAME has no program
    // text", `kind` "pixelprogram" or "vertexprogram"); one whose file could not be read has said
    // so already and stays silent. True when there is no text.
    bool ReportMissingText(const char* kind, const char* name) const;

private:
    void textFromFile(CStatement* statement);
    void textFromScript(CStatement* statement);
    void replaceText(char* newText);
};
