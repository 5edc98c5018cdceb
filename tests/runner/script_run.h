// The fixture of the tests that run parsed scripts: a log in a fresh folder, an interpreter on a
// recording renderer and a fake message queue and clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "runner/interpreter.h"
#include "script/parser.h"
#include "tests/runner/recording_target.h"
#include "tests/support/temp_folder.h"

class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("run.log");
    }
    void TearDown() override {
        delete interpreter;
        interpreter = nullptr;
        DebugLog::close();
    }

    // Parses the script and readies an interpreter on a recording renderer; a script that does
    // not parse fails the test with the log.
    void load(const char* script) {
        CParser* parsed = nullptr;
        const int result = vnt_parse(&parsed, script);
        parser.reset(parsed);
        ASSERT_EQ(result, 0) << readLog();
        ASSERT_NE(parser, nullptr);
        interpreter = new CInterpreter(parser.get());
        interpreter->SetSystemCalls(&system);
        renderer = new RecordingTarget("base", events);
        interpreter->SetBackEnd(renderer);
    }

    // The log that running "main" of the script writes.
    std::string run(const char* script) {
        load(script);
        if (!interpreter)
            return "(not parsed)";
        logSeen = readLog().size();
        interpreter->Run();
        return readLog().substr(logSeen);
    }

    // The log without the carriage returns that a Windows text file adds.
    std::string readLog() const {
        std::string text = folder.read("run.log");
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    std::string events_text() const {
        std::string text;
        for (const std::string& event : events) text += (text.empty() ? "" : " ") + event;
        return text;
    }

    TempFolder folder;
    Events events;
    FakeSystemCalls system{events};
    std::unique_ptr<CParser> parser;
    CInterpreter* interpreter = nullptr;
    RecordingTarget* renderer = nullptr;  // owned by the interpreter
    size_t logSeen = 0;
};
