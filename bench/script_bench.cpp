// Benchmark of the script language (not a test): the parse of a generated script of typical
// statements, and a hot FOR loop run by the interpreter (on the renderer that draws nothing, so
// every statement still takes its message check) and, for comparison, by the tree-walking
// evaluator alone. Meant for an optimised build without sanitizers (tools/bench.sh).
//
//   script_bench                       parse and loop figures inside one process
//   script_bench --write-script FILE   writes the generated script (for a whole-process parse)
//   script_bench --write-lua FILE      writes the same statements in Lua, for luac5.4 -p
//   script_bench --parse FILE          parses FILE and exits (0 when it parses)
//   script_bench --loop                the loop figures only (for a profiler)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/debug_log.h"
#include "runner/back_end_null.h"
#include "runner/interpreter.h"
#include "script/expression.h"
#include "script/parser.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Bytes the heap holds for the program right now.
size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Peak resident memory of the process so far, in bytes.
size_t peakResident() {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char line[256];
    size_t kilobytes = 0;
    while (fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "VmHWM:", 6) == 0)
            kilobytes = strtoull(line + 6, nullptr, 10);
    }
    fclose(status);
    return kilobytes * 1024;
}

// A script of at least minimumBytes: functions of assignments with arithmetic, IF/ELSE and WHILE
// blocks and command calls. With lua set, the same statements in Lua, the commands as calls of
// global functions (the compiler only checks them), one function per unit as here.
std::string generateScript(size_t minimumBytes, bool lua = false) {
    std::string script = lua ? "local i, n, x, f, g, s = 0, 0, 0, 0.0, 0.0, \"\"\nlist = "
                               "{}\nfunction main() f0() end\n"
                             : "INT i, n, x, list[16];\nFLOAT f, g;\nSTRING s;\n"
                               "FUNCTION(\"main\") { CALL(\"f0\"); }\n";
    char unit[1024];
    for (int k = 0; script.size() < minimumBytes; ++k) {
        if (lua)
            snprintf(unit, sizeof unit,
                     "function f%d()\n"
                     "    x = x + i * 2 %% 7\n"
                     "    f = f * 0.5 + math.sin(g) - 1.25 -- damped\n"
                     "    if x > %d then CLEARCOLOR(0.1, 0.2, 0.3, 1.0); x = 0 else PRESENT() end\n"
                     "    while n < 3 do n = n + 1; VERTEX3F(f, g * 2, 1.0) end\n"
                     "    list[i %% 16] = list[(i + 1) %% 16] + %d\n"
                     "    s = \"name\" .. tostring(i)\n"
                     "    TRIANGLEFAN(0, 1, 2, 3)\n"
                     "end\n",
                     k, k % 100, k % 13);
        else
            snprintf(
                unit, sizeof unit,
                "FUNCTION(\"f%d\") {\n"
                "    x = x + i * 2 %% 7;\n"
                "    f = f * 0.5 + sin(g) - 1.25; // damped\n"
                "    IF(x > %d) { CLEARCOLOR(0.1, 0.2, 0.3, 1.0); x = 0; } ELSE { PRESENT(); }\n"
                "    WHILE(n < 3) { n = n + 1; VERTEX3F(f, g * 2, 1.0); }\n"
                "    list[i %% 16] = list[(i + 1) %% 16] + %d;\n"
                "    s = \"name\" + str(i);\n"
                "    TRIANGLEFAN(0, 1, 2, 3);\n"
                "}\n",
                k, k % 100, k % 13);
        script += unit;
    }
    return script;
}

constexpr size_t kScriptBytes = 12 * 1000 * 1000;

int writeFile(const char* path, const std::string& text) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr || fwrite(text.data(), 1, text.size(), file) != text.size()) {
        fprintf(stderr, "cannot write %s\n", path);
        if (file != nullptr)
            fclose(file);
        return 1;
    }
    return fclose(file) == 0 ? 0 : 1;
}

