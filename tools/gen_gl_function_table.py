#!/usr/bin/env python3
"""Writes glbinding/gl_function_table.inc: the runner's table of OpenGL and WGL entry points, one
slot a row, in binding order.

The names and signatures come from the toolchain's own headers (GL/gl.h for OpenGL 1.1,
GL/glext.h and GL/wglext.h for the extensions); the driver-specific extensions that no platform
header declares take their signatures from glbinding/gl_driver_types.h, or the generic
GlUncalledEntryPoint when nothing in the runner calls them.

    tools/gen_gl_function_table.py [--headers DIR]    # DIR holds GL/gl.h; default: mingw-w64's
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "glbinding", "gl_function_table.inc")
DRIVER_TYPES = os.path.join(ROOT, "glbinding", "gl_driver_types.h")
DEFAULT_HEADERS = "/usr/share/mingw-w64/include"

WGL_FUNCTIONS = [
    "wglGetProcAddress", "wglCopyContext", "wglCreateContext", "wglCreateLayerContext",
    "wglDeleteContext", "wglGetCurrentContext", "wglGetCurrentDC", "wglMakeCurrent",
    "wglShareLists", "wglUseFontBitmapsA", "wglUseFontBitmapsW",
]
GDI_FUNCTIONS = [
    "SwapBuffers", "GetPixelFormat", "SetPixelFormat", "DescribePixelFormat", "ChoosePixelFormat",
]
CORE_COUNT = 336

# The extension groups in table order. A group is a list of sources, each either
# ("header", extension block) for every entry point that block declares, in its order, or
# ("names", [...]) for entry points named one by one.
VP = "GL_ARB_vertex_program"
FP = "GL_ARB_fragment_program"
GROUPS = [
    ("GL_ARB_multitexture", 34, [("header", "GL_ARB_multitexture")]),
    ("GL_ARB_point_parameters", 2, [("header", "GL_ARB_point_parameters")]),
    ("GL_ARB_vertex_blend", 10, [("header", "GL_ARB_vertex_blend")]),
    # The header declares the 19 entry points that the vertex program extension shares with the
    # fragment program extension only under the latter; the extension's own order interleaves
    # them.
    (VP, 62, [("slice", VP, 0, 39), ("slice", FP, 0, 18), ("slice", VP, 39, 43),
              ("slice", FP, 18, 19)]),
    ("GL_ARB_transpose_matrix", 4, [("header", "GL_ARB_transpose_matrix")]),
    ("GL_ARB_vertex_buffer_object", 11, [("header", "GL_ARB_vertex_buffer_object")]),
    ("GL_EXT_texture3D", 1, [("names", ["glTexImage3DEXT"])]),
    ("GL_EXT_fog_coord", 5, [("header", "GL_EXT_fog_coord")]),
    ("GL_EXT_secondary_color", 17, [("header", "GL_EXT_secondary_color")]),
    ("GL_EXT_compiled_vertex_array", 2, [("header", "GL_EXT_compiled_vertex_array")]),
    ("GL_EXT_draw_range_elements", 1, [("header", "GL_EXT_draw_range_elements")]),
    ("GL_EXT_point_parameters", 2, [("header", "GL_EXT_point_parameters")]),
    ("GL_EXT_vertex_weighting", 3, [("header", "GL_EXT_vertex_weighting")]),
    ("GL_EXT_vertex_shader", 42, [("header", "GL_EXT_vertex_shader")]),
    ("GL_EXT_blend_func_separate", 1, [("header", "GL_EXT_blend_func_separate")]),
    ("GL_ZEX_vertex_array_object", 13, [("names", [
        "glNewObjectBufferZEX", "glFreeObjectBufferZEX", "glIsObjectBufferZEX",
        "glUpdateObjectBufferZEX", "glGetObjectBufferfvZEX", "glGetObjectBufferivZEX",
        "glDeleteObjectBufferZEX", "glArrayObjectZEX", "glGetArrayObjectfvZEX",
        "glGetArrayObjectivZEX", "glVariantArrayObjectZEX", "glGetVariantArrayObjectfvZEX",
        "glGetVariantArrayObjectivZEX"])]),
    ("GL_ZEX_map_object_buffer", 2, [("names", ["glMapObjectBufferZEX",
                                                "glUnmapObjectBufferZEX"])]),
    ("GL_ZEX_fragment_shader", 14, [("names", [
        "glGenFragmentShadersZEX", "glBindFragmentShaderZEX", "glDeleteFragmentShaderZEX",
        "glBeginFragmentShaderZEX", "glEndFragmentShaderZEX", "glPassTexCoordZEX",
        "glSampleMapZEX", "glColorFragmentOp1ZEX", "glColorFragmentOp2ZEX",
        "glColorFragmentOp3ZEX", "glAlphaFragmentOp1ZEX", "glAlphaFragmentOp2ZEX",
        "glAlphaFragmentOp3ZEX", "glSetFragmentShaderConstantZEX"])]),
    ("GL_ZEX_element_array", 3, [("names", ["glElementPointerZEX", "glDrawElementArrayZEX",
                                            "glDrawRangeElementArrayZEX"])]),
    ("GL_ZEX_separate_stencil", 2, [("names", ["glStencilOpSeparateZEX",
                                               "glStencilFuncSeparateZEX"])]),
    ("GL_ZEX_vertex_streams", 37, [("names", [
        "glVertexStream2sZEX", "glVertexStream2iZEX", "glVertexStream2fZEX",
        "glVertexStream2dZEX", "glVertexStream3sZEX", "glVertexStream3iZEX",
        "glVertexStream3fZEX", "glVertexStream3dZEX", "glVertexStream4sZEX",
        "glVertexStream4iZEX", "glVertexStream4fZEX", "glVertexStream4dZEX",
        "glVertexStream2svZEX", "glVertexStream2ivZEX", "glVertexStream2fvZEX",
        "glVertexStream2dvZEX", "glVertexStream3svZEX", "glVertexStream3ivZEX",
        "glVertexStream3fvZEX", "glVertexStream3dvZEX", "glVertexStream4svZEX",
        "glVertexStream4ivZEX", "glVertexStream4fvZEX", "glVertexStream4dvZEX",
        "glNormalStream3bZEX", "glNormalStream3sZEX", "glNormalStream3iZEX",
        "glNormalStream3fZEX", "glNormalStream3dZEX", "glNormalStream3bvZEX",
        "glNormalStream3svZEX", "glNormalStream3ivZEX", "glNormalStream3fvZEX",
        "glNormalStream3dvZEX", "glClientActiveVertexStreamZEX", "glVertexBlendEnviZEX",
        "glVertexBlendEnvfZEX"])]),
    ("GL_ZEX_pn_triangles", 2, [("names", ["glPNTrianglesiZEX", "glPNTrianglesfZEX"])]),
    ("GL_ZEX_draw_buffers", 1, [("names", ["glDrawBuffersZEX"])]),
    ("GL_ZEX_uber_buffers", 40, [("names", [
        "glAllocMem3DZEX", "glAllocMem2DZEX", "glAllocMem1DZEX", "glGetMemInfoLogZEX",
        "glCloneMemZEX", "glDeleteMemZEX", "glIsMemMarkedForDeletionZEX", "glGetMemPropertyZEX",
        "glGetSubMemZEX", "glGetBaseMemZEX", "glGetMemZEX", "glIsMemZEX", "glMemImageZEX",
        "glCopyMemImage2DZEX", "glCopyMemImage1DZEX", "glMemSubImage3DZEX",
        "glMemSubImage2DZEX", "glMemSubImage1DZEX", "glCopyMemSubImage2DZEX",
        "glCopyMemSubImage1DZEX", "glMemCopy3DZEX", "glMemCopy2DZEX", "glMemCopy1DZEX",
        "glgetMemImageZEX", "glgetMemSubImage3DZEX", "glGetMemSubImage2DZEX",
        "glGetMemSubImage1DZEX", "glInvalidateMemZEX", "glAttachMemZEX", "glDetachMemZEX",
        "glNewFrameBufferZEX", "glDeleteFrameBufferZEX", "glBindFrameBufferZEX",
        "glGetFrameBufferZEX", "glIsFrameBufferZEX", "glSwapBuffersZEX", "glVertexArrayMemZEX",
        "glVertexAttribMemZEX", "glDrawMemElementsZEX", "glMultiDrawMemElementsZEX"])]),
    ("GL_NV_vertex_program", 64, [("header", "GL_NV_vertex_program")]),
    ("GL_NV_register_combiners", 13, [("header", "GL_NV_register_combiners")]),
    ("GL_NV_register_combiners2", 2, [("header", "GL_NV_register_combiners2")]),
    ("GL_NV_vertex_array_range", 4, [("names", ["glVertexArrayRangeNV",
                                                "glFlushVertexArrayRangeNV",
                                                "wglAllocateMemoryNV", "wglFreeMemoryNV"])]),
    ("GL_NV_fragment_program", 6, [("header", "GL_NV_fragment_program")]),
    ("GL_NV_fence", 7, [("header", "GL_NV_fence")]),
    ("WGL_3DFX_gamma_control", 2, [("names", ["wglGetDeviceGammaRamp3DFX",
                                              "wglSetDeviceGammaRamp3DFX"])]),
    ("WGL_ARB_pixel_format", 3, [("header", "WGL_ARB_pixel_format")]),
    ("WGL_ARB_pbuffer", 5, [("header", "WGL_ARB_pbuffer")]),
    ("WGL_ARB_multisample", 1, [("header", "GL_ARB_multisample")]),
    ("WGL_ARB_render_texture", 3, [("header", "WGL_ARB_render_texture")]),
    ("WGL_ARB_make_current_read", 2, [("header", "WGL_ARB_make_current_read")]),
]


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def extension_blocks(text, prototype):
    """Entry point names of each '#ifndef EXTENSION' block, in the header's order."""
    blocks = {}
    pattern = re.compile(r"^#ifndef ((?:GL|WGL)_\w+)\n#define \1 1\n(.*?)^#endif /\* \1 \*/",
                         re.M | re.S)
    for match in pattern.finditer(text):
        blocks[match.group(1)] = re.findall(prototype, match.group(2))
    return blocks


