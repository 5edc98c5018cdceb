// An ARB program loaded into the current OpenGL context with glProgramStringARB, as the tests
// that check generated programs against Mesa do.
#pragma once

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "glbinding/gl_function_table.h"

// "" when the program loads, else Mesa's message and where it stopped.
inline std::string loadArbProgram(GLenum kind, const std::string& text) {
    GLuint program = 0;
    gl.glGenProgramsARB(1, &program);
    gl.glBindProgramARB(kind, program);
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glProgramStringARB(kind, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    GLenum error = gl.glGetError();
    GLint position = -1;
    gl.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    std::string message;
    if (error != GL_NO_ERROR || position != -1) {
        const char* why =
            reinterpret_cast<const char*>(gl.glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        message = "error " + std::to_string(error) + " at " + std::to_string(position) + ": " +
                  (why ? why : "") + "\n" + text;
    }
    gl.glDeleteProgramsARB(1, &program);
    return message;
}
