// The loader against a system double: which library is loaded, which names are looked up, what
// a missing symbol writes, and when unloading is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/glbinding/gl_test_fixture.h"

namespace {

// The library double: a handle above 4 GiB, so the printed handle shows its low 32 bits.
void* const kFakeLibrary = reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789ABCull));

// Both controls and records what the loader asks of the system: which names load, what the search
// finds and which symbols are missing, plus every name it loaded, searched or looked up.
struct FakeSystem {
    std::set<std::string> loadable;  // names (or paths) that load
    std::string searchResult;        // what the search finds, "" for nothing
    std::set<std::string> missing;   // symbols the library lacks
    std::vector<std::string> loaded, searched, lookedUp;
    int environmentSets = 0;
    int frees = 0;
};
// Lets the free-standing doubles reach the running test's fake_; SetUp sets it and TearDown clears
// it.
FakeSystem* g_fake = nullptr;

extern "C" void fakeLibraryFunction() {}
extern "C" void fakeGdiFunction() {}

// Every attempt is recorded, including failures, and only names in loadable give the library
// handle.
void* fakeLoadLibrary(const char* name) {
    g_fake->loaded.push_back(name);
    return g_fake->loadable.count(name) ? kFakeLibrary : nullptr;
}
// Fails when there is nothing to find or when the result and its terminator would not fit in size
// bytes; otherwise the path is copied out.
bool fakeSearchPath(const char* name, char* path, size_t size) {
    g_fake->searched.push_back(name);
    if (g_fake->searchResult.empty() || g_fake->searchResult.size() >= size)
        return false;
    std::strcpy(path, g_fake->searchResult.c_str());
    return true;
}
// Every lookup must use the library handle; names in missing answer null, every other name
// fakeLibraryFunction.
GlGenericFunction fakeGetProcAddress(void* library, const char* name) {
    EXPECT_EQ(library, kFakeLibrary);
    g_fake->lookedUp.push_back(name);
    return g_fake->missing.count(name) ? nullptr : &fakeLibraryFunction;
}
void fakeFreeLibrary(void* library) {
    EXPECT_EQ(library, kFakeLibrary);
    ++g_fake->frees;
}
// The loader may set only FX_GLIDE_NO_SPLASH to "1"; anything else fails the test, and the count
// shows how many loads set it.
void fakeSetEnvironment(const char* name, const char* value) {
    EXPECT_STREQ(name, "FX_GLIDE_NO_SPLASH");
    EXPECT_STREQ(value, "1");
    ++g_fake->environmentSets;
}
// GDI functions come from their own source, so a GDI slot can be told from a library slot by its
// address.
GlGenericFunction fakeGdi(const char*) {
    return &fakeGdiFunction;
}

class GlLoaderTest : public GlBindingTest {
protected:
    void SetUp() override {
        GlBindingTest::SetUp();
        g_fake = &fake_;
        GlSystemCalls& calls = glSystem();
        calls.loadLibrary = fakeLoadLibrary;
        calls.searchPath = fakeSearchPath;
        calls.getProcAddress = fakeGetProcAddress;
        calls.freeLibrary = fakeFreeLibrary;
        calls.setEnvironment = fakeSetEnvironment;
        calls.gdiFunction = fakeGdi;
        fake_.loadable = {"opengl32.dll"};
    }
    void TearDown() override {
        g_fake = nullptr;
        GlBindingTest::TearDown();
    }

    // A copy of every slot, compared before and after to prove that a call bound nothing.
    std::vector<GlGenericFunction> snapshot() const {
        std::vector<GlGenericFunction> slots;
        for (int i = 0; i < kGlSlotCount; ++i) slots.push_back(glSlot(i));
        return slots;
    }

    FakeSystem fake_;
};

// A load looks up the 11 WGL and 336 core names in the library, takes the 5 GDI slots from
// gdiFunction, and leaves the extensions-string and extension slots as the stub.
TEST_F(GlLoaderTest, LoadBindsTheLibraryAndGdiSlotsAndLeavesTheExtensionSlots) {
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    EXPECT_EQ(hGLDLL, kFakeLibrary);
    EXPECT_EQ(fake_.loaded, std::vector<std::string>{"opengl32.dll"});
    EXPECT_EQ(fake_.environmentSets, 1);
    EXPECT_EQ(fake_.lookedUp.size(), 11u + 336u);
    for (int i = 0; i < kGlSlotCount; ++i) {
        GlSlotGroup group = kGlSlots[i].group;
        GlGenericFunction expected = asGenericFunction(&dglDeadFunction);
        if (group == GlSlotGroup::Wgl || group == GlSlotGroup::Core)
            expected = &fakeLibraryFunction;
        if (group == GlSlotGroup::Gdi)
            expected = &fakeGdiFunction;
        EXPECT_EQ(glSlot(i), expected) << kGlSlots[i].name;
    }
}

// Once a library is loaded, any further load answers 1 and changes nothing, even under another
// name: the glClear slot set by hand survives, and nothing is loaded or looked up.
TEST_F(GlLoaderTest, ASecondLoadAnswersOneWithoutRebinding) {
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    int index = findGlSlot("glClear");
    setGlSlot(index, &fakeGdiFunction);
    std::vector<GlGenericFunction> before = snapshot();
    fake_.lookedUp.clear();

    EXPECT_EQ(dglLoad("opengl32.dll"), 1);
    EXPECT_EQ(dglLoad("other.dll"), 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake_.lookedUp.empty());
    EXPECT_EQ(fake_.environmentSets, 1);
    EXPECT_EQ(fake_.loaded.size(), 1u);
}

