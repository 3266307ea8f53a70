#pragma once
// LightProbes (class 258): the baked light-probe set of a scene, which the lightmap settings
// reference ("m_LightProbes"). It holds the stored probes (LightProbeData: positions, cells, hull
// normals, coefficients); loading checks them (LightProbeData::AwakeFromLoad refuses cells that
// name probes or cells past the counts, with one error line), so drawing and the tetrahedron walk
// never read out of bounds.
//
//     if (const LightProbes* probes = GetLightProbes())   // the active scene's set, or null
//         const LightProbeDrawData view = probes->GetDrawData();
//
// Stored form: "m_Name", "m_Data" (LightProbeData), "m_ProbeSetHashes" (vector of Hash128) and
// "m_ProbeSetFirstProbes" (vector of SInt64). Also here: the sorted key index, a lookup of
// 128-bit keys to integers that the baked scene data uses.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/RenderLoop/LightProbeData.h"

class LightmapSettings;

// A sorted index from 128-bit keys to integers. Rebuild takes records of a key followed by its
// value; Find answers the value of a key by bisection, -1 when absent (or the index is empty).
struct SortedKeyRecord
{
    Hash128 key;
    int64_t value;
};
static_assert(sizeof(SortedKeyRecord) == 24);

class SortedKeyIndex
{
public:
    SortedKeyIndex();
    void Rebuild(const SortedKeyRecord* records, size_t count);
    int64_t Find(const Hash128& key) const;
    size_t size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        uint64_t high;
        uint64_t low;
        int64_t value;
    };
    dynamic_array<Entry> m_Entries;
};

class LightProbes : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
public:
    LightProbes(MemoryLabel label, ObjectCreationMode mode);
    ~LightProbes() override;

    bool HasPersistentData() const override { return true; }
    // Checks the stored data (see LightProbeData::AwakeFromLoad), then, when the lightmap settings
    // reference this set, caches it there.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    LightProbeData& GetData() { return m_Data; }
    const LightProbeData& GetData() const { return m_Data; }
    int32_t GetProbeCount() const { return int32_t(m_Data.positions.size()); }
    int32_t GetTetrahedronCount() const { return int32_t(m_Data.cells.size()); }
    // The stored probes with the realtime coefficients as the second table.
    LightProbeDrawData GetDrawData() const;
    // The realtime coefficients (one set per probe, written by the realtime lighting; never
    // stored), which drawing adds to the baked ones scaled by the indirect output scale. Taken
    // when count is the probe count (or null and 0 for a set without probes), and then the
    // lighting-data-changed callbacks run; otherwise false and the table is kept.
    bool SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, int32_t count);
    int32_t GetRealtimeCoefficientCount() const { return int32_t(m_RealtimeCoefficients.size()); }
    const SphericalHarmonicsL2* GetRealtimeCoefficients() const { return m_RealtimeCoefficients.data(); }
    // The realtime GI probe-set table: each probe set's hash with the index of its first probe.
    // Stored beside the probes ("m_ProbeSetHashes", "m_ProbeSetFirstProbes", pairs by index; a
    // longer list's extra entries are dropped at load).
    void SetProbeSetTable(const SortedKeyRecord* records, size_t count);
    // The first probe of the set, -1 when the hash is absent.
    int64_t FindProbeSetFirstProbe(const Hash128& hash) const { return m_ProbeSets.Find(hash); }

private:
    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_RealtimeCoefficients;
    SortedKeyIndex m_ProbeSets;
    dynamic_array<Hash128> m_ProbeSetHashes;
    dynamic_array<int64_t> m_ProbeSetFirstProbes;
};

// The light-probe set of the active scene's lightmap settings, or null without settings, without a
// set or when the referenced object is not a light-probe set.
LightProbes* GetLightProbes();
// The settings' cache of their resolved set: when probes is null and the settings reference no
// set, or probes is the set they reference, the settings store it and the lighting-data-changed
// callbacks run (the proxy volumes resample); otherwise nothing (false).
bool SetLightProbesCache(LightmapSettings& settings, LightProbes* probes);
