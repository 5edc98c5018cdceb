// The end-to-end corpus: every script of tests/e2e/corpus on both renderers, each run in a fresh
// folder holding a copy of the corpus, bounded by a timeout, and checked against the script's
// NAME.expect (exit code, log lines, probes of the TGA files it dumped). A script that
// known_differences.txt lists for a renderer has only its exit code checked there and reports
// as skipped with the list's reason. Each run keeps its dumps in the build tree, and a third
// case compares the two runs' dumps pixel by pixel under picture_differences.txt, with no run
// of its own. Tests are named Corpus.NAME_GL, Corpus.NAME_DX9 and Corpus.NAME_agree; CTest runs
// each as its own entry, the third after the other two (tests/e2e/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/corpus_agreement.h"
#include "tests/e2e/corpus_expectations.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

std::string corpusFolder() {
    return e2e::sourcePath("tests/e2e/corpus");
}

// Where the run of a script on a renderer keeps its dumps until the next run of it.
std::string keptDumps(const std::string& name, corpus::Renderer renderer) {
    return std::string(VANTOR_CORPUS_DUMPS_DIR) + "/" + name + "/" + corpus::rendererTag(renderer);
}

// The last lines of a text, for a failure message that stays readable.
std::string tail(const std::string& text, size_t maxBytes = 2000) {
    return text.size() <= maxBytes ? text : "..." + text.substr(text.size() - maxBytes);
}

class CorpusCase : public ::testing::Test {
public:
    CorpusCase(std::string name, corpus::Renderer renderer)
        : name_(std::move(name)), renderer_(renderer) {}

    void TestBody() override {
        const std::string expectPath = corpusFolder() + "/" + name_ + ".expect";
        ASSERT_TRUE(fs::exists(expectPath)) << "no " << name_ << ".expect beside the script";
        const corpus::CaseExpectations expectations =
            corpus::readExpectations(e2e::readFile(expectPath), renderer_);
        const std::string known = corpus::knownDifference(
            e2e::readFile(corpusFolder() + "/known_differences.txt"), name_, renderer_);

        Outcome outcome = runOnce(expectations);
        // Under a heavy load a run is now and then killed (SIGKILL, exit code 137) long before
        // its timeout, after its script has done its work and written its log. That is no hang
        // (the timeout ends those) and no crash (exit code 5): such a run is made once more,
        // and says so.
        if (outcome.exitCode == 137 && outcome.seconds < expectations.timeoutSeconds - 1) {
            printf("%s.vnt on %s: killed from outside after %.1f s, running it again\n",
                   name_.c_str(), corpus::rendererTag(renderer_), outcome.seconds);
            outcome = runOnce(expectations);
        }
        // Now and then, under load, Wine ends at once with code 1 and nothing on standard error,
        // before the program is started: no Windows program of ours ends within 50 ms (a console
        // program alone takes 80) or without its log. Such a run never ran: it is made once more.
        if (outcome.exitCode == 1 && !outcome.hasLog && outcome.seconds < 0.05) {
            printf(
                "%s.vnt on %s: Wine ended after %.3f s before the run started, running it "
                "again\n",
                name_.c_str(), corpus::rendererTag(renderer_), outcome.seconds);
            outcome = runOnce(expectations);
        }
        // A known difference still fails on a crash, a hang or a wrong exit code.
        const std::vector<std::string>& failures =
            known.empty() ? outcome.everyFailure : outcome.exitFailures;
        for (const std::string& failure : failures) ADD_FAILURE() << failure;
        if (!failures.empty()) {
            ADD_FAILURE() << name_ << ".vnt on " << corpus::rendererTag(renderer_) << ", exit code "
                          << outcome.exitCode << " after " << outcome.seconds
                          << " s: " << outcome.context;
            return;
        }
        if (!known.empty())
            GTEST_SKIP() << "known difference on " << corpus::rendererTag(renderer_) << ": "
                         << known
                         << (outcome.everyFailure.empty()
                                 ? " (yet every check passes now: remove the entry from "
                                   "known_differences.txt)"
                                 : "");
    }

private:
    struct Outcome {
        int exitCode = -1;
        double seconds = 0;
        bool hasLog = false;
        std::vector<std::string> everyFailure;  // of every check
        std::vector<std::string> exitFailures;  // of the exit code only
        std::string context;                    // the log and the standard error
    };

