/*
 * Saves the binding's module-wide state before each test and puts it back after, and sends the
 * binding's debugger output into a list kept one entry per line. SetUp installs the collector in
 * glSystem() only after saving the old calls, so TearDown's restore removes it.
 */
#include "tests/glbinding/gl_test_fixture.h"

#include <cstring>

namespace {

// Cleared in SetUp, filled by collectDebugOutput, read through debugLines().
std::vector<std::string> g_debugLines;

// One entry a line, however many lines a call wrote; a text without a line break is one entry.
void collectDebugOutput(const char* text) {
    // Each entry keeps its '\n': "a\nb" gives "a\n" and "b", "a\n" gives only "a\n", and an empty
    // text gives one empty entry because the do loop runs once.
    const std::string written = text;
    size_t start = 0;
    do {
        const size_t end = written.find('\n', start);
        const size_t next = end == std::string::npos ? written.size() : end + 1;
        g_debugLines.push_back(written.substr(start, next - start));
        start = next;
    } while (start < written.size());
}

}  // namespace

void GlBindingTest::SetUp() {
    savedSystem_ = glSystem();
    savedTable_ = gl;
    savedFlags_ = glExtensions;
    savedLibrary_ = hGLDLL;
    savedContextCount_ = dglContextCount;
    g_debugLines.clear();
    glSystem().debugOutput = collectDebugOutput;
}

void GlBindingTest::TearDown() {
    glSystem() = savedSystem_;
    gl = savedTable_;
    glExtensions = savedFlags_;
    hGLDLL = savedLibrary_;
    dglContextCount = savedContextCount_;
}

std::vector<std::string>& GlBindingTest::debugLines() {
    return g_debugLines;
}

bool GlBindingTest::isDead(GlGenericFunction function) {
    return function == asGenericFunction(&dglDeadFunction);
}

GlGenericFunction GlBindingTest::slot(const char* name) const {
    int index = findGlSlot(name);
    // An unknown name records a test failure and yields nullptr, which isDead reports as not dead.
    EXPECT_GE(index, 0) << "no slot named " << name;
    return index < 0 ? nullptr : glSlot(index);
}

bool GlBindingTest::slotIsDead(const char* name) const {
    return isDead(slot(name));
}
