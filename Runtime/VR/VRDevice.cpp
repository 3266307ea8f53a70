#include "Runtime/VR/VRDevice.h"

VRDevice* GetVRDevice()
{
    return nullptr;
}

bool VRSettings::GetEnabled(const VRDevice& device)
{
    return device.GetEnabled();
}
