// Helpers of the script-language tests: a parse that captures the log lines it wrote, and a
// compact text form of statements and expression trees that a test can compare at a glance.
#pragma once

#include <memory>
#include <string>

#include "script/parser.h"
#include "tests/support/temp_folder.h"

// Opens a log of its own in a fresh folder and gives back what was written to it. The folder
// is the current directory while the capture lives, so include files can be written into it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Everything logged so far, with Windows line ends turned into "\n".
    std::string text() const;
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
};

struct ParseOutcome {
    std::unique_ptr<CParser> parser;
    int result = 0;
    std::string log;
};

// vnt_parse on text, with the log lines it wrote. Include files can be written first into
// capture.folder().
ParseOutcome parseScript(const std::string& text, LogCapture& capture);
ParseOutcome parseScript(const std::string& text);

// Trees as text: an int 5, a float 2.5, a text "a", a variable by its name, an operator node
// as (op left right) with the operator's spelling (brackets as "()", indexing as "[]",
// negation as "neg", functions by name).
std::string treeText(const CParam* node);
// A statement list as NAME(p0,p1){body} items joined by " ", with "=" for an assignment.
std::string statementText(const CStatement* statement);