def pfn_name(name):
    return "PFN" + name.upper() + "PROC"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--headers", default=DEFAULT_HEADERS)
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()

    gl_h = read(os.path.join(args.headers, "GL", "gl.h"))
    glext_h = read(os.path.join(args.headers, "GL", "glext.h"))
    wglext_h = read(os.path.join(args.headers, "GL", "wglext.h"))
    driver_h = read(DRIVER_TYPES)

    core = sorted(set(re.findall(r"APIENTRY (gl\w+)\s*\(", gl_h)))
    if len(core) != CORE_COUNT:
        sys.exit("gl.h declares %d OpenGL 1.1 functions, not %d" % (len(core), CORE_COUNT))

    blocks = extension_blocks(glext_h, r"APIENTRY (gl\w+) \(")
    blocks.update(extension_blocks(wglext_h, r"WINAPI (wgl\w+) \("))
    declared = set(re.findall(r"\b(PFN\w+PROC)\b", glext_h + wglext_h))
    driver_declared = set(re.findall(r"\b(PFN\w+PROC)\b", driver_h))
    if "WGL_ARB_extensions_string" not in blocks:
        sys.exit("wglext.h lacks WGL_ARB_extensions_string")

    rows = []
    for name in WGL_FUNCTIONS:
        rows.append(("Wgl", "", name, "decltype(&::%s)" % name))
    for name in GDI_FUNCTIONS:
        rows.append(("Gdi", "", name, "decltype(&::%s)" % name))
    rows.append(("ExtensionsString", "", "wglGetExtensionsStringARB",
                 pfn_name("wglGetExtensionsStringARB")))
    for name in core:
        rows.append(("Core", "", name, "decltype(&::%s)" % name))
    for extension, count, sources in GROUPS:
        names = []
        for source in sources:
            if source[0] == "header":
                if source[1] not in blocks:
                    sys.exit("no header block for " + source[1])
                names += blocks[source[1]]
            elif source[0] == "slice":
                names += blocks[source[1]][source[2]:source[3]]
            else:
                names += source[1]
        if len(names) != count:
            sys.exit("%s: %d entry points, not %d" % (extension, len(names), count))
        for name in names:
            pfn = pfn_name(name)
            if pfn in declared or pfn in driver_declared:
                rows.append(("Extension", extension, name, pfn))
            else:
                rows.append(("Extension", extension, name, "GlUncalledEntryPoint"))
    if len(rows) != 776:
        sys.exit("%d slots, not 776" % len(rows))

    group_width = max(len(r[0]) for r in rows) + 1
    extension_width = max(len(r[1]) for r in rows) + 3
    name_width = max(len(r[2]) for r in rows) + 1
    lines = [
        "// Generated by tools/gen_gl_function_table.py from the toolchain's GL/gl.h, GL/glext.h",
        "// and GL/wglext.h (and glbinding/gl_driver_types.h); edit the script, not this file.",
        "// One slot a row, in binding order: GL_SLOT(group, extension, name, function type).",
    ]
    for group, extension, name, type_name in rows:
        lines.append("GL_SLOT(%s %s %s %s)" % ((group + ",").ljust(group_width),
                                              ('"%s",' % extension).ljust(extension_width),
                                              (name + ",").ljust(name_width), type_name))
    with open(args.output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
