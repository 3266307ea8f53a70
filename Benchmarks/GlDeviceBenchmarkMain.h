#pragma once
// The main of the benchmark programs that run the engine's OpenGL ES device on Mesa: the context
// of GlBenchmarkMain.h, the texture handle map and the device (OpenGL ES 3, installed as the
// current device), all freed after the run. The program's own steps run around the device:
//
//     GlDeviceBenchmarkSteps steps;
//     steps.startUp = &RegisterClasses;      // before the device is created
//     steps.prepare = &MakeFixtures;         // with the device; false ends the program with 1
//     steps.release = &DeleteFixtures;       // before the device goes
//     steps.shutDown = &UnregisterClasses;   // after it went
//     return RunGlDeviceBenchmarks("MyBenchmark", argc, argv, s_Device, steps);
#include "Benchmarks/GlBenchmarkMain.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

struct GlDeviceBenchmarkSteps
{
    void (*startUp)() = nullptr;
    bool (*prepare)() = nullptr;
    void (*release)() = nullptr;
    void (*shutDown)() = nullptr;
};

inline int RunGlDeviceBenchmarks(const char* program, int argc, char** argv, GfxDeviceGLES*& device,
                                 const GlDeviceBenchmarkSteps& steps = {})
{
    EglSurfacelessContext context;
    if (!OpenGlBenchmarkContext(program, context))
        return 1;
    TextureHandleMap::Create();
    if (steps.startUp != nullptr)
        steps.startUp();
    device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    int result = 1;
    if (device != nullptr)
    {
        SetGfxDevice(device);
        benchmark::Initialize(&argc, argv);
        if ((steps.prepare == nullptr || steps.prepare()) && !benchmark::ReportUnrecognizedArguments(argc, argv))
        {
            benchmark::RunSpecifiedBenchmarks();
            result = 0;
        }
        benchmark::Shutdown();
        if (steps.release != nullptr)
            steps.release();
        SetGfxDevice(nullptr);
        VEXRA_DELETE(device, MemLabel::GfxDevice);
        device = nullptr;
    }
    if (steps.shutDown != nullptr)
        steps.shutDown();
    TextureHandleMap::Destroy();
    context.Destroy();
    GetMemoryManager().DetachThread();
    return result;
}