// The path is lower-cased and recognised as 3dfxvgl.dll, which adds 5 names to the lookups and
// makes SwapBuffers come from the library instead of GDI.
TEST_F(GlLoaderTest, TheThreeDfxDriverIsKnownByItsLowerCasedNameAndBringsItsOwnSwapFunctions) {
    const char* name = "C:\\Drivers\\3DFXVGL.DLL";
    fake_.loadable = {name};
    ASSERT_EQ(dglLoad(name), 0);
    // The library is loaded by the name as given, not by the lower-cased copy.
    EXPECT_EQ(fake_.loaded, std::vector<std::string>{name});
    for (const char* own : {"wglSwapBuffers", "wglGetPixelFormat", "wglSetPixelFormat",
                            "wglDescribePixelFormat", "wglChoosePixelFormat"}) {
        EXPECT_NE(std::find(fake_.lookedUp.begin(), fake_.lookedUp.end(), own),
                  fake_.lookedUp.end())
            << own;
    }
    EXPECT_EQ(fake_.lookedUp.size(), 11u + 5u + 336u);
    EXPECT_EQ(asGenericFunction(gl.SwapBuffers), &fakeLibraryFunction);
}

// The name as given fails first; the search then finds a path, and the loader loads that path.
TEST_F(GlLoaderTest, ANameThatLoadsOnlyThroughTheSearchLoadsByTheFoundPath) {
    fake_.loadable = {"C:\\found\\mesa.dll"};
    fake_.searchResult = "C:\\found\\mesa.dll";
    ASSERT_EQ(dglLoad("mesa.dll"), 0);
    EXPECT_EQ(fake_.loaded, (std::vector<std::string>{"mesa.dll", "C:\\found\\mesa.dll"}));
    EXPECT_EQ(fake_.searched, std::vector<std::string>{"mesa.dll"});
}

// Both the direct load and the load through the search fail, so the result is 2 both times and
// nothing is looked up; an unload with nothing loaded answers 1.
TEST_F(GlLoaderTest, ALibraryThatCannotBeLoadedLeavesEveryStub) {
    std::vector<GlGenericFunction> before = snapshot();
    EXPECT_EQ(dglLoad("missing.dll"), 2);
    fake_.searchResult = "C:\\found\\missing.dll";
    EXPECT_EQ(dglLoad("missing.dll"), 2);
    EXPECT_EQ(hGLDLL, nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake_.lookedUp.empty());
    EXPECT_EQ(dglUnload(), 1);
}

// Missing names are reported in table order, WGL before core, each with address 00000000 and the
// handle's low 32 bits as eight hexadecimal digits (0x123456789ABC prints as 56789ABC), and the
// load still answers 0.
TEST_F(GlLoaderTest, EachMissingSymbolWritesOneLineAndLoadingGoesOn) {
    fake_.missing = {"glAccum", "wglShareLists", "glViewport"};
    testing::internal::CaptureStderr();
    int result = dglLoad("opengl32.dll");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors,
              "DGL: cannot find symbol wglShareLists, address 00000000, hGLDLL: 56789ABC\n"
              "DGL: cannot find symbol glAccum, address 00000000, hGLDLL: 56789ABC\n"
              "DGL: cannot find symbol glViewport, address 00000000, hGLDLL: 56789ABC\n");
    EXPECT_TRUE(slotIsDead("glAccum"));
    EXPECT_TRUE(slotIsDead("wglShareLists"));
    EXPECT_EQ(slot("glAlphaFunc"), &fakeLibraryFunction);
}

// A non-zero dglContextCount makes unload answer 2 and keep the library and every slot. At zero it
// frees the library once and resets every slot, including the extension slot set by hand; a second
// unload answers 1.
TEST_F(GlLoaderTest, UnloadIsRefusedWhileAContextLivesAndThenResetsEverySlot) {
    ASSERT_EQ(dglLoad("opengl32.dll"), 0);
    setGlSlot(findGlSlot("glActiveTextureARB"), &fakeLibraryFunction);
    std::vector<GlGenericFunction> loaded = snapshot();

    dglContextCount = 1;
    EXPECT_EQ(dglUnload(), 2);
    EXPECT_EQ(hGLDLL, kFakeLibrary);
    EXPECT_EQ(snapshot(), loaded);
    EXPECT_EQ(fake_.frees, 0);

    dglContextCount = 0;
    EXPECT_EQ(dglUnload(), 0);
    EXPECT_EQ(hGLDLL, nullptr);
    EXPECT_EQ(fake_.frees, 1);
    for (int i = 0; i < kGlSlotCount; ++i) EXPECT_TRUE(isDead(glSlot(i))) << kGlSlots[i].name;
    EXPECT_EQ(dglUnload(), 1);

    // A library loads again after an unload.
    EXPECT_EQ(dglLoad("opengl32.dll"), 0);
    EXPECT_EQ(dglUnload(), 0);
}

// The name is 611 characters long, so the driver suffix falls outside the 511 that are lower-cased
// and compared. The driver is not recognised and SwapBuffers stays GDI's, yet the whole name is
// what gets loaded.
TEST_F(GlLoaderTest, AVeryLongNameIsCutForTheDriverTestButLoadedWhole) {
    // The driver's name lies past the 511 characters that the lower-cased copy keeps.
    std::string name = std::string(600, 'a') + "3dfxvgl.dll";
    fake_.loadable = {name};
    ASSERT_EQ(dglLoad(name.c_str()), 0);
    EXPECT_EQ(fake_.loaded, std::vector<std::string>{name});
    EXPECT_EQ(asGenericFunction(gl.SwapBuffers), &fakeGdiFunction);
}

}  // namespace
