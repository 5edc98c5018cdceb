/*
 * Runs each generated plan's script on OpenGL and Direct3D 9 and judges the two runs frame by
 * frame. Every plan is first replayed against the model; a valid one gets its script written into
 * a gl and a dx9 folder, and both programs start before any program is waited on, so all pairs run
 * at the same time. A second pass waits on each pair, retries a run that never really ran,
 * collects exit codes and logs, and then compares the pair's dumps. logDifferences later reduces
 * the two collected logs to the lines only one renderer wrote.
 */
#include "tests/e2e/differential_pair.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "foundation/picture.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/picture_agreement.h"

namespace fs = std::filesystem;

namespace differential {
namespace {

// Index 0 is OpenGL and 1 is Direct3D 9, the same order as PairOutcome's exitCode, log and folder
// arrays.
const char* const kRenderer[2] = {"OpenGL", "Direct3D 9"};
const char* const kScript = "d.vnt";

using Clock = std::chrono::steady_clock;

std::unique_ptr<e2e::BackgroundProgram> start(const std::string& folder, int renderer,
                                              int timeout) {
    std::vector<std::string> arguments = {e2e::windowsPath((fs::path(folder) / kScript).string())};
    // Renderer 0 runs with no renderer option; only renderer 1 adds "-R DX9".
    if (renderer == 1)
        arguments.insert(arguments.end(), {"-R", "DX9"});
    return std::make_unique<e2e::BackgroundProgram>(e2e::vantorExe(), arguments, timeout);
}

std::string logOf(const std::string& folder) {
    return e2e::readFile((fs::path(folder) / "vantor.log").string());
}

agreement::Region regionOf(const TextCheck& text) {
    return {text.x, text.y, text.width, text.height};
}

void judge(const Plan& plan, const Replay& replayed, PairOutcome& outcome) {
    // The planned frames and the replayed expectations share indexes, and only frames present in
    // both are judged.
    for (size_t f = 0; f < plan.frames.size() && f < replayed.frames.size(); ++f) {
        const Frame& frame = plan.frames[f];
        const FrameExpectation& expected = replayed.frames[f];
        std::string paths[2];
        bool dumped[2];
        for (int r = 0; r < 2; ++r) {
            paths[r] = (fs::path(outcome.folder[r]) / dumpName(frame)).string();
            dumped[r] = fs::exists(paths[r]);
        }
        if (!dumped[0] || !dumped[1]) {
            // The kind is "dump" when exactly one renderer wrote the file and "exit" when neither
            // did. For example, if only OpenGL dumped, the message names kRenderer[1] and gives
            // exitCode[1].
            FrameVerdict verdict{frame.index, dumped[0] || dumped[1] ? "dump" : "exit", ""};
            verdict.description = !dumped[0] && !dumped[1]
                                      ? "neither renderer dumped the frame (exit codes " +
                                            std::to_string(outcome.exitCode[0]) + " and " +
                                            std::to_string(outcome.exitCode[1]) + ")"
                                      : std::string(kRenderer[dumped[0] ? 1 : 0]) +
                                            " wrote no dump of the frame (exit code " +
                                            std::to_string(outcome.exitCode[dumped[0] ? 1 : 0]) +
                                            ")";
            outcome.disagreements.push_back(verdict);
            continue;
        }
        TgaPicture first(paths[0].c_str()), second(paths[1].c_str());
        agreement::Options options;
        // The two renderers rasterise and interpolate a hair apart: a gradient or a soft edge
        // may sit a pixel away, a fine pattern be caught a fraction of a pixel apart, and a thin
        // line or a speck of pixels part along an edge.
        options.shiftRadius = 1;
        options.smoothRadius = 1;
        // With the shift allowed, only a step well beyond the tolerance needs the edge band.
        options.edgeThreshold = 24;
        options.areasOnly = true;
        options.minimumArea = 32;
        // Masking the text regions keeps glyph differences out of the picture comparison; their
        // ink is compared separately below.
        for (const TextCheck& text : expected.texts) options.masks.push_back(regionOf(text));
        const agreement::Outcome compared = agreement::comparePictures(first, second, options);
        ++outcome.framesCompared;
        // A picture disagreement skips the text checks, so this frame gets exactly one verdict.
        if (!compared.agree()) {
            outcome.disagreements.push_back(
                {frame.index, "picture", "OpenGL against Direct3D 9: " + compared.describe()});
            continue;
        }
        for (const TextCheck& text : expected.texts) {
            if (!text.inkComparable)
                continue;
            const agreement::InkOutcome ink =
                agreement::compareInk(first, second, regionOf(text), text.colour);
            if (!ink.agree()) {
                outcome.disagreements.push_back({frame.index, "text",
                                                 "the text at (" + std::to_string(text.x + 4) +
                                                     ", " + std::to_string(text.y + 4) +
                                                     "), OpenGL first: " + ink.describe()});
                // Only the first text whose ink differs is recorded for the frame.
                break;
            }
        }
    }
    // A bad exit is reported once. If a missing-dump "exit" verdict already covers it, nothing is
    // added; otherwise a verdict goes on the last planned frame. An empty plan gets no such
    // verdict.
    if (outcome.exitCode[0] != 0 || outcome.exitCode[1] != 0) {
        bool said = false;
        for (const FrameVerdict& verdict : outcome.disagreements) said |= verdict.kind == "exit";
        if (!said && !plan.frames.empty())
            outcome.disagreements.push_back(
                {plan.frames.back().index, "exit",
                 "OpenGL exited with " + std::to_string(outcome.exitCode[0]) +
                     ", Direct3D 9 with " + std::to_string(outcome.exitCode[1])});
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            result.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // A final line without a newline is kept, while a trailing newline adds no empty entry.
    // Carriage returns were dropped above, so CRLF and LF logs split the same way.
    if (!line.empty())
        result.push_back(line);
    return result;
}

// Lines each renderer writes by design and the other does not.
bool ownLine(const std::string& line) {
    return line.rfind("TRACE", 0) == 0 || line.find("CLightDX9::Create") != std::string::npos ||
           line.find("~CBackEnd") != std::string::npos || line.empty();
}

}  // namespace

// Returns the earliest matching verdict in the vector's order.
const FrameVerdict* PairOutcome::inFrame(int frame) const {
    for (const FrameVerdict& verdict : disagreements)
        if (verdict.frame == frame)
            return &verdict;
    return nullptr;
}

std::vector<PairOutcome> runPairs(const std::vector<Plan>& plans, const PairSettings& settings) {
    // The counter outlives each call, so run folders stay distinct across calls in one process.
    static int serial = 0;
    std::vector<PairOutcome> outcomes(plans.size());
    std::vector<Replay> replays(plans.size());
    // Two slots per plan, indexed 2 * i + r.
    std::vector<std::unique_ptr<e2e::BackgroundProgram>> programs(2 * plans.size());
    std::vector<Clock::time_point> started(plans.size());
    for (size_t i = 0; i < plans.size(); ++i) {
        replays[i] = replay(plans[i], settings.rules);
        // An invalid plan gets no folders and no programs; the second loop skips it through its
        // problem.
        if (!replays[i].valid) {
            outcomes[i].problem = replays[i].problem;
            continue;
        }
        const std::string text = scriptText(plans[i]);
        const fs::path run = fs::path(settings.workFolder) / ("run-" + std::to_string(serial++));
        for (int r = 0; r < 2; ++r) {
            const fs::path folder = run / (r == 0 ? "gl" : "dx9");
            std::error_code ignored;
            // Clears files left by an earlier run that had the same folder name; a failure to
            // remove is ignored.
            fs::remove_all(folder, ignored);
            fs::create_directories(folder);
            std::ofstream(folder / kScript, std::ios::binary) << text;
            outcomes[i].folder[r] = folder.string();
        }
        // One start time per pair, so the elapsed time for either run counts from the moment the
        // pair was launched.
        started[i] = Clock::now();
        for (int r = 0; r < 2; ++r)
            programs[2 * i + size_t(r)] = start(outcomes[i].folder[r], r, settings.timeoutSeconds);
    }
    for (size_t i = 0; i < plans.size(); ++i) {
        if (!outcomes[i].problem.empty())
            continue;
        for (int r = 0; r < 2; ++r) {
            auto& program = programs[2 * i + size_t(r)];
            int code = program->wait();
            const double seconds = std::chrono::duration<double>(Clock::now() - started[i]).count();
            const bool hasLog = fs::exists(fs::path(outcomes[i].folder[r]) / "vantor.log");
            // A run killed from outside long before its timeout (a heavy load does that now and
            // then), or one Wine ended before it started, never ran: it is made once more.
            if ((code == 137 && seconds < settings.timeoutSeconds - 1) || (code == 1 && !hasLog)) {
                program = start(outcomes[i].folder[r], r, settings.timeoutSeconds);
                code = program->wait();
            }
            outcomes[i].exitCode[r] = code;
            outcomes[i].log[r] = logOf(outcomes[i].folder[r]);
        }
        // Runs only after both exit codes and logs are in, because the judgement reads them.
        judge(plans[i], replays[i], outcomes[i]);
    }
    return outcomes;
}

std::string logDifferences(const PairOutcome& outcome, size_t most) {
    const std::vector<std::string> gl = lines(outcome.log[0]), dx = lines(outcome.log[1]);
    // Lines are matched by set membership, so their order and how often they repeat do not matter.
    const std::set<std::string> inGl(gl.begin(), gl.end()), inDx(dx.begin(), dx.end());
    std::string text;
    auto only = [&](const std::vector<std::string>& these, const std::set<std::string>& other,
                    const char* label) {
        size_t shown = 0;
        std::set<std::string> seen;
        for (const std::string& line : these) {
            // Skips lines each renderer writes by design, lines the other log also has, and
            // repeats of a line already handled.
            if (ownLine(line) || other.count(line) || !seen.insert(line).second)
                continue;
            // The count keeps rising past `most`, but only the first `most` lines are written.
            if (shown++ < most)
                text += std::string(label) + " only: " + line + "\n";
        }
    };
    only(gl, inDx, "GL");
    only(dx, inGl, "DX9");
    return text;
}

}  // namespace differential