    // One run in a fresh folder holding a copy of the corpus, checked there.
    Outcome runOnce(const corpus::CaseExpectations& expectations) const {
        TempFolder folder;
        fs::copy(corpusFolder(), folder.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments;
        if (renderer_ == corpus::Renderer::Direct3D9)
            arguments = {"-R", "DX9"};
        arguments.insert(arguments.end(), expectations.arguments.begin(),
                         expectations.arguments.end());

        // A helper (e.g. one that closes the window from outside) runs beside vantor.
        std::unique_ptr<e2e::BackgroundProgram> helper;
        if (!expectations.helper.empty())
            helper = std::make_unique<e2e::BackgroundProgram>(
                e2e::helperExe(expectations.helper[0]),
                std::vector<std::string>(expectations.helper.begin() + 1,
                                         expectations.helper.end()),
                expectations.timeoutSeconds);
        const auto start = std::chrono::steady_clock::now();
        const e2e::VantorRun run =
            e2e::runVantor(folder, name_ + ".vnt", arguments, expectations.timeoutSeconds);
        Outcome outcome;
        outcome.exitCode = run.exitCode;
        outcome.hasLog = run.hasLog;
        outcome.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        corpus::RunResult result;
        result.exitCode = run.exitCode;
        result.hasLog = run.hasLog;
        result.log = run.log;
        result.folder = folder.path();

        outcome.everyFailure = corpus::checkRun(expectations, result);
        outcome.exitFailures = corpus::checkRun(expectations, result, false);
        corpus::keepDumps(folder.path(), corpusFolder(), keptDumps(name_, renderer_));
        if (helper) {
            const int helperExit = helper->wait();
            if (helperExit != 0)
                outcome.everyFailure.push_back("the helper " + expectations.helper[0] +
                                               " exited with " + std::to_string(helperExit) +
                                               ", wanted 0; its standard error:\n" +
                                               tail(helper->standardError()));
        }
        outcome.context = (run.hasLog ? "vantor.log:\n" + e2e::logLines(tail(run.log))
                                      : std::string("no vantor.log")) +
                          "\nstandard error:\n" + tail(run.standardError);
        return outcome;
    }

    std::string name_;
    corpus::Renderer renderer_;
};

// The pictures the runs of a script on both renderers kept, compared with each other.
class CorpusAgreement : public ::testing::Test {
public:
    explicit CorpusAgreement(std::string name) : name_(std::move(name)) {}

    void TestBody() override {
        const std::string known = e2e::readFile(corpusFolder() + "/known_differences.txt");
        for (corpus::Renderer renderer : {corpus::Renderer::OpenGL, corpus::Renderer::Direct3D9}) {
            const std::string reason = corpus::knownDifference(known, name_, renderer);
            if (!reason.empty())
                GTEST_SKIP() << "known difference on " << corpus::rendererTag(renderer) << ": "
                             << reason << " (its pictures are not compared)";
        }
        for (corpus::Renderer renderer : {corpus::Renderer::OpenGL, corpus::Renderer::Direct3D9})
            ASSERT_TRUE(fs::is_directory(keptDumps(name_, renderer)))
                << "no dumps kept by a run on " << corpus::rendererTag(renderer) << ": run corpus."
                << name_ << "." << corpus::rendererTag(renderer) << " first";
        const corpus::AgreementReport report = corpus::compareKeptDumps(
            corpus::readDifferences(e2e::readFile(corpusFolder() + "/picture_differences.txt")),
            name_, keptDumps(name_, corpus::Renderer::OpenGL),
            keptDumps(name_, corpus::Renderer::Direct3D9));
        printf("%s: %d pictures compared\n", name_.c_str(), report.compared);
        for (const std::string& note : report.notes) printf("%s\n", note.c_str());
        for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
        // Pictures that agree are of no more use; those that do not stay for a look.
        std::error_code ignored;
        if (report.failures.empty())
            fs::remove_all(fs::path(keptDumps(name_, corpus::Renderer::OpenGL)).parent_path(),
                           ignored);
    }

private:
    std::string name_;
};

// One test per script and renderer, and one that compares the two, in name order.
void registerCorpus() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpusFolder()))
        if (entry.path().extension() == ".vnt")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        for (corpus::Renderer renderer : {corpus::Renderer::OpenGL, corpus::Renderer::Direct3D9}) {
            const std::string testName = name + "_" + corpus::rendererTag(renderer);
            ::testing::RegisterTest(
                "Corpus", testName.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                [=]() -> ::testing::Test* { return new CorpusCase(name, renderer); });
        }
    for (const std::string& name : names)
        ::testing::RegisterTest("Corpus", (name + "_agree").c_str(), nullptr, nullptr, __FILE__,
                                __LINE__,
                                [=]() -> ::testing::Test* { return new CorpusAgreement(name); });
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    registerCorpus();
    const int result = RUN_ALL_TESTS();
    // A filter that names no case (a script renamed or removed since CMake ran) must not pass.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr, "no corpus case matches the filter\n");
        return 1;
    }
    return result;
}
