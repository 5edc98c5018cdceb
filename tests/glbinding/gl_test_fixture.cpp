#include "tests/glbinding/gl_test_fixture.h"

#include <cstring>

namespace {

std::vector<std::string> g_debugLines;

void collectDebugOutput(const char* text) {
    g_debugLines.push_back(text);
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
    EXPECT_GE(index, 0) << "no slot named " << name;
    return index < 0 ? nullptr : glSlot(index);
}

bool GlBindingTest::slotIsDead(const char* name) const {
    return isDead(slot(name));
}
