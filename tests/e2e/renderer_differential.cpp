// The differential test of the two renderers: random scripts from a seed (tests/differential),
// each run on OpenGL and on Direct3D 9 and judged frame by frame; a script whose frame
// disagrees is reduced to the actions that make it disagree, the reduced script is written to
// the report folder with what the comparison found, and it is matched against the list of
// known open disagreements. Runs for a number of scripts or a time, whichever ends first; exits
// non-zero when a disagreement matches no known open one (or a run could not be judged).
//
//     renderer_differential [--seed N] [--first I] [--scripts N] [--seconds S] [--frames F]
//         [--without a,b] [--with a,b] [--jobs J] [--reduce-runs N] [--no-reduce]
//         [--out FOLDER] [--known FILE] [--list-switches]
//
// Run it inside a Wine session: tools/differential.sh makes one (tools/fuzz.sh calls it with a
// fixed seed for a bounded time, as the test command runs it).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/differential/features.h"
#include "tests/differential/known_open.h"
#include "tests/differential/plan_generator.h"
#include "tests/differential/plan_reducer.h"
#include "tests/e2e/differential_pair.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;
using namespace differential;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    uint64_t seed = 1;
    int first = 0;
    int scripts = -1;     // no limit unless given
    double seconds = -1;  // no limit unless given
    PlanSize size;
    Features features;
    int jobs = 1;
    int reduceRuns = 200;
    bool reduce = true;
    std::string out = "differential-report";
    std::string known = e2e::sourcePath("tests/differential/known_open.txt");
};

void usage() {
    fprintf(
        stderr,
        "usage: renderer_differential [--seed N] [--first I] [--scripts N] [--seconds S]\n"
        "    [--frames F] [--without a,b] [--with a,b] [--jobs J] [--reduce-runs N] [--no-reduce]\n"
        "    [--out FOLDER] [--known FILE] [--list-switches]\n");
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        std::string unknown;
        if (word == "--seed")
            options.seed = strtoull(value().c_str(), nullptr, 10);
        else if (word == "--first")
            options.first = atoi(value().c_str());
        else if (word == "--scripts")
            options.scripts = atoi(value().c_str());
        else if (word == "--seconds")
            options.seconds = atof(value().c_str());
        else if (word == "--frames")
            options.size.frames = atoi(value().c_str());
        else if (word == "--jobs")
            options.jobs = std::max(1, atoi(value().c_str()));
        else if (word == "--reduce-runs")
            options.reduceRuns = atoi(value().c_str());
        else if (word == "--no-reduce")
            options.reduce = false;
        else if (word == "--out")
            options.out = value();
        else if (word == "--known")
            options.known = value();
        else if (word == "--without" || word == "--with") {
            if (!setFeatures(options.features, value(), word == "--with", &unknown)) {
                fprintf(stderr, "renderer_differential: no switch named %s (--list-switches)\n",
                        unknown.c_str());
                return false;
            }
        } else if (word == "--list-switches") {
            for (const FeatureSwitch& row : featureSwitches())
                printf("%-24s %s\n", row.name, row.what);
            exit(0);
        } else {
            usage();
            return false;
        }
    }
    if (options.scripts < 0 && options.seconds < 0)
        options.scripts = 10;
    return true;
}

// A reduced disagreement, for the report and the summary.
struct Finding {
    int script = 0;
    FrameVerdict verdict;
    std::string known;      // the known open entry it matches, "" when new
    std::string signature;  // the commands of its reduced "main", for grouping new ones
    std::string file;
};

// The distinct command words of the script's "main", sorted: findings with the same ones are
// probably one fault.
std::string signatureOf(const std::string& script, const std::string& kind) {
    std::set<std::string> words;
    const size_t main = script.find("FUNCTION(\"main\")");
    size_t at = main == std::string::npos ? 0 : main;
    while (at < script.size()) {
        const size_t end = script.find('\n', at);
        std::string line =
            script.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? script.size() : end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, 2, "//") == 0)
            continue;
        const size_t bracket = line.find('(', first);
        if (bracket != std::string::npos)
            words.insert(line.substr(first, bracket - first));
    }
    for (const char* routine :
         {"COLORDEPTH", "ZBUFFERDEPTH", "WINDOW", "DUMPIMAGE", "PRESENT", "CLOSE", "FUNCTION",
          "CREATERENDERTARGET", "CLEAR", "CLEARCOLOR", "CLEARDEPTH"})
        words.erase(routine);
    std::string signature = kind + ":";
    for (const std::string& word : words) signature += " " + word;
    return signature;
}

