// The programs of the OpenGL renderer and the back end's program commands.
#include "render_gl/programs_ogl.h"

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"

void CBackEndOGL::generateNeutralPrograms() {
    if (glExtensions.has_GL_NV_vertex_program)
        gl.glGenProgramsNV(1, &nvVertexProgram);
    if (glExtensions.has_GL_ARB_vertex_program)
        gl.glGenProgramsARB(1, &arbVertexProgram);
    if (glExtensions.has_GL_NV_fragment_program)
        gl.glGenProgramsARB(1, &nvFragmentProgram);
    if (glExtensions.has_GL_ARB_fragment_program)
        gl.glGenProgramsARB(1, &arbFragmentProgram);
}
