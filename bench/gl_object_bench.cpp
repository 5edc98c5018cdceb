// Benchmark of RENDEROBJECT on OpenGL (not a test): the anchor side. This program draws the same
// 100,000-triangle grid with the same GL calls per frame as vantor's OpenGL renderer does for
// RENDEROBJECT of a frozen object (the interleaved ObjectVertex records in one buffer object, the
// indices in another, one glDrawElements, the array switches around it, a clear and a swap), so
// the two frame rates differ only by what the runner adds: the script's statements, the message
// check before each one and the object's bookkeeping.
//
//   gl_object_bench --script FILE   writes the vantor script that draws the grid
//   gl_object_bench [FRAMES]        draws it itself and prints "FPS: <rate>"
//
// bench/gl_object_bench.sh runs both under Wine and prints the two rates and their ratio.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/anchor_window_win32.h"
#include "targets/object.h"

namespace {

// 250 x 200 quads of two triangles each: 100,000 triangles over 251 x 201 vertices, filling the
// window under RASONLY.
constexpr int kColumns = 250;
constexpr int kRows = 200;
constexpr int kWarmUpFrames = 20;
constexpr int kDefaultFrames = 300;

float gridX(int column) {
    return -0.95f + 1.9f * float(column) / float(kColumns);
}
float gridY(int row) {
    return -0.95f + 1.9f * float(row) / float(kRows);
}
uint32_t vertexAt(int column, int row) {
    return uint32_t(row * (kColumns + 1) + column);
}

// The triangles of the quad at (column, row), counter-clockwise.
void quadIndices(int column, int row, uint32_t out[6]) {
    const uint32_t a = vertexAt(column, row), b = vertexAt(column + 1, row);
    const uint32_t c = vertexAt(column + 1, row + 1), d = vertexAt(column, row + 1);
    const uint32_t six[6] = {a, b, c, a, c, d};
    memcpy(out, six, sizeof six);
}

int writeScript(const char* path, int frames) {
    FILE* file = fopen(path, "w");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    fprintf(file, "INT frame;\nOBJECT(\"grid\") {\n    COLOR3F(0.2, 0.6, 1);\n");
    for (int row = 0; row <= kRows; ++row)
        for (int column = 0; column <= kColumns; ++column)
            fprintf(file, "    VERTEX3F(%.6f, %.6f, 0);\n", gridX(column), gridY(row));
    // One TRIANGLELIST a row keeps the statements few; consecutive ones make one group.
    for (int row = 0; row < kRows; ++row) {
        fprintf(file, "    TRIANGLELIST(");
        for (int column = 0; column < kColumns; ++column) {
            uint32_t six[6];
            quadIndices(column, row, six);
            for (int i = 0; i < 6; ++i)
                fprintf(file, "%s%u", column == 0 && i == 0 ? "" : ", ", six[i]);
        }
        fprintf(file, ");\n");
    }
    fprintf(file,
            "}\n"
            "FUNCTION(\"main\") {\n"
            "    WINDOW(640, 480);\n"
            "    RASONLY();\n"
            "    CLEARCOLOR(0, 0, 0, 1);\n"
            "    FOR(frame = 0; frame < %d; frame = frame + 1) {\n"
            "        CLEAR(1, 1, 0); RENDEROBJECT(\"grid\"); PRESENT();\n"
            "    }\n"
            "    STARTCOUNTER(\"grid\");\n"
            "    FOR(frame = 0; frame < %d; frame = frame + 1) {\n"
            "        CLEAR(1, 1, 0); RENDEROBJECT(\"grid\"); PRESENT();\n"
            "    }\n"
            "    STOPCOUNTER(\"grid\");\n"
            "    LOGCOUNTER(\"grid\");\n"
            "    CLOSE();\n"
            "}\n",
            kWarmUpFrames, frames);
    fclose(file);
    return 0;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

template <typename T>
T entryPoint(const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

int drawItself(int frames) {
    HWND window = openAnchorWindow("GlObjectBench", "gl_object_bench", windowProc);
    HDC dc = GetDC(window);
    HGLRC context = makeAnchorGlContext(dc);

    auto genBuffers = entryPoint<PFNGLGENBUFFERSARBPROC>("glGenBuffersARB");
    auto bindBuffer = entryPoint<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    auto bufferData = entryPoint<PFNGLBUFFERDATAARBPROC>("glBufferDataARB");
    auto deleteBuffers = entryPoint<PFNGLDELETEBUFFERSARBPROC>("glDeleteBuffersARB");
    auto clientActiveTexture =
        entryPoint<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    if (!genBuffers || !bindBuffer || !bufferData || !deleteBuffers || !clientActiveTexture) {
        fprintf(stderr, "no GL_ARB_vertex_buffer_object or GL_ARB_multitexture\n");
        return 1;
    }

    // The records as the object freezes them.
    std::vector<ObjectVertex> vertices;
    for (int row = 0; row <= kRows; ++row) {
        for (int column = 0; column <= kColumns; ++column) {
            ObjectVertex v;
            v.position[0] = gridX(column);
            v.position[1] = gridY(row);
            v.color[0] = 0.2f;
            v.color[1] = 0.6f;
            v.color[2] = 1.0f;
            vertices.push_back(v);
        }
    }
    std::vector<uint32_t> indices;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            uint32_t six[6];
            quadIndices(column, row, six);
            indices.insert(indices.end(), six, six + 6);
        }
    }
    GLuint buffers[2] = {};
    genBuffers(2, buffers);
    bindBuffer(GL_ARRAY_BUFFER_ARB, buffers[0]);
    bufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(ObjectVertex)),
               vertices.data(), GL_STATIC_DRAW_ARB);
    bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
    bufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW_ARB);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    const GLsizei stride = GLsizei(sizeof(ObjectVertex));
    const GLsizei indexCount = GLsizei(indices.size());
    auto frame = [&]() {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bindBuffer(GL_ARRAY_BUFFER_ARB, buffers[0]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(28));
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
        glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
        clientActiveTexture(GL_TEXTURE0_ARB);
        bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        clientActiveTexture(GL_TEXTURE0_ARB);
        SwapBuffers(dc);
    };
    const double seconds = timeAnchorFrames(kWarmUpFrames, frames, frame);
    printf("Frames: %d Triangles: %d Time: %f\nFPS: %f\n", frames, frames * int(indexCount / 3),
           seconds, double(frames) / seconds);
    fflush(stdout);

    deleteBuffers(2, buffers);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "--script") == 0)
        return writeScript(argv[2], argc >= 4 ? atoi(argv[3]) : kDefaultFrames);
    const int frames = argc >= 2 ? atoi(argv[1]) : kDefaultFrames;
    return drawItself(frames > 0 ? frames : kDefaultFrames);
}
