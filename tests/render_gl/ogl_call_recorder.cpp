/*
 * Fake GL and wgl entry points share one FakeDriver: most of them append a text line to its call
 * list, and some keep state that the query fakes read back, such as enables, colour mask, bound
 * programs and the pending error. The fixture runs a script through the real parser, interpreter
 * and OpenGL back end on these fakes. installFakes overwrites the function-table slots only after
 * the back end and its font are built, so setup calls stay out of the record. SetUp resets the
 * driver, extension flags and attribute stack before each test. Tests then read the record through
 * callsAfterSync or callsStartingWith, and the log through logText.
 */
#include "tests/render_gl/ogl_call_recorder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/debug_log.h"
#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "glbinding/gl_loader.h"
#include "render_gl/font_ogl.h"
#include "runner/interpreter.h"
#include "script/parser.h"

namespace {

// The single driver every fake reads and writes; fakeDriver hands tests a reference so they can
// set its answers before run.
FakeDriver driver;
// The renderer being run: before its window has a context GL answers no query, as a driver
// without a current context does.
const CBackEndOGL* runningBackEnd = nullptr;

// Formats into a fixed 512-byte buffer, so vsnprintf cuts any longer line to 511 characters rather
// than overrunning.
void record(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    driver.calls.push_back(line);
}

void APIENTRY enable(GLenum cap) {
    // A std::set, so enabling a capability twice equals once and disabling one never enabled
    // changes nothing; both still record a line.
    driver.enabled.insert(cap);
    record("Enable 0x%04X", cap);
}
void APIENTRY disable(GLenum cap) {
    driver.enabled.erase(cap);
    record("Disable 0x%04X", cap);
}
GLboolean APIENTRY isEnabled(GLenum cap) {
    return driver.enabled.count(cap) ? GL_TRUE : GL_FALSE;
}
void APIENTRY frontFace(GLenum mode) {
    record("FrontFace 0x%04X", mode);
}
void APIENTRY cullFace(GLenum mode) {
    record("CullFace 0x%04X", mode);
}
void APIENTRY depthFunc(GLenum function) {
    record("DepthFunc 0x%04X", function);
}
void APIENTRY depthMask(GLboolean flag) {
    record("DepthMask %d", flag);
}
void APIENTRY colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    const GLboolean mask[4] = {r, g, b, a};
    // Kept so that glGetBooleanv(GL_COLOR_WRITEMASK) returns the last mask set.
    memcpy(driver.colourMask, mask, sizeof mask);
    record("ColorMask %d %d %d %d", r, g, b, a);
}
void APIENTRY alphaFunc(GLenum function, GLfloat reference) {
    record("AlphaFunc 0x%04X %g", function, reference);
}
void APIENTRY stencilFunc(GLenum function, GLint reference, GLuint mask) {
    record("StencilFunc 0x%04X %d %u", function, reference, mask);
}
void APIENTRY stencilMask(GLuint mask) {
    record("StencilMask %u", mask);
}
void APIENTRY stencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    record("StencilOp 0x%04X 0x%04X 0x%04X", fail, depthFail, pass);
}
void APIENTRY blendFunc(GLenum source, GLenum destination) {
    record("BlendFunc 0x%04X 0x%04X", source, destination);
}
void APIENTRY texEnvi(GLenum target, GLenum name, GLint value) {
    record("TexEnvi 0x%04X 0x%04X 0x%04X", target, name, value);
}
void APIENTRY activeTexture(GLenum unit) {
    record("ActiveTexture 0x%04X", unit);
}
void APIENTRY lineWidth(GLfloat width) {
    record("LineWidth %g", width);
}
void APIENTRY finish() {
    record("Finish");
}
GLenum APIENTRY getError() {
    // The error left by the last upload, ARB bind or program load is returned once and then
    // cleared, so a second call gives GL_NO_ERROR.
    const GLenum error = driver.pendingError;
    driver.pendingError = GL_NO_ERROR;
    return error;
}
void APIENTRY getIntegerv(GLenum name, GLint* out) {
    // With no running back end, or one whose window has no context yet, *out is left as the caller
    // set it; names other than the three below also leave it untouched.
    if (!runningBackEnd || !runningBackEnd->context)
        return;
    if (name == GL_PROGRAM_ERROR_POSITION_ARB)
        *out = driver.errorPosition;
    else if (name == GL_MAX_TEXTURE_UNITS_ARB)
        *out = driver.maxTextureUnits;
    else if (name == GL_MAX_TEXTURE_IMAGE_UNITS_ARB)
        *out = driver.maxTextureImageUnits;
}
void APIENTRY getFloatv(GLenum name, GLfloat* out) {
    // Copies the sixteen floats the test put in the driver; unlike glGetIntegerv this answers
    // whether or not a context exists.
    if (name == GL_MODELVIEW_MATRIX)
        memcpy(out, driver.modelview, sizeof driver.modelview);
    else if (name == GL_PROJECTION_MATRIX)
        memcpy(out, driver.projection, sizeof driver.projection);
}
const GLubyte* APIENTRY getString(GLenum name) {
    // Only the program error string is answered; every other name gets null.
    if (name == GL_PROGRAM_ERROR_STRING_ARB)
        return reinterpret_cast<const GLubyte*>(driver.errorString);
    return nullptr;
}

