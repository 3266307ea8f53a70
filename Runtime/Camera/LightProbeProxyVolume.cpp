/*
 * Keeps the settings of one proxy volume in a record and lends that record to the volume manager
 * between AddToManager and RemoveFromManager. The manager holds the record's address, so the two
 * calls have to pair up, and m_Registered keeps either from taking effect twice. Transfer moves
 * the settings by their stored names, and CheckConsistency brings them into the ranges that the
 * manager's update works with.
 */
#include "Runtime/Camera/LightProbeProxyVolume.h"

#include <cmath>

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(LightProbeProxyVolume)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LightProbeProxyVolume)

namespace
{
int32_t InRange(int32_t value, int32_t last, int32_t fallback)
{
    return value >= 0 && value <= last ? value : fallback;
}
}  // namespace

LightProbeProxyVolume::LightProbeProxyVolume(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

LightProbeProxyVolume::~LightProbeProxyVolume()
{
    RemoveFromManager();
}

void LightProbeProxyVolume::Reset()
{
    Super::Reset();
    // RemoveFromManager clears m_Registered, so the old state is saved first. Unregister destroys
    // the textures named in the record; overwriting the record before that would lose their ids.
    const bool registered = m_Registered;
    RemoveFromManager();
    m_Record = ProxyVolumeRecord();
    if (registered)
        AddToManager();
}

void LightProbeProxyVolume::CheckConsistency()
{
    Super::CheckConsistency();
    using R = ProxyVolumeRecord;
    m_Record.boundingBoxMode = InRange(m_Record.boundingBoxMode, R::kBoxCustom, R::kBoxAutomaticLocal);
    m_Record.resolutionMode = InRange(m_Record.resolutionMode, R::kResolutionCustom, R::kResolutionAutomatic);
    m_Record.refreshMode = InRange(m_Record.refreshMode, R::kRefreshViaScripting, R::kRefreshAutomatic);
    m_Record.probePositionMode = InRange(m_Record.probePositionMode, R::kProbesAtCellCenters, R::kProbesAtCellCorners);
    for (int32_t& axis : m_Record.customResolution)
        axis = axis < 1 ? 1 : axis > kProxyVolumeMaxResolution ? kProxyVolumeMaxResolution : axis;
    // A NaN density would pass the comparison with zero, so isfinite has to catch it.
    if (!std::isfinite(m_Record.probeDensity) || m_Record.probeDensity <= 0.0f)
        m_Record.probeDensity = 1.0f;
    bool sizeSet = true;
    for (int32_t axis = 0; axis < 3; ++axis)
        sizeSet = sizeSet && std::isfinite(m_Record.customSize[axis]) && m_Record.customSize[axis] > 0.0f &&
                  std::isfinite(m_Record.customOrigin[axis]);
    if (!sizeSet)
    {
        // Infinity on all three axes is the mark by which ComputeBox knows to fit the box to the
        // renderers. One bad axis, as in a size of (2, 0, 2), resets the whole box.
        m_Record.customSize = Vector3f(INFINITY, INFINITY, INFINITY);
        m_Record.customOrigin = Vector3f::zero;
    }
    m_Record.needsUpdate = true;
}

void LightProbeProxyVolume::AddToManager()
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    // Without a manager m_Registered stays false, so a later call can still register.
    if (manager == nullptr || m_Registered)
        return;
    m_Record.owner = GetGameObjectPtr();
    m_Record.needsUpdate = true;
    manager->Register(m_Record);
    m_Registered = true;
}

void LightProbeProxyVolume::RemoveFromManager()
{
    if (!m_Registered)
        return;
    // The manager may already be gone; the flag is cleared either way.
    if (LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager())
        manager->Unregister(m_Record);
    m_Registered = false;
}

template <class TransferFunction>
void LightProbeProxyVolume::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Record.boundingBoxMode, "m_BoundingBoxMode");
    transfer.Transfer(m_Record.resolutionMode, "m_ResolutionMode");
    transfer.Transfer(m_Record.refreshMode, "m_RefreshMode");
    transfer.Transfer(m_Record.customResolution[0], "m_ResolutionX");
    transfer.Transfer(m_Record.customResolution[1], "m_ResolutionY");
    transfer.Transfer(m_Record.customResolution[2], "m_ResolutionZ");
    transfer.Transfer(m_Record.probeDensity, "m_ProbeDensity");
    transfer.Transfer(m_Record.customSize, "m_BoundingBoxSize");
    transfer.Transfer(m_Record.customOrigin, "m_BoundingBoxOrigin");
    transfer.Transfer(m_Record.probePositionMode, "m_ProbePositionMode");
}
