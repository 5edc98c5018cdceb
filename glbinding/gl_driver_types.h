// Signatures of the driver-specific entry points that no platform header declares. Each is
// fixed by the runner's own calls into it; the entry points that nothing in the runner calls are
// only looked up and keep the generic GlUncalledEntryPoint. tools/gen_gl_function_table.py reads
// the PFN...PROC names declared here.
#pragma once

// The placeholder type for entry points that are looked up but never called, so no argument list
// has to be fixed for them here.
typedef void(APIENTRY* GlUncalledEntryPoint)(void);

// GL_ZEX_fragment_shader
typedef GLuint(APIENTRY* PFNGLGENFRAGMENTSHADERSZEXPROC)(GLuint range);
// Bind and delete each take a single shader id, of the same GLuint type that the generator
// returns.
typedef void(APIENTRY* PFNGLBINDFRAGMENTSHADERZEXPROC)(GLuint id);
typedef void(APIENTRY* PFNGLDELETEFRAGMENTSHADERZEXPROC)(GLuint id);
// Begin and end carry no arguments, so nothing can be passed to them at these calls.
typedef void(APIENTRY* PFNGLBEGINFRAGMENTSHADERZEXPROC)(void);
typedef void(APIENTRY* PFNGLENDFRAGMENTSHADERZEXPROC)(void);
// Both take a destination, then a source index, then a swizzle enum, in that order.
typedef void(APIENTRY* PFNGLPASSTEXCOORDZEXPROC)(GLuint dst, GLuint coord, GLenum swizzle);
typedef void(APIENTRY* PFNGLSAMPLEMAPZEXPROC)(GLuint dst, GLuint interp, GLenum swizzle);
// The 1, 2 and 3 forms share op, dst, dstMask and dstMod, then add one (arg, rep, mod) triple per
// argument. The pointer is cast from an untyped lookup, so a wrong count or order here is not
// caught at the call.
typedef void(APIENTRY* PFNGLCOLORFRAGMENTOP1ZEXPROC)(GLenum op, GLuint dst, GLuint dstMask,
                                                     GLuint dstMod, GLuint arg1, GLuint arg1Rep,
                                                     GLuint arg1Mod);
typedef void(APIENTRY* PFNGLCOLORFRAGMENTOP2ZEXPROC)(GLenum op, GLuint dst, GLuint dstMask,
                                                     GLuint dstMod, GLuint arg1, GLuint arg1Rep,
                                                     GLuint arg1Mod, GLuint arg2, GLuint arg2Rep,
                                                     GLuint arg2Mod);
typedef void(APIENTRY* PFNGLCOLORFRAGMENTOP3ZEXPROC)(GLenum op, GLuint dst, GLuint dstMask,
                                                     GLuint dstMod, GLuint arg1, GLuint arg1Rep,
                                                     GLuint arg1Mod, GLuint arg2, GLuint arg2Rep,
                                                     GLuint arg2Mod, GLuint arg3, GLuint arg3Rep,
                                                     GLuint arg3Mod);
// The alpha forms follow the colour forms without dstMask: op, dst, dstMod, then one triple per
// argument.
typedef void(APIENTRY* PFNGLALPHAFRAGMENTOP1ZEXPROC)(GLenum op, GLuint dst, GLuint dstMod,
                                                     GLuint arg1, GLuint arg1Rep, GLuint arg1Mod);
typedef void(APIENTRY* PFNGLALPHAFRAGMENTOP2ZEXPROC)(GLenum op, GLuint dst, GLuint dstMod,
                                                     GLuint arg1, GLuint arg1Rep, GLuint arg1Mod,
                                                     GLuint arg2, GLuint arg2Rep, GLuint arg2Mod);
typedef void(APIENTRY* PFNGLALPHAFRAGMENTOP3ZEXPROC)(GLenum op, GLuint dst, GLuint dstMod,
                                                     GLuint arg1, GLuint arg1Rep, GLuint arg1Mod,
                                                     GLuint arg2, GLuint arg2Rep, GLuint arg2Mod,
                                                     GLuint arg3, GLuint arg3Rep, GLuint arg3Mod);
// The four values of one constant register.
typedef void(APIENTRY* PFNGLSETFRAGMENTSHADERCONSTANTZEXPROC)(GLuint dst, const GLfloat* value);

// GL_ZEX_vertex_array_object
typedef GLuint(APIENTRY* PFNGLNEWOBJECTBUFFERZEXPROC)(GLsizei size, const void* pointer,
                                                      GLenum usage);
// Takes the GLuint that the buffer-making call above returns.
typedef void(APIENTRY* PFNGLDELETEOBJECTBUFFERZEXPROC)(GLuint buffer);
// offset is a GLuint, not a pointer, and the buffer is named by its GLuint.
typedef void(APIENTRY* PFNGLARRAYOBJECTZEXPROC)(GLenum array, GLint size, GLenum type,
                                                GLsizei stride, GLuint buffer, GLuint offset);

// GL_ZEX_element_array
typedef void(APIENTRY* PFNGLELEMENTPOINTERZEXPROC)(GLenum type, const void* pointer);
// Takes no index type or pointer of its own; those are the parameters of
// PFNGLELEMENTPOINTERZEXPROC.
typedef void(APIENTRY* PFNGLDRAWELEMENTARRAYZEXPROC)(GLenum mode, GLsizei count);

// GL_ZEX_draw_buffers
typedef void(APIENTRY* PFNGLDRAWBUFFERSZEXPROC)(GLsizei n, const GLenum* buffers);

// GL_ZEX_uber_buffers: memory objects are named by unsigned integers; a property list holds
// (name, value) pairs.
typedef GLuint(APIENTRY* PFNGLALLOCMEM2DZEXPROC)(GLenum format, GLsizei width, GLsizei height,
                                                 GLsizei pairCount, const GLint* properties);
// Takes the GLuint that PFNGLALLOCMEM2DZEXPROC returns. pairCount there counts pairs, so
// properties holds twice as many GLints: 3 pairs need 6 values.
typedef void(APIENTRY* PFNGLATTACHMEMZEXPROC)(GLenum target, GLuint memory);