void APIENTRY genTextures(GLsizei n, GLuint* names) {
    // Texture names count up from 1 on their own counter, apart from program names; only the first
    // name of the batch is recorded.
    for (GLsizei i = 0; i < n; ++i) names[i] = driver.nextTexture++;
    record("GenTextures %u", names[0]);
}
void APIENTRY bindTexture(GLenum target, GLuint name) {
    record("BindTexture 0x%04X %u", target, name);
}
void APIENTRY deleteTextures(GLsizei, const GLuint* names) {
    record("DeleteTextures %u", names[0]);
}
void APIENTRY texParameteri(GLenum target, GLenum name, GLint value) {
    record("TexParameteri 0x%04X 0x%04X 0x%04X", target, name, value);
}
void APIENTRY texImage1D(GLenum target, GLint level, GLint internal, GLsizei width, GLint,
                         GLenum format, GLenum, const void*) {
    record("TexImage1D 0x%04X %d 0x%04X %d 0x%04X", target, level, internal, width, format);
    // Each upload overwrites any unread error with errorAfterUpload, so an error from before the
    // upload is not seen after it.
    driver.pendingError = driver.errorAfterUpload;
}
void APIENTRY texImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                         GLint, GLenum format, GLenum, const void*) {
    record("TexImage2D 0x%04X %d 0x%04X %dx%d 0x%04X", target, level, internal, width, height,
           format);
    driver.pendingError = driver.errorAfterUpload;
}
void APIENTRY texImage3D(GLenum target, GLint level, GLenum internal, GLsizei width, GLsizei height,
                         GLsizei depth, GLint, GLenum format, GLenum, const void*) {
    record("TexImage3D 0x%04X %d 0x%04X %dx%dx%d 0x%04X", target, level, internal, width, height,
           depth, format);
    driver.pendingError = driver.errorAfterUpload;
}

