/*
 * Supplies the base bodies of the threadable device's operations: the main-thread shader call only
 * logs an error, while the hook and the threadable binding do nothing until a back end overrides
 * them.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Startup/Log.h"

void GfxThreadableDevice::SetShadersMainThread(SubProgram* const*, const ShaderPropertySheet*,
                                               const ShaderPropertySheet*)
{
    ReportMessage("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", 0, "", 0,
                  kLogModeError, 0);
}

void GfxThreadableDevice::ThreadableDeviceHook(bool) {}

void GfxThreadableDevice::SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*,
                                               const uint8_t* const*)
{
}
