// Test doubles of the interpreter's surroundings: a command target that writes the name of every
// operation that reaches it into a shared event list, and a fake of the window-message queue and
// sleep.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "runner/system_calls.h"
#include "targets/command_target.h"

using Events = std::vector<std::string>;

// Each override appends "tag:Name" to a shared list, so several targets can write to one list and
// their interleaving stays visible. The public fields set what the operations that return
// something give back.
class RecordingTarget : public CCommandTarget {
public:
    // events is held by reference and must outlive the target.
    RecordingTarget(const char* tag, Events& events) : tag(tag), events(events) {}

    // For example, tag base and operation Clear give the event base:Clear.
    void record(const std::string& operation) { events.push_back(tag + ":" + operation); }

    // Answers of the operations that return something.
    std::vector<int> keyAnswers;  // taken from the front; 1 once they run out
    // GetWindowHandle returns this value. While it is null, the tests expect KEY to ask once
    // without waiting and a missing capture to go unlogged.
    void* windowHandle = nullptr;
    // CaptureImage calls this when it is set. Left empty, a capture returns null.
    std::function<Picture*()> capture;
    // Called after Present has been recorded, when set.
    std::function<void()> onPresent;
    FrameStats frameStats;
    // GetFrameStats returns the address of frameStats only while this is true, and null otherwise.
    bool hasFrameStats = false;
    // Returned by GetWidth and GetHeight. The arcball tests set them to 640 and 480.
    int width = 0;
    int height = 0;
    // The name from the latest BeginRenderToObject, kept after the call returns.
    std::string lastRenderToObjectName;

// Defines the override of one statement operation so that it records only its own name. The
// statement itself is not looked at.
#define RECORDED(name)                          \
    void name(CStatement* statement) override { \
        record(#name);                          \
    }
    RECORDED(Bind)
    RECORDED(Unbind)
    RECORDED(ColorDepth)
    RECORDED(Buffers)
    RECORDED(ZBufferDepth)
    RECORDED(StencilDepth)
    RECORDED(Caption)
    RECORDED(Format)
    RECORDED(TexSize)
    RECORDED(TexAtan)
    RECORDED(TexFile)
    RECORDED(SetPixel1D)
    RECORDED(SetPixel2D)
    RECORDED(SetPixel3D)
    RECORDED(TexUpload)
    RECORDED(MinFilter)
    RECORDED(MagFilter)
    RECORDED(Anisotropy)
    RECORDED(AddressMode)
    RECORDED(TexBindToRenderTarget)
    RECORDED(TexNoise3D)
    RECORDED(TexChess)
    RECORDED(PixelProgramFromFile)
    RECORDED(PixelProgramText)
    RECORDED(VertexProgramFromFile)
    RECORDED(VertexProgramText)
    RECORDED(Blit)
    RECORDED(Swap)
    RECORDED(Sync)
    RECORDED(CreateResources)
    RECORDED(Clear)
    RECORDED(ClearColor)
    RECORDED(ClearDepth)
    RECORDED(ClearStencil)
    RECORDED(Identity)
    RECORDED(MultMatrix)
    RECORDED(LoadMatrix)
    RECORDED(FrustumFov)
    RECORDED(Frustum)
    RECORDED(RasOnly)
    RECORDED(Ortho)
    RECORDED(Translate)
    RECORDED(Rotate)
    RECORDED(Scale)
    RECORDED(PushMatrix)
    RECORDED(PopMatrix)
    RECORDED(MatrixIdentity)
    RECORDED(MatrixFrustum)
    RECORDED(MatrixOrtho)
    RECORDED(MatrixTranslate)
    RECORDED(MatrixRotate)
    RECORDED(MatrixScale)
    RECORDED(MatrixMultiply)
    RECORDED(MatrixLoad)
    RECORDED(MatrixLookAt)
    RECORDED(Begin)
    RECORDED(End)
    RECORDED(Normal3f)
    RECORDED(TexCoord2f)
    RECORDED(TexCoord3f)
    RECORDED(TexCoord4f)
    RECORDED(Color3f)
    RECORDED(Color4f)
    RECORDED(Specular3f)
    RECORDED(Vertex2f)
    RECORDED(Vertex3f)
    RECORDED(Vertex4f)
    RECORDED(FogCoord)
    RECORDED(UseMaterial)
    RECORDED(Triangle)
    RECORDED(TriangleFan)
    RECORDED(TriangleStrip)
    RECORDED(TriangleList)
    RECORDED(ObjectFit)
    RECORDED(BindTexture)
    RECORDED(UnbindTexture)
    RECORDED(RenderObject)
    RECORDED(RenderObjectImmediate)
    RECORDED(RenderSortedObject)
    RECORDED(Tesselate)
    RECORDED(Culling)
    RECORDED(ZMode)
    RECORDED(ColorMask)
    RECORDED(AlphaTest)
    RECORDED(StencilMode)
    RECORDED(StencilOp)
    RECORDED(Blend)
    RECORDED(TexEnv)
    RECORDED(PixelMode)
    RECORDED(BindPixelProgram)
    RECORDED(UnbindPixelProgram)
    RECORDED(PixelConstant)
    RECORDED(VertexMode)
    RECORDED(VertexTrackMatrix)
    RECORDED(BindVertexProgram)
    RECORDED(UnbindVertexProgram)
    RECORDED(VertexConstant)
    RECORDED(Lighting)
    RECORDED(BindLight)
    RECORDED(UnbindLight)
    RECORDED(SetLightDir)
    RECORDED(SetLightSpotDir)
    RECORDED(SetLightPos)
    RECORDED(MaterialAmbient)
    RECORDED(MaterialDiffuse)
    RECORDED(MaterialSpecular)
    RECORDED(MaterialEmission)
    RECORDED(MaterialShininess)
    RECORDED(CreateRenderTarget)
    RECORDED(DrawBuffer)
    RECORDED(MaxFps)
    RECORDED(Custom)
    RECORDED(ReadPixelsTest)
    RECORDED(LoadAnim)
    RECORDED(RenderAnimFrame)
    RECORDED(Smoothing)
    RECORDED(LineWidth)
    RECORDED(DrawImage)
    RECORDED(CopyPixels)
    RECORDED(PrintXY)
    RECORDED(AttachToTexture)
    RECORDED(AttachToObject)
    RECORDED(AttachToBuffer)
#undef RECORDED

    void Unsupported() override {
        record("Unsupported");
    }
    void Present(CStatement*) override {
        record("Present");
        if (onPresent)
            onPresent();
    }
    void BeginDefinition() override {
        record("BeginDefinition");
    }
    void EndDefinition() override {
        record("EndDefinition");
    }
    void OpenWindow(CStatement*, int windowed) override {
        // The windowed flag is recorded as a number, for example OpenWindow(1).
        record("OpenWindow(" + std::to_string(windowed) + ")");
    }
    void Close() override {
        record("Close");
    }
    int GetWidth() override {
        return width;
    }
    int GetHeight() override {
        return height;
    }
    void BeginRenderToObject(const char* name, int capture) override {
        // The name is copied into a string because the pointer may not outlive the call.
        lastRenderToObjectName = name;
        // Records the name and capture flag, for example BeginRenderToObject(obj,1).
        record("BeginRenderToObject(" + std::string(name) + "," + std::to_string(capture) + ")");
    }
    void EndRenderToObject() override {
        record("EndRenderToObject");
    }
    Picture* CaptureImage() override {
        record("CaptureImage");
        // Each call yields whatever picture capture returns, or null when capture is empty.
        return capture ? capture() : nullptr;
    }
    FrameStats* GetFrameStats() override {
        return hasFrameStats ? &frameStats : nullptr;
    }
    int Key() override {
        record("Key");
        // Once the answers run out, every call returns 1.
        if (keyAnswers.empty())
            return 1;
        int answer = keyAnswers.front();
        // The front answer is removed so that the next call takes the one after it.
        keyAnswers.erase(keyAnswers.begin());
        return answer;
    }
    void* GetWindowHandle() override {
        return windowHandle;
    }

private:
    std::string tag;
    Events& events;
};

// The message queue holds nothing until quitAfter pumps, then the quit message. The clock
// stands still at ticks until a test moves it.
class FakeSystemCalls : public SystemCalls {
public:
    // Sleeps go into the same event list as the renderer's operations, so their order against
    // drawing can be checked.
    explicit FakeSystemCalls(Events& events) : events(events) {}
    bool PumpOneMessage() override {
        ++pumps;
        // Returns true, meaning quit, on the pump that reaches quitAfter and on every pump after
        // it. The default of -1 never quits.
        return quitAfter >= 0 && pumps >= quitAfter;
    }
    // The queue never holds more than the next message.
    bool PumpPendingMessages() override { return PumpOneMessage(); }
    void Sleep(int milliseconds) override {
        events.push_back("sleep:" + std::to_string(milliseconds));
    }
    // ticks stay fixed unless a test changes them. With a frequency of 1000, ticks divided by it
    // are seconds, so one tick is a millisecond.
    int64_t PerformanceCounter() override { return ticks; }
    int64_t PerformanceFrequency() override { return frequency; }
    // Counts every pump from either method.
    long pumps = 0;
    long quitAfter = -1;
    int64_t ticks = 1000;
    int64_t frequency = 1000;

private:
    Events& events;
};
