#pragma once
// The VR device as the scripts' VR settings read it. A least form: the VR devices (the device,
// loading and settings, stereo camera services, eye textures, tracked nodes) complete it in place
// under the same names; until then there is no device and VR reads as disabled.
//
//     VRDevice* device = GetVRDevice();
//     bool enabled = device != nullptr && VRSettings::GetEnabled(*device);
class VRDevice
{
public:
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

private:
    bool m_Enabled = false;
};

// The active VR device, or null (always null so far: no device is made).
VRDevice* GetVRDevice();

namespace VRSettings
{
// The device's enabled flag.
bool GetEnabled(const VRDevice& device);
}  // namespace VRSettings