// The whole-process parse: the file read and parsed as vantor reads and parses a script.
int parseFile(const char* path) {
    char* text = readfile(path);
    if (text == nullptr) {
        fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    CParser* parser = nullptr;
    const int result = vnt_parse(&parser, text);
    delete parser;
    free(text);
    return result == 0 ? 0 : 1;
}

// An assignment by the tree walker: parameter value evaluated by Evaluate and stored into the
// variable (or element) that parameter target names, by the variable's type.
void assign(CStatement* statement, int target, int value) {
    CParam* to = GetParam(statement, target);
    CParam* from = GetParam(statement, value);
    if (to == nullptr || from == nullptr)
        return;
    int index = 0;
    if (to->op == kOpIndex) {
        Evaluate(to->right);
        index = to->right->AsInt();
        to = to->left;
    }
    if (to->kind != kParamVariable)
        return;
    Evaluate(from);
    CVariable* variable = to->value.var;
    switch (variable->type) {
        case kVarInt:
            variable->SetInt(from->AsInt(), index);
            break;
        case kVarFloat:
            variable->SetFloat(from->AsFloat(), index);
            break;
        case kVarText:
            variable->SetText(from->AsText(), index);
            break;
    }
}

void runBlock(CStatement* statement) {
    for (; statement != nullptr; statement = statement->next) {
        if (statement->id == CMD_ASSIGN)
            assign(statement, 0, 1);
    }
}

// FOR(l=e; e; l=e) { body } with the tree walker: one read of the condition and two
// assignments per pass besides the body.
void runFor(CStatement* loop) {
    assign(loop, 0, 1);
    while ((Evaluate(GetParam(loop, 2)), GetParam(loop, 2)->AsInt()) != 0) {
        runBlock(loop->body);
        assign(loop, 3, 4);
    }
}

// The FOR loop through the interpreter and through the tree walker; 0 when both compute the
// right sum.
int loopFigures() {
    CParser* parser = nullptr;
    if (vnt_parse(&parser,
                  "INT i, x;\n"
                  "FUNCTION(\"main\") {\n"
                  "    FOR(i = 0; i < 10000000; i = i + 1) { x = x + i * 2 % 7; }\n"
                  "}\n") != 0) {
        fprintf(stderr, "the loop does not parse\n");
        return 1;
    }
    CStatement* loop = parser->firstStatement->body;
    CVariable* sum = parser->variable("x");
    auto best = [&](auto run) {
        double fastest = 1e9;
        for (int round = 0; round < 5; ++round) {
            sum->SetInt(0, 0);
            Clock::time_point start = Clock::now();
            run();
            double seconds = secondsSince(start);
            if (seconds < fastest)
                fastest = seconds;
        }
        return fastest;
    };
    CInterpreter* interpreter = new CInterpreter(parser);
    interpreter->SetBackEnd(new CBackEndNull);
    const double loopSeconds = best([&] { interpreter->Run(); });
    const int interpreted = sum->GetInt(0);
    delete interpreter;
    const double treeSeconds = best([&] { runFor(loop); });

    int expected = 0;
    for (int i = 0; i < 10000000; ++i) expected = int(unsigned(expected) + unsigned(i * 2 % 7));
    for (int x : {interpreted, sum->GetInt(0)}) {
        if (x != expected) {
            fprintf(stderr, "the loop computed %d, expected %d\n", x, expected);
            return 1;
        }
    }
    delete parser;
    printf("loop: %.1f ns per pass (interpreter, best of 5: 10000000 passes in %.3f s)\n",
           loopSeconds * 1e9 / 1e7, loopSeconds);
    printf("loop by the tree walker alone: %.1f ns per pass (best of 5)\n",
           treeSeconds * 1e9 / 1e7);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DebugLog::open("/dev/null");
    if (argc >= 3 && strcmp(argv[1], "--write-script") == 0)
        return writeFile(argv[2], generateScript(kScriptBytes));
    if (argc >= 3 && strcmp(argv[1], "--write-lua") == 0)
        return writeFile(argv[2], generateScript(kScriptBytes, true));
    if (argc >= 3 && strcmp(argv[1], "--parse") == 0)
        return parseFile(argv[2]);
    if (argc >= 2 && strcmp(argv[1], "--loop") == 0)
        return loopFigures();

    const std::string script = generateScript(kScriptBytes);
    const double megabytes = script.size() / 1e6;

    double bestParse = 1e9;
    size_t heapPerParse = 0, residentGrowth = 0;
    for (int round = 0; round < 3; ++round) {
        size_t heapBefore = heapInUse();
        size_t residentBefore = peakResident();
        Clock::time_point start = Clock::now();
        CParser* parser = nullptr;
        int result = vnt_parse(&parser, script.c_str());
        double seconds = secondsSince(start);
        if (result != 0) {
            fprintf(stderr, "the generated script does not parse\n");
            return 1;
        }
        if (round == 0) {
            heapPerParse = heapInUse() - heapBefore;
            residentGrowth = peakResident() - residentBefore;
        }
        if (seconds < bestParse)
            bestParse = seconds;
        delete parser;
    }

    printf("script: %.1f MB (%zu bytes)\n", megabytes, script.size());
    printf("parse: %.1f MB/s (best of 3: %.3f s)\n", megabytes / bestParse, bestParse);
    printf("parse memory: %.2f MB of heap per MB of script, %.2f MB peak resident growth per MB\n",
           heapPerParse / 1e6 / megabytes, residentGrowth / 1e6 / megabytes);
    return loopFigures();
}
