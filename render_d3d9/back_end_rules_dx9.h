// The decisions of the Direct3D 9 back end that need no device: what the command-line options
// select, how the present parameters follow from the requested depths, the packing of CLEARCOLOR,
// the shader versions and the adapter's description handed to the script and the reading of a
// captured frame. They use the numeric values of the Direct3D 9 enumerations, so they build and
// are tested natively; back_end_dx9.cpp feeds them into the real structures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Picture;

// Values of the Direct3D 9 enumerations used here (d3d9types.h).
enum : uint32_t {
    kDeviceTypeHal = 1,
    kDeviceTypeRef = 2,
    kDeviceTypeSoftware = 3,

    kSoftwareVertexProcessing = 0x20,
    kHardwareVertexProcessing = 0x40,
    kMixedVertexProcessing = 0x80,

    kPresentIntervalDefault = 0,
    kPresentIntervalImmediate = 0x80000000u,

    kFormatUnknown = 0,
    kFormatA8R8G8B8 = 21,
    kFormatX8R8G8B8 = 22,
    kFormatR5G6B5 = 23,
    kFormatX1R5G5B5 = 24,
    kFormatA1R5G5B5 = 25,
    kFormatA8B8G8R8 = 32,
    kFormatX8B8G8R8 = 33,
    kFormatD24S8 = 75,
    kFormatD24X8 = 77,
    kFormatD16 = 80,
};

// The device type, vertex processing and presentation interval of -M, -V and -S (each possibly
// null, compared without regard to case).
struct DeviceOptionsDX9 {
    uint32_t deviceType = kDeviceTypeHal;
    uint32_t behaviourFlags = kHardwareVertexProcessing;
    uint32_t presentationInterval = kPresentIntervalDefault;
};
DeviceOptionsDX9 chooseDeviceOptionsDX9(const char* deviceType, const char* vertexProcessing,
                                        const char* sync);

// The members of D3DPRESENT_PARAMETERS that the window and the requested depths decide; every
// other member is 0 apart from the swap effect (discard) and the presentation interval.
struct PresentChoiceDX9 {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = kFormatUnknown;
    uint32_t backBufferCount = 0;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = kFormatUnknown;
};
// A window takes the client area's size and the desktop's format; a full screen has the window's
// size and a 16- or 32-bit back buffer by the colour depth. A stencil asked for gets D24S8;
// otherwise depth 0 asks for no depth buffer, 16 for D16 and any other depth for D24X8.
PresentChoiceDX9 choosePresentParametersDX9(bool windowed, int width, int height, int colorDepth,
                                            int zBufferDepth, int stencilDepth);
// The depth-stencil format of the requested depths, for the window and for render targets alike:
// D24S8 whenever a stencil is asked for (the only format with stencil bits), else D16 for 16
// bits, D24X8 for any other depth, 0 (none) for 0.
uint32_t depthStencilFormatDX9(int zBufferDepth, int stencilDepth);

// A8R8G8B8 from the four channels, each clamped to 0..1 (as OpenGL clamps colours), scaled by
// 255 and truncated: CLEARCOLOR's colour, and the text colour of COLOR3F, COLOR4F and
// MATERIALDIFFUSE.
uint32_t packClearColorDX9(double red, double green, double blue, double alpha);

// The caps' shader version words as the script sees them: 30, 20, 11, 10 or 0 for vertex
// shaders; 30, 20, 14, 13, 12, 11, 10 or 0 for pixel shaders.
int vertexShaderVersionDX9(uint32_t capsVersion);
int pixelShaderVersionDX9(uint32_t capsVersion);

// What `vntRENDERER` holds: the adapter's description (a field that need not end in a NUL), or
// "unknown" when the adapter could not be asked.
std::string rendererDescriptionDX9(bool queried, const char* description, size_t fieldSize);

// Copies a locked frame (rows top first, pitch bytes apart, in the given format) into a picture
// of the frame's size as B, G, R, A with the bottom row first. The 8-bit formats carry over as
// they are, 16-bit ones are widened; an alpha-less format gets alpha 255. False, with the
// picture untouched, for a format it cannot read.
bool copyFrameToPictureDX9(uint32_t format, const unsigned char* bits, int pitch, Picture& picture);
