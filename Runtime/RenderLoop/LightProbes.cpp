/*
 * Keeps a loaded light-probe set, hands it to drawing as a view, and looks up values by 128-bit
 * hash. Loading fills the baked data and two parallel arrays, from which the sorted index is
 * rebuilt; AwakeFromLoad then checks the cells and announces the set if the lightmap settings
 * refer to it. Realtime coefficients are not transferred: they are set at run time and join the
 * view as its second table while their count matches the probes.
 */
#include "Runtime/RenderLoop/LightProbes.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Serialize/SerializeHash128.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/LightmapSettings.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(LightProbes)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LightProbes)

LightProbes::LightProbes(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_RealtimeCoefficients(label)
{
}

LightProbeDrawData LightProbes::GetDrawData() const
{
    LightProbeDrawData data = m_Data.GetDrawData();
    // A table left from before the probes were loaded again is not theirs.
    if (!m_RealtimeCoefficients.empty() && GetRealtimeCoefficientCount() == GetProbeCount())
    {
        // The cast reads each set as 27 consecutive floats, so both types must keep the same
        // layout. The view borrows this storage, so setting new coefficients ends its validity.
        data.secondCoefficients = reinterpret_cast<const LightProbeCoefficients*>(m_RealtimeCoefficients.data());
        data.secondCount = GetRealtimeCoefficientCount();
    }
    return data;
}

bool LightProbes::SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, int32_t count)
{
    // One set a probe, or none at all (null and 0) for a set without probes.
    const bool none = coefficients == nullptr && count == 0 && GetProbeCount() == 0;
    // With 8 probes only a non-null pointer and a count of 8 pass; null with 0 is refused, so it
    // cannot clear the table while probes exist.
    if (!none && (coefficients == nullptr || count != GetProbeCount()))
        return false;
    m_RealtimeCoefficients.clear();
    if (!none)
        m_RealtimeCoefficients.assign(coefficients, coefficients + count);
    // The proxy volumes resample.
    GetGlobalCallbackArrays().lightingDataChanged.Invoke();
    return true;
}

LightProbes::~LightProbes() = default;

template <class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_ProbeSetHashes, "m_ProbeSetHashes");
    transfer.Transfer(m_ProbeSetFirstProbes, "m_ProbeSetFirstProbes");
    if (transfer.IsReading())
    {
        // Entry i of both arrays forms one pair, so unequal lengths are cut to the shorter: 5
        // hashes and 3 first probes leave 3 pairs.
        const size_t count = std::min(m_ProbeSetHashes.size(), m_ProbeSetFirstProbes.size());
        m_ProbeSetHashes.resize_uninitialized(count);
        m_ProbeSetFirstProbes.resize_uninitialized(count);
        std::vector<SortedKeyRecord> records(count);
        for (size_t i = 0; i < count; ++i)
            records[i] = SortedKeyRecord{m_ProbeSetHashes[i], m_ProbeSetFirstProbes[i]};
        m_ProbeSets.Rebuild(records.data(), count);
    }
}

void LightProbes::SetProbeSetTable(const SortedKeyRecord* records, size_t count)
{
    // The index sorts its own copy, while the two stored arrays keep the caller's order.
    m_ProbeSets.Rebuild(records, count);
    m_ProbeSetHashes.clear();
    m_ProbeSetFirstProbes.clear();
    for (size_t i = 0; i < count; ++i)
    {
        m_ProbeSetHashes.push_back(records[i].key);
        m_ProbeSetFirstProbes.push_back(records[i].value);
    }
}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Must run before the set is announced below, so that listeners find bad cells already
    // dropped.
    m_Data.AwakeFromLoad();
    if (LightmapSettings* settings = GetLightmapSettingsIfExists())
        SetLightProbesCache(*settings, this);
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsIfExists();
    if (settings == nullptr || settings->GetLightProbesID() == 0)
        return nullptr;
    Object* object = settings->GetLightProbesObject();
    return object != nullptr && object->Is<LightProbes>() ? static_cast<LightProbes*>(object) : nullptr;
}

bool SetLightProbesCache(LightmapSettings& settings, LightProbes* probes)
{
    // The settings resolve their reference by instance id each time (no pointer is kept that a
    // deleted set could leave dangling), so storing the set is the reference itself.
    const int32_t referenced = settings.GetLightProbesID();
    // A null set matches only settings without a reference. If they refer to id 12, a set with id
    // 7 is refused and no callback runs.
    const bool take = probes == nullptr ? referenced == 0 : probes->GetInstanceID() == referenced;
    if (!take)
        return false;
    GetGlobalCallbackArrays().lightingDataChanged.Invoke();
    return true;
}

SortedKeyIndex::SortedKeyIndex() : m_Entries(MemLabel::Renderer) {}

void SortedKeyIndex::Rebuild(const SortedKeyRecord* records, size_t count)
{
    m_Entries.clear();
    m_Entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_Entries.push_back(Entry{records[i].key.hash1, records[i].key.hash2, records[i].value});
    // Orders by high, then low: (1, 9) comes before (2, 0). Find searches with the same order, so
    // both comparisons must change together. Equal keys end up in no particular order.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
}

int64_t SortedKeyIndex::Find(const Hash128& key) const
{
    const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, [](const Entry& e, const Hash128& k) {
        return e.high != k.hash1 ? e.high < k.hash1 : e.low < k.hash2;
    });
    // The search stops at the first entry not below the key, which for an absent key is the next
    // larger one or the end; both halves must therefore match.
    if (found == m_Entries.end() || found->high != key.hash1 || found->low != key.hash2)
        return -1;
    return found->value;
}
