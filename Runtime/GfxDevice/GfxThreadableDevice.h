#pragma once
// The base of the concrete back ends (OpenGL ES, Metal): a device that may run on the render
// thread behind the threaded client. Its passes' programs are handed to the device through the
// shader system's threadable path, so SetShadersMainThread is refused.
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemoryLabel label = MemLabel::GfxDevice) : GfxDevice(label) { m_Threadable = true; }

    // Reports "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead".
    void SetShadersMainThread(SubProgram* const* subPrograms, const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;
};
