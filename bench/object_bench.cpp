// Benchmark of the resource bases (not a test): recording and freezing a grid mesh through the
// geometry object's commands, its tessellating copy (whose edge search is linear per edge, so
// the time grows with the square of the mesh), and the texture generators. Meant for an
// optimised build without sanitizers.
#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "script/commands.h"
#include "script/records.h"
#include "targets/object.h"
#include "targets/texture.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A statement of `count` parameters of one kind whose values the loop rewrites in place, so
// the figures are those of the builder and not of the evaluator.
CStatement* statementOf(int id, int count, bool floats) {
    CStatement* statement = new CStatement(id);
    CParam** link = &statement->firstParam;
    for (int i = 0; i < count; ++i) {
        *link = floats ? new CParam(0.0) : new CParam(0);
        link = &(*link)->next;
    }
    statement->paramCount = count;
    return statement;
}

void setParams(CStatement* statement, const double* values) {
    int i = 0;
    for (CParam* p = statement->firstParam; p; p = p->next, ++i) p->value.f = values[i];
}

void setParams(CStatement* statement, const int* values) {
    int i = 0;
    for (CParam* p = statement->firstParam; p; p = p->next, ++i) p->value.i = values[i];
}

// An n x n grid of quads, two triangles each, recorded as VERTEX3F and TRIANGLE commands.
void recordGrid(CObject& object, int n) {
    CStatement* vertex = statementOf(CMD_VERTEX3F, 3, true);
    CStatement* triangle = statementOf(CMD_TRIANGLE, 3, false);
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            const double position[3] = {double(x), double(y), 0.0};
            setParams(vertex, position);
            object.Vertex3f(vertex);
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int corner = y * (n + 1) + x;
            const int first[3] = {corner, corner + 1, corner + n + 1};
            const int second[3] = {corner + 1, corner + n + 2, corner + n + 1};
            setParams(triangle, first);
            object.Triangle(triangle);
            setParams(triangle, second);
            object.Triangle(triangle);
        }
    }
    delete vertex;
    delete triangle;
}

}  // namespace

int main() {
    printf("%8s %10s %12s %14s %12s\n", "grid", "triangles", "record+end s", "tessellate s",
           "copy vertices");
    for (int n : {16, 32, 64, 128, 181}) {
        CObject object;
        Clock::time_point start = Clock::now();
        recordGrid(object, n);
        object.EndDefinition();
        const double recorded = secondsSince(start);
        start = Clock::now();
        CObject copy(&object);
        const double tessellated = secondsSince(start);
        printf("%4d x %-3d %10d %12.4f %14.4f %12d\n", n, n, object.indexCount / 3, recorded,
               tessellated, copy.vertexCount);
    }

    struct Generator {
        const char* name;
        int id;
        int count;
        double values[9];
        void (CTexture::*operation)(CStatement*);
    };
    const Generator generators[] = {
        {"TEXNOISE3D 64^3",
         CMD_TEXNOISE3D,
         9,
         {64, 0, 8, 64, 0, 8, 64, 0, 8},
         &CTexture::TexNoise3D},
        {"TEXCHESS 1024", CMD_TEXCHESS, 2, {1024, 8}, &CTexture::TexChess},
        {"TEXATAN 1024", CMD_TEXATAN, 1, {1024}, &CTexture::TexAtan},
    };
    for (const Generator& g : generators) {
        CStatement* statement = statementOf(g.id, g.count, true);
        setParams(statement, g.values);
        CTexture texture;
        const Clock::time_point start = Clock::now();
        (texture.*g.operation)(statement);
        printf("%-16s %8.4f s\n", g.name, secondsSince(start));
        delete statement;
    }
    return 0;
}
