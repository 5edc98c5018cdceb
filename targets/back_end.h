// The base of both renderers: the buffer depths and buffer count that WINDOW and FULLSCREEN ask
// for (set by the script beforehand), the window size and the counts of the frame being drawn.
#pragma once

#include "targets/command_target.h"

class CBackEnd : public CCommandTarget {
public:
    ~CBackEnd() override = default;

    void ColorDepth(CStatement* statement) override;
    void Buffers(CStatement* statement) override;
    void ZBufferDepth(CStatement* statement) override;
    void StencilDepth(CStatement* statement) override;
    int GetWidth() override { return windowWidth; }
    int GetHeight() override { return windowHeight; }
    FrameStats* GetFrameStats() override { return &frameStats; }

    int colorDepth = 16;
    int zBufferDepth = 16;
    int stencilDepth = 0;  // 0 asks for no stencil buffer
    int windowWidth = 640;
    int windowHeight = 480;
    int bufferCount = 1;
    FrameStats frameStats;
};
