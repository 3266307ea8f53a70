#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constinit GfxDevice* s_CurrentDevice = nullptr;
constinit GfxDevice* s_RealDevice = nullptr;
}

GfxDevice::~GfxDevice() = default;

bool IsGfxDevice()
{
    return s_CurrentDevice != nullptr;
}

GfxDevice& CurrentGraphicsDevice()
{
    return *s_CurrentDevice;
}

GfxDevice& GetUncheckedRealGfxDevice()
{
    return s_RealDevice != nullptr ? *s_RealDevice : *s_CurrentDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
}

bool GfxDevice::ReadbackPixels(int32_t, int32_t, int32_t, int32_t, uint8_t*)
{
    return false;
}
