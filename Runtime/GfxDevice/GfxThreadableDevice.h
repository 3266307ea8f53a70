#pragma once
// The base of the concrete back ends (OpenGL ES, Metal): a device that may run on the render
// thread behind the threaded client. Its passes' programs are handed to the device through the
// shader system's threadable path (SetShadersThreadable), so SetShadersMainThread is refused.
//
// Its two operations follow the last slot of GfxDevice's list (GfxDeviceOperations.h), in this
// order; a back end appends its own after them.
#include "Runtime/GfxDevice/GfxDevice.h"

class GpuProgramParameters;

enum : int32_t { kGfxShaderStageCount = 6 };

class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemoryLabel label = MemLabel::GfxDevice) : GfxDevice(label) { m_Threadable = true; }

    // Reports "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead".
    void SetShadersMainThread(SubProgram* const* subPrograms, const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;

    // Called with true when the render thread starts and with false by the client's creation on
    // the main thread; both back ends leave it empty.
    virtual void ThreadableDeviceHook(bool renderThreadStarted);
    // Binds the programs of a pass on the device's own thread: one program, parameter block and
    // value buffer per stage (a GLSL program holds every stage in its vertex-stage entry). The
    // base binds nothing.
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                      const uint8_t* const* values);
};