void APIENTRY genProgramsArb(GLsizei, GLuint* names) {
    // Only names[0] is filled; programs and shaders of every kind take from the one nextName
    // counter, so their names never repeat within a test.
    names[0] = driver.nextName++;
    record("GenProgramsARB %u", names[0]);
}
bool refused(const void* text) {
    // Refusal needs refusedWord set and the program text to contain it, searched as a
    // zero-terminated string.
    return driver.refusedWord && strstr(static_cast<const char*>(text), driver.refusedWord);
}
void APIENTRY bindProgramArb(GLenum target, GLuint name) {
    record("BindProgramARB 0x%04X %u", target, name);
    driver.boundPrograms[target] = name;
    // The bind sets the pending error, and a program load right after replaces it; tests use this
    // to leave an error that comes before the program text.
    driver.pendingError = driver.errorAfterBind;
}
void APIENTRY programStringArb(GLenum target, GLenum format, GLsizei length, const void* text) {
    record("ProgramStringARB 0x%04X 0x%04X %d", target, format, length);
    // A refused text gives GL_INVALID_OPERATION whatever errorAfterProgram holds; otherwise the
    // test's chosen error is pending.
    driver.pendingError = refused(text) ? GL_INVALID_OPERATION : driver.errorAfterProgram;
}
void APIENTRY deleteProgramsArb(GLsizei, const GLuint* names) {
    record("DeleteProgramsARB %u", names[0]);
}
void APIENTRY programLocalParameter(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                    GLfloat w) {
    record("ProgramLocalParameter4fARB 0x%04X %u %g %g %g %g", target, index, x, y, z, w);
}
void APIENTRY genProgramsNv(GLsizei, GLuint* names) {
    names[0] = driver.nextName++;
    record("GenProgramsNV %u", names[0]);
}
void APIENTRY bindProgramNv(GLenum target, GLuint name) {
    record("BindProgramNV 0x%04X %u", target, name);
    // Unlike the ARB bind this leaves pendingError alone; NV and ARB vertex programs both use
    // target 0x8620, so one map entry holds whichever was bound last.
    driver.boundPrograms[target] = name;
}
void APIENTRY loadProgramNv(GLenum target, GLuint name, GLsizei length, const GLubyte* text) {
    record("LoadProgramNV 0x%04X %u %d", target, name, length);
    driver.pendingError = refused(text) ? GL_INVALID_OPERATION : driver.errorAfterProgram;
}
void APIENTRY deleteProgramsNv(GLsizei, const GLuint* names) {
    record("DeleteProgramsNV %u", names[0]);
}
void APIENTRY programParameterNv(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                 GLfloat w) {
    record("ProgramParameter4fNV 0x%04X %u %g %g %g %g", target, index, x, y, z, w);
}
void APIENTRY trackMatrixNv(GLenum target, GLuint address, GLenum matrix, GLenum transform) {
    record("TrackMatrixNV 0x%04X %u 0x%04X 0x%04X", target, address, matrix, transform);
}
void APIENTRY setFragmentShaderConstant(GLuint destination, const GLfloat* values) {
    record("SetFragmentShaderConstantZEX 0x%04X %g %g %g %g", destination, values[0], values[1],
           values[2], values[3]);
}
GLuint APIENTRY genFragmentShaders(GLuint) {
    // The count argument is ignored: one name is taken from nextName and returned.
    const GLuint name = driver.nextName++;
    record("GenFragmentShadersZEX %u", name);
    return name;
}
void APIENTRY bindFragmentShader(GLuint name) {
    record("BindFragmentShaderZEX %u", name);
    // This call has no target argument, so the name is filed under 0x8920, the key the header
    // gives the ZEX shader.
    driver.boundPrograms[0x8920] = name;
}
void APIENTRY beginFragmentShader() {
    record("BeginFragmentShaderZEX");
}
void APIENTRY endFragmentShader() {
    record("EndFragmentShaderZEX");
}
void APIENTRY deleteFragmentShader(GLuint name) {
    record("DeleteFragmentShaderZEX %u", name);
}
GLuint APIENTRY genVertexShaders(GLuint) {
    const GLuint name = driver.nextName++;
    record("GenVertexShadersEXT %u", name);
    return name;
}
void APIENTRY bindVertexShader(GLuint name) {
    record("BindVertexShaderEXT %u", name);
    driver.boundPrograms[GL_VERTEX_SHADER_EXT] = name;
}
void APIENTRY deleteVertexShader(GLuint name) {
    record("DeleteVertexShaderEXT %u", name);
}
// Does nothing and records nothing, so viewport changes stay out of every call list.
void APIENTRY viewport(GLint, GLint, GLsizei, GLsizei) {}
// The attribute stack keeps the enables (the only attributes the renderer pushes that the
// fakes follow); glBegin notes which capabilities are on when something is drawn.
std::vector<std::set<GLenum>> attributeStack;
void APIENTRY pushAttrib(GLbitfield bits) {
    // Saves a copy of the enabled set whatever the bits ask for; the bits are only recorded.
    attributeStack.push_back(driver.enabled);
    record("PushAttrib 0x%X", bits);
}
void APIENTRY popAttrib() {
    // A pop with nothing saved leaves the enables as they are but still records a line.
    if (!attributeStack.empty()) {
        driver.enabled = attributeStack.back();
        attributeStack.pop_back();
    }
    record("PopAttrib");
}
void APIENTRY getBooleanv(GLenum name, GLboolean* out) {
    if (name == GL_COLOR_WRITEMASK)
        memcpy(out, driver.colourMask, sizeof driver.colourMask);
}
void APIENTRY begin(GLenum mode) {
    std::string on;
    // std::set iterates in ascending order, so with GL_BLEND and GL_TEXTURE_2D on,
    // glBegin(GL_QUADS) records "Begin 0x0007 with 0x0BE2 0x0DE1"; with nothing on the line ends
    // in "with".
    for (const GLenum cap : driver.enabled) {
        char text[16];
        snprintf(text, sizeof text, " 0x%04X", cap);
        on += text;
    }
    record("Begin 0x%04X with%s", mode, on.c_str());
}

