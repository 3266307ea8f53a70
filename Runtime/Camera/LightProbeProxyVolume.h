#pragma once
// LightProbeProxyVolume (class 259): the component that owns one proxy volume record
// (LightProbeProxyVolumes.h) and registers it with the volume manager while it is enabled on an
// active game object; the manager then samples the scene's probes around the renderers of the
// component's hierarchy that use a proxy volume.
//
// Stored form: "m_Enabled" (Behaviour), "m_BoundingBoxMode", "m_ResolutionMode", "m_RefreshMode"
// (ints), "m_ResolutionX", "m_ResolutionY", "m_ResolutionZ" (ints), "m_ProbeDensity" (float),
// "m_BoundingBoxSize", "m_BoundingBoxOrigin" (Vector3f), "m_ProbePositionMode" (int). Loading
// keeps the values in range: unknown modes become their defaults, resolutions are kept in
// [1, 32], a density that is not a positive finite number becomes 1 and a size that is not
// finite and positive on every axis means "not set yet" (taken from the renderers' bounds).
#include <cstdint>

#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Objects/Behaviour.h"

class LightProbeProxyVolume : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(LightProbeProxyVolume, Behaviour)
public:
    LightProbeProxyVolume(MemoryLabel label, ObjectCreationMode mode);
    ~LightProbeProxyVolume() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ProxyVolumeRecord& GetRecord() { return m_Record; }
    const ProxyVolumeRecord& GetRecord() const { return m_Record; }
    bool IsRegistered() const { return m_Registered; }
    // Asks for a resample on the next update (refresh mode 2, "via scripting").
    void RequestUpdate() { m_Record.needsUpdate = true; }

private:
    ProxyVolumeRecord m_Record;
    bool m_Registered = false;
};
