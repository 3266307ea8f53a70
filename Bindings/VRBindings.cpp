// The native side of VexraEngine.VR.VRSettings over the VR device (Runtime/VR/VRDevice.h).
#include "Bindings/BindingsCalls.h"
#include "Runtime/VR/VRDevice.h"

int32_t VRSettings_get_enabled()
{
    const VRDevice* device = GetVRDevice();
    return device != nullptr && VRScriptSettings::GetEnabled(*device) ? 1 : 0;
}