BOOL WINAPI makeCurrent(HDC dc, HGLRC context) {
    // Handles are recorded as ints so tests can compare them with the numbers they gave a render
    // target, such as "MakeCurrent 11 21"; it always reports success.
    record("MakeCurrent %d %d", int(reinterpret_cast<intptr_t>(dc)),
           int(reinterpret_cast<intptr_t>(context)));
    return 1;
}

void installFakes() {
    // Only the slots assigned here are replaced; every other slot in gl keeps what it held.
    gl.wglMakeCurrent = makeCurrent;
    gl.glEnable = enable;
    gl.glDisable = disable;
    gl.glIsEnabled = isEnabled;
    gl.glFrontFace = frontFace;
    gl.glCullFace = cullFace;
    gl.glDepthFunc = depthFunc;
    gl.glDepthMask = depthMask;
    gl.glColorMask = colorMask;
    gl.glAlphaFunc = alphaFunc;
    gl.glStencilFunc = stencilFunc;
    gl.glStencilMask = stencilMask;
    gl.glStencilOp = stencilOp;
    gl.glBlendFunc = blendFunc;
    gl.glTexEnvi = texEnvi;
    gl.glActiveTextureARB = activeTexture;
    gl.glLineWidth = lineWidth;
    gl.glFinish = finish;
    gl.glGetError = getError;
    gl.glGetIntegerv = getIntegerv;
    gl.glGetFloatv = getFloatv;
    gl.glGetString = getString;
    gl.glGenTextures = genTextures;
    gl.glBindTexture = bindTexture;
    gl.glDeleteTextures = deleteTextures;
    gl.glTexParameteri = texParameteri;
    gl.glTexImage1D = texImage1D;
    gl.glTexImage2D = texImage2D;
    gl.glTexImage3DEXT = texImage3D;
    gl.glGenProgramsARB = genProgramsArb;
    gl.glBindProgramARB = bindProgramArb;
    gl.glProgramStringARB = programStringArb;
    gl.glDeleteProgramsARB = deleteProgramsArb;
    gl.glProgramLocalParameter4fARB = programLocalParameter;
    gl.glGenProgramsNV = genProgramsNv;
    gl.glBindProgramNV = bindProgramNv;
    gl.glLoadProgramNV = loadProgramNv;
    gl.glDeleteProgramsNV = deleteProgramsNv;
    gl.glProgramParameter4fNV = programParameterNv;
    gl.glTrackMatrixNV = trackMatrixNv;
    gl.glSetFragmentShaderConstantZEX = setFragmentShaderConstant;
    gl.glGenFragmentShadersZEX = genFragmentShaders;
    gl.glBindFragmentShaderZEX = bindFragmentShader;
    gl.glBeginFragmentShaderZEX = beginFragmentShader;
    gl.glEndFragmentShaderZEX = endFragmentShader;
    gl.glDeleteFragmentShaderZEX = deleteFragmentShader;
    gl.glGenVertexShadersEXT = genVertexShaders;
    gl.glBindVertexShaderEXT = bindVertexShader;
    gl.glDeleteVertexShaderEXT = deleteVertexShader;
    gl.glViewport = viewport;
    gl.glPushAttrib = pushAttrib;
    gl.glPopAttrib = popAttrib;
    gl.glGetBooleanv = getBooleanv;
    gl.glBegin = begin;
}

}  // namespace