std::string commented(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out += "// " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

// One run of the test: scripts judged in batches, each disagreement examined as it comes.
class DifferentialRun {
public:
    explicit DifferentialRun(const Options& options) : options_(options) {
        std::vector<std::string> problems;
        known_ = readKnownOpen(e2e::readFile(options.known), &problems);
        for (const std::string& problem : problems)
            fprintf(stderr, "renderer_differential: %s: %s\n", options.known.c_str(),
                    problem.c_str());
        off_ = switchesOff(options.features);
        settings_.workFolder = (fs::path(options.out) / "work").string();
        settings_.rules = options.features.rules;
    }

    int run() {
        fs::create_directories(options_.out);
        printf(
            "renderer differential: seed %llu, scripts from %d, %d frames each; switches off: %s\n",
            (unsigned long long)options_.seed, options_.first, options_.size.frames,
            off_.empty() ? "none" : off_.c_str());
        fflush(stdout);
        for (int next = options_.first; more(next);) {
            int batch = options_.jobs;
            if (options_.scripts >= 0)
                batch = std::min(batch, options_.first + options_.scripts - next);
            std::vector<Plan> plans;
            for (int k = 0; k < batch; ++k)
                plans.push_back(
                    generatePlan(options_.seed, next + k, options_.features, options_.size));
            next += batch;
            const std::vector<PairOutcome> outcomes = runPairs(plans, settings_);
            for (size_t k = 0; k < plans.size(); ++k) judge(plans[k], outcomes[k]);
        }
        std::error_code ignored;
        fs::remove_all(settings_.workFolder, ignored);
        return summary();
    }

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - begin_).count(); }

    bool more(int next) const {
        if (options_.scripts >= 0 && next >= options_.first + options_.scripts)
            return false;
        return options_.seconds < 0 || elapsed() < options_.seconds;
    }

    void judge(const Plan& plan, const PairOutcome& outcome) {
        ++scripts_;
        frames_ += int(plan.frames.size());
        if (!outcome.problem.empty()) {
            ++problems_;
            printf("script %d: the generator made a plan the model does not take: %s\n",
                   plan.script, outcome.problem.c_str());
            return;
        }
        if (outcome.disagreements.empty())
            return;
        std::set<int> frames;
        for (const FrameVerdict& verdict : outcome.disagreements) frames.insert(verdict.frame);
        disagreeingFrames_ += int(frames.size());
        // The first disagreeing frame is reduced; the later ones often follow from it.
        const FrameVerdict& first = outcome.disagreements.front();
        printf("script %d, frame %d: %s: %s\n%s", plan.script, first.frame, first.kind.c_str(),
               first.description.c_str(), logDifferences(outcome).c_str());
        fflush(stdout);
        examine(plan, outcome, first);
    }

    // Reduces the disagreement, matches it against the known open ones and writes its report.
    void examine(const Plan& plan, const PairOutcome& outcome, const FrameVerdict& first) {
        Finding finding;
        finding.script = plan.script;
        finding.verdict = first;
        Reduction reduction;
        reduction.plan = plan;
        PairOutcome reducedOutcome = outcome;
        if (options_.reduce) {
            reduction = reducePlan(
                plan, first.frame, settings_.rules,
                [&](const Plan& candidate) {
                    const PairOutcome tried = runPairs({candidate}, settings_).front();
                    const FrameVerdict* verdict = tried.inFrame(first.frame);
                    if (verdict == nullptr || verdict->kind != first.kind)
                        return false;
                    reducedOutcome = tried;
                    return true;
                },
                options_.reduceRuns);
            if (const FrameVerdict* verdict = reducedOutcome.inFrame(first.frame))
                finding.verdict = *verdict;
        }
        const std::string text = scriptText(reduction.plan);
        // Only a reduced script says which fault it shows; a whole one matches too much.
        const KnownOpen* match =
            options_.reduce ? classify(known_, finding.verdict.kind, text) : nullptr;
        finding.known = match ? match->name : "";
        finding.signature = signatureOf(text, finding.verdict.kind);
        write(finding, plan, reduction, reducedOutcome, match);
        printf("  reduced to %zu actions in %d runs: %s (%s)\n  %s: %s\n",
               actionCount(reduction.plan), reduction.runs, finding.file.c_str(),
               match ? ("known open: " + match->name).c_str() : "new", finding.verdict.kind.c_str(),
               finding.verdict.description.c_str());
        fflush(stdout);
        findings_.push_back(finding);
    }

    // The reduced script with what was found as a comment above it, the script as generated,
    // and the two dumps of the reduced frame, to look at.
    void write(Finding& finding, const Plan& plan, const Reduction& reduction,
               const PairOutcome& outcome, const KnownOpen* match) {
        const Frame& frame = reduction.plan.frames.back();
        const std::string base = "seed-" + std::to_string(options_.seed) + "-script-" +
                                 std::to_string(plan.script) + "-frame-" +
                                 std::to_string(frame.index);
        finding.file = (fs::path(options_.out) / (base + ".vnt")).string();
        const std::string header =
            "disagreement of script " + std::to_string(plan.script) + " of seed " +
            std::to_string(options_.seed) + ", frame " + std::to_string(frame.index) + " (" +
            dumpName(frame) + ")\n" + finding.verdict.kind + ": " + finding.verdict.description +
            "\n" + logDifferences(outcome) +
            (options_.reduce ? "reduced in " + std::to_string(reduction.runs) + " runs" +
                                   (reduction.complete ? "" : " (the budget ran out)") + "\n"
                             : "not reduced\n") +
            (match ? "known open: " + match->name + ": " + match->reason : std::string("new")) +
            "\nswitches off: " + (off_.empty() ? "none" : off_);
        std::ofstream(finding.file, std::ios::binary)
            << commented(header) << scriptText(reduction.plan);
        std::ofstream((fs::path(options_.out) / (base + "-original.vnt")).string(),
                      std::ios::binary)
            << scriptText(plan);
        for (int r = 0; r < 2; ++r) {
            const fs::path dump = fs::path(outcome.folder[r]) / dumpName(frame);
            std::error_code ignored;
            if (fs::exists(dump))
                fs::copy_file(dump,
                              fs::path(options_.out) / (base + (r == 0 ? "-gl.tga" : "-dx9.tga")),
                              fs::copy_options::overwrite_existing, ignored);
        }
    }

    // The findings grouped (by the known open entry, or by the commands of the reduced script)
    // and the summary line; the exit status.
    int summary() const {
        std::map<std::string, std::vector<const Finding*>> groups;
        int newOnes = 0;
        for (const Finding& finding : findings_) {
            groups[finding.known.empty() ? "new " + finding.signature : "known " + finding.known]
                .push_back(&finding);
            newOnes += finding.known.empty();
        }
        for (const auto& group : groups)
            printf("  %zu x %s (e.g. %s)\n", group.second.size(), group.first.c_str(),
                   group.second.front()->file.c_str());
        const std::string unjudged =
            problems_ ? ", " + std::to_string(problems_) + " plans not judged" : "";
        printf(
            "renderer differential: %d scripts, %d frames, %d disagreeing frames in %zu scripts "
            "(%zu "
            "known open, %d new)%s in %.0f s; seed %llu\n",
            scripts_, frames_, disagreeingFrames_, findings_.size(),
            findings_.size() - size_t(newOnes), newOnes, unjudged.c_str(), elapsed(),
            (unsigned long long)options_.seed);
        return newOnes > 0 || problems_ > 0 ? 1 : 0;
    }

    const Options& options_;
    std::vector<KnownOpen> known_;
    std::string off_;
    PairSettings settings_;
    const Clock::time_point begin_ = Clock::now();
    int scripts_ = 0, frames_ = 0, disagreeingFrames_ = 0, problems_ = 0;
    std::vector<Finding> findings_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    return DifferentialRun(options).run();
}
