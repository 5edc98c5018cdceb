// A fixture for tests of the OpenGL binding: it keeps a copy of the module-wide state (the
// table, the flags, the library handle, the context count and the system calls), puts it back
// after each test, and collects what the binding writes to the debugger output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "glbinding/gl_system.h"

class GlBindingTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every debugger output line since the test began, one string a line (a call may write
    // several).
    static std::vector<std::string>& debugLines();
    static bool isDead(GlGenericFunction function);
    bool slotIsDead(const char* name) const;
    GlGenericFunction slot(const char* name) const;

private:
    GlSystemCalls savedSystem_ = {};
    GlFunctionTable savedTable_ = {};
    GlExtensionFlags savedFlags_ = {};
    void* savedLibrary_ = nullptr;
    int32_t savedContextCount_ = 0;
};