FakeDriver& fakeDriver() {
    return driver;
}

void OglRecorderTest::SetUp() {
    // Closes any log still open before opening recorder.log for this test.
    DebugLog::close();
    DebugLog::open("recorder.log");
    dglResetAll();
    glExtensions = {};
    // A fresh default driver restarts both name counters at 1 and clears every pending error,
    // refusal word and recorded call.
    driver = FakeDriver();
    attributeStack.clear();
}

void OglRecorderTest::TearDown() {
    // Cleared first so that no fake query answers for a back end the interpreter is about to
    // delete.
    runningBackEnd = nullptr;
    // The interpreter, built on the parser, is released before the parser is deleted.
    interpreter.reset();
    delete parser;
    parser = nullptr;
    dglResetAll();
    glExtensions = {};
    DebugLog::close();
}

void OglRecorderTest::useMesaExtensions() {
    glExtensions.has_GL_ARB_multitexture = 1;
    glExtensions.has_GL_ARB_vertex_program = 1;
    glExtensions.has_GL_ARB_fragment_program = 1;
    glExtensions.has_GL_EXT_texture3D = 1;
    glExtensions.has_GL_ARB_texture_cube_map = 1;
    glExtensions.has_GL_EXT_texture_env_combine = 1;
    glExtensions.has_GL_EXT_texture_filter_anisotropic = 1;
    glExtensions.has_GL_S3_s3tc = 1;
    glExtensions.has_GL_EXT_texture_compression_s3tc = 1;
}

void OglRecorderTest::run(const std::string& script) {
    // On a parse failure ASSERT_EQ returns from run at once, so no renderer is made and nothing
    // runs.
    ASSERT_EQ(vnt_parse(&parser, script.c_str()), 0) << script;
    interpreter = std::make_unique<CInterpreter>(parser);
    backEnd = new CBackEndOGL(&system);
    runningBackEnd = backEnd;
    // The window's font is made now, before the fakes, so that its texture stays out of the
    // record of the resources' calls.
    backEnd->font = new CFontOGL();
    // After the constructor, whose load of the library (on Windows) binds the real ones.
    installFakes();
    // When the window system supplies extensions with the context, the flags set so far are
    // cleared, so none are known until WINDOW makes that context.
    if (system.extensionsWithContext)
        glExtensions = {};
    // Runs with the back end and the fakes in place but before any script command, so what it does
    // to the back end is seen by the whole script.
    if (beforeRun)
        beforeRun();
    interpreter->SetBackEnd(backEnd);  // the interpreter deletes it
    interpreter->Run();
}

std::vector<std::string> OglRecorderTest::callsAfterSync() const {
    std::vector<std::string> after;
    for (const std::string& call : driver.calls) {
        // Each "Finish" empties what was gathered, so only calls after the last one remain; with
        // no Finish in the record every call is returned.
        if (call == "Finish")
            after.clear();
        else
            after.push_back(call);
    }
    return after;
}

std::vector<std::string> OglRecorderTest::callsStartingWith(
    std::vector<std::string> prefixes) const {
    std::vector<std::string> found;
    // Calls keep the order of the record, and each is added at most once because the break stops
    // at its first matching prefix; an empty prefix matches every call.
    for (const std::string& call : driver.calls)
        for (const std::string& prefix : prefixes)
            if (call.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(call);
                break;
            }
    return found;
}

std::string OglRecorderTest::logText() const {
    // Every message is flushed as it is written.
    std::string text = folder.read("recorder.log");
    std::string unix;
    // Carriage returns are dropped so that text written with Windows line endings compares equal
    // to expectations ending in "\n".
    for (char c : text)
        if (c != '\r')
            unix += c;
    return unix;
}

void expectCallList(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
    // Equal lists add nothing; otherwise one non-fatal failure shows both lists, one call per
    // indented line.
    if (got == wanted)
        return;
    std::string text = "got:\n";
    for (const std::string& call : got) text += "  " + call + "\n";
    text += "wanted:\n";
    for (const std::string& call : wanted) text += "  " + call + "\n";
    ADD_FAILURE() << text;
}
