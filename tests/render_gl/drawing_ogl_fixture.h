// The fixture of the tests of what the OpenGL renderer sends to GL when it draws: a script's
// definitions are parsed, its window opened on a window system that makes nothing real (which
// builds every resource), and then statements run one step at a time as a block of the running
// script would, each giving the GL calls it made (tests/shadercomp/gl_call_recorder.h records
// them).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/objects_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "script/records.h"
#include "tests/render_gl/ogl_call_recorder.h"
#include "tests/shadercomp/gl_call_recorder.h"

class DrawingOglTest : public GlCallRecorderTest {
protected:
    void SetUp() override {
        GlCallRecorderTest::SetUp();
        glExtensions = {};
        glExtensions.has_GL_ARB_multitexture = 1;
    }
    void TearDown() override {
        interpreter.reset();
        delete parser;
        glExtensions = {};
        GlCallRecorderTest::TearDown();
    }

    // Parses the script, whose "main" runs the statements beforeWindow and then opens the
    // window, which builds every resource; runs it, keeps the calls made so far in `opened` and
    // forgets them: what follows is what a step sends.
    void open(const std::string& definitions, const std::string& beforeWindow = "") {
        const std::string script =
            definitions + "\nFUNCTION(\"main\") { " + beforeWindow + " WINDOW(64, 64); }\n";
        ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0) << script;
        interpreter = std::make_unique<CInterpreter>(parser);
        backEnd = new CBackEndOGL(&windows);
        recordFixedFunctionCalls();  // after the constructor, which loads the library
        interpreter->SetBackEnd(backEnd);
        interpreter->Run();
        opened = callTexts();
        recordedCalls().clear();
    }

    // Runs statements as a block of the running script would; gives the GL calls they made.
    std::vector<std::string> step(const std::string& statements) {
        CParser* stepParser = nullptr;
        const std::string text = "FUNCTION(\"step\") { " + statements + " }";
        EXPECT_EQ(vnt_parse(&stepParser, text.c_str()), 0) << text;
        steps.emplace_back(stepParser);
        recordedCalls().clear();
        backEnd->frameStats = FrameStats();
        if (stepParser && stepParser->firstStatement)
            interpreter->ExecuteBlock(stepParser->firstStatement->body);
        return callTexts();
    }

    static std::vector<std::string> callsNamed(const std::vector<std::string>& calls,
                                               const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                kept.push_back(call);
        return kept;
    }

    CObjectOGL* object(const char* name) { return backEnd->FindObject(name); }

    std::vector<std::string> opened;  // the calls up to and with the window's opening

    RecordingWindowSystem windows;
    CParser* parser = nullptr;
    std::unique_ptr<CInterpreter> interpreter;
    CBackEndOGL* backEnd = nullptr;
    struct ParserDeleter {
        void operator()(CParser* p) const { delete p; }
    };
    std::vector<std::unique_ptr<CParser, ParserDeleter>> steps;
};

// A triangle at z = z in an object of that name.
inline std::string triangleAt(const char* z, const char* name = "o") {
    return std::string("OBJECT(\"") + name + "\") { BEGIN(TRIANGLES); VERTEX3F(-1, -1, " + z +
           "); VERTEX3F(1, -1, " + z + "); VERTEX3F(0, 1, " + z + "); END(); }\n";
}

// GL's initial attribute values as an object's draw sends them (the colour, the normal, then each
// of the driver's eight texture sets; no secondary colour or fog coordinate without their
// extensions): before the draw for what the object lacks, after it all of them, as the script
// left them (here never set).
inline std::vector<std::string> initialAttributes(bool colour, bool normal,
                                                  const std::set<int>& skippedSets = {}) {
    std::vector<std::string> calls;
    if (colour)
        calls.push_back("Color4f(1, 1, 1, 1)");
    if (normal)
        calls.push_back("Normal3f(0, 0, 1)");
    for (int set = 0; set < 8; ++set)
        if (!skippedSets.count(set))
            calls.push_back("MultiTexCoord4f(GL_TEXTURE" + std::to_string(set) + ", 0, 0, 0, 1)");
    return calls;
}

inline std::vector<std::string> joined(std::vector<std::string> first,
                                       const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
