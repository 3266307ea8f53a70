/*
 * Reads, writes, frees and checks four kinds of precomputed object through shared templates, so a
 * kind differs by its header type, version, block count and table of selection bits. Reading takes
 * the frame, then the header, then each block through ReadDataBlock, which loads the bytes or
 * steps over them. The readers do not test whether counts and indexes agree; the Validate
 * functions do, and callers should not index the typed views before they pass.
 * ValidateInputWorkspace belongs before ValidateRadSystemCore, which derives its limits from the
 * workspace's cluster count and output size.
 */
#include "Kits/Enlighten/EnlightenObjects.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// Every block starts with a null pointer, which ReadDataBlock (it frees before it fills) and
// DeleteObject on a half-read object both depend on.
template <typename Object>
Object* NewObject()
{
    void* memory = Geo::GeoAlloc(sizeof(Object), 16, "EnlightenObject");
    return memory ? new (memory) Object() : nullptr;
}

template <typename Object>
void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // DataBlock has no destructor, so its storage would leak if the object were released without
    // this loop.
    for (DataBlock& block : object->blocks)
        FreeDataBlock(block);
    object->~Object();
    Geo::GeoFree(object);
}

// The shared frame: magic, version, header, blocks. `bits` gives each block's selection bit.
template <typename Object, size_t N>
Object* ReadObject(Geo::IGeoStream& stream, uint32_t mask, uint32_t version, const uint32_t (&bits)[N],
                   const char* name, bool checkCorrupt)
{
    static_assert(N == sizeof(Object::blocks) / sizeof(DataBlock));
    uint32_t frame[2] = {0, 0};
    if (stream.Read(frame, 4, 2) != 2 || frame[0] != kObjectMagic)
    {
        Geo::ReportError("%s failed : invalid data format", name);
        return nullptr;
    }
    // Another version gives null without an error report, unlike a wrong magic.
    if (frame[1] != version)
        return nullptr;
    Object* object = NewObject<Object>();
    if (object == nullptr)
        return nullptr;
    bool ok = stream.Read(&object->header, sizeof(object->header), 1) == 1;
    // The first failure stops the loop, since the stream position is then no longer a block
    // boundary; later blocks stay empty.
    for (size_t i = 0; ok && i < N; ++i)
        ok = ReadDataBlock(object->blocks[i], stream, mask, bits[i]);
    // Without checkCorrupt a failed read still returns the object, with the blocks it could not
    // read left empty. The caller must then rely on validation to compare counts with block
    // lengths.
    if (checkCorrupt && (!ok || !stream.IsOk()))
    {
        Geo::ReportError("%s failed : corrupt data", name);
        DeleteObject(object);
        return nullptr;
    }
    return object;
}

template <typename Object>
bool WriteObject(const Object& object, Geo::IGeoStream& stream, uint32_t version)
{
    // Blocks that were skipped on reading are written with length 0, so an object loaded with a
    // partial mask does not write back its full contents.
    const uint32_t frame[2] = {kObjectMagic, version};
    bool ok = stream.Write(frame, 4, 2) == 2 && stream.Write(&object.header, sizeof(object.header), 1) == 1;
    for (const DataBlock& block : object.blocks)
        ok = ok && WriteDataBlock(block, stream);
    return ok && stream.IsOk();
}

// Entry i is the bit for blocks[i]. Validation needs the blocks it checks: a nonempty input
// workspace needs bits 2 and 8 in the mask, a core with texel weights bit 4, and a probe set with
// transfers bits 1 and 8.
constexpr uint32_t kInputWorkspaceBits[] = {0, 2, 8, 16};
constexpr uint32_t kClusterAlbedoBits[] = {0, 0};
constexpr uint32_t kRadSystemCoreBits[] = {0, 8, 4, 1};
constexpr uint32_t kRadProbeSetCoreBits[] = {1, 8, 2, 4, 16};

// The block holds exactly count records of the given size.
bool BlockHolds(const DataBlock& block, uint64_t count, size_t recordSize, const char* what)
{
    // A block without storage counts as 0 bytes, so it passes exactly when the count is 0. For
    // example, 3 clusters of 40 bytes need 120 bytes; both 119 and 121 fail.
    const uint64_t length = block.m_DataStart ? uint64_t(block.m_Length) : 0;
    if (length != count * recordSize)
    {
        Geo::ReportError("Enlighten: %s block holds %llu bytes, expected %llu", what,
                         (unsigned long long)length, (unsigned long long)(count * recordSize));
        return false;
    }
    return true;
}

// The limit itself is allowed.
bool WithinLimit(uint64_t count, uint64_t limit, const char* what)
{
    if (count > limit)
    {
        Geo::ReportError("Enlighten: %s count %llu is above %llu", what, (unsigned long long)count,
                         (unsigned long long)limit);
        return false;
    }
    return true;
}

// Rejects NaN as well as infinity. Range tests alone would let NaN through, because both NaN < 0
// and NaN > 1 are false.
bool Finite(float value) { return std::isfinite(value); }
}  // namespace

bool ReadDataBlock(DataBlock& block, Geo::IGeoStream& stream, uint32_t mask, uint32_t bit)
{
    FreeDataBlock(block);
    uint16_t kinds[2];
    int32_t length = 0;
    if (stream.Read(kinds, 2, 2) != 2 || !Geo::ReadValue(stream, length))
        return false;
    block.m_DataType = kinds[0];
    block.m_PlatformIndex = kinds[1];
    // Zero and negative lengths both succeed with an empty block and consume no payload.
    if (length < 1)
        return true;  // no storage
    if (length > kMaxBlockBytes)
    {
        Geo::ReportError("Enlighten: data block of %d bytes is above the limit", length);
        return false;
    }
    if (bit != 0 && (mask & bit) == 0)
    {
        // Skipped: only its length matters. Check the skip lands on bytes that exist by reading
        // the last one.
        const uint64_t end = stream.GetPosition() + uint64_t(length);
        // Reading the last byte also leaves the stream at the next block: with a payload at 100
        // and length 40, it seeks to 139 and ends at 140.
        stream.SetPosition(end - 1);
        uint8_t last;
        return stream.Read(&last, 1, 1) == 1;
    }
    block.m_DataStart = Geo::ReadBoundedBytes(stream, uint64_t(length), "DataBlock");
    if (block.m_DataStart == nullptr)
        return false;
    // Set after the allocation has succeeded, so a failed read leaves a null pointer with length
    // 0.
    block.m_Length = length;
    return true;
}

bool WriteDataBlock(const DataBlock& block, Geo::IGeoStream& stream)
{
    const int32_t length = block.m_DataStart ? block.m_Length : 0;
    const uint16_t kinds[2] = {block.m_DataType, block.m_PlatformIndex};
    bool ok = stream.Write(kinds, 2, 2) == 2 && stream.Write(&length, 4, 1) == 1;
    if (length > 0)
        ok = ok && stream.Write(block.m_DataStart, 1, size_t(length)) == size_t(length);
    return ok;
}

bool SetBlockBytes(DataBlock& block, const void* bytes, int32_t length, uint16_t dataType)
{
    // The old storage goes first, so bytes must not point into this block, and a refused length or
    // failed allocation leaves the block empty rather than unchanged.
    FreeDataBlock(block);
    block.m_DataType = dataType;
    if (length < 1)
        return true;
    if (length > kMaxBlockBytes)
        return false;
    block.m_DataStart = Geo::GeoAlloc(size_t(length), 16, "DataBlock");
    if (block.m_DataStart == nullptr)
        return false;
    std::memcpy(block.m_DataStart, bytes, size_t(length));
    block.m_Length = length;
    return true;
}

void FreeDataBlock(DataBlock& block)
{
    Geo::GeoFree(block.m_DataStart);
    // Clearing the pointer and length lets the block be refilled or freed again without touching
    // released memory.
    block.m_DataStart = nullptr;
    block.m_Length = 0;
}

InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t mask)
{
    return ReadObject<InputWorkspace>(stream, mask, kInputWorkspaceVersion, kInputWorkspaceBits,
                                      "ReadInputWorkspace", true);
}
// Takes no mask because both blocks are always read. It passes checkCorrupt as false, so a
// non-null result may be incomplete; ValidateClusterAlbedo compares its blocks with the header
// counts.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    return ReadObject<ClusterAlbedoWorkspaceMaterialData>(stream, kAllBlocks, kClusterAlbedoVersion, kClusterAlbedoBits,
                                                          "ReadClusterAlbedoWorkspaceMaterialData", false);
}
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t mask)
{
    return ReadObject<RadSystemCore>(stream, mask, kRadSystemCoreVersion, kRadSystemCoreBits, "ReadRadSystemCore", true);
}
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t mask)
{
    return ReadObject<RadProbeSetCore>(stream, mask, kRadProbeSetCoreVersion, kRadProbeSetCoreBits,
                                       "ReadRadProbeSetCore", true);
}

// The Free functions accept null and do nothing with it.
void FreeInputWorkspace(InputWorkspace* object) { DeleteObject(object); }
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* object) { DeleteObject(object); }
void FreeRadSystemCore(RadSystemCore* object) { DeleteObject(object); }
void FreeRadProbeSetCore(RadProbeSetCore* object) { DeleteObject(object); }

bool WriteInputWorkspace(const InputWorkspace& object, Geo::IGeoStream& stream)
{
    return WriteObject(object, stream, kInputWorkspaceVersion);
}
bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& object, Geo::IGeoStream& stream)
{
    return WriteObject(object, stream, kClusterAlbedoVersion);
}
bool WriteRadSystemCore(const RadSystemCore& object, Geo::IGeoStream& stream)
{
    return WriteObject(object, stream, kRadSystemCoreVersion);
}
bool WriteRadProbeSetCore(const RadProbeSetCore& object, Geo::IGeoStream& stream)
{
    return WriteObject(object, stream, kRadProbeSetCoreVersion);
}

// Limits come first, then block lengths, then record contents, because the loops index the blocks
// by the header counts. The spare block is not examined.
bool ValidateInputWorkspace(const InputWorkspace& w)
{
    const InputWorkspaceHeader& h = w.header;
    if (!WithinLimit(h.clusterCount, kMaxClusters, "cluster") || !WithinLimit(h.chartCount, kMaxCharts, "chart") ||
        !WithinLimit(h.outputWidth, kMaxOutputEdge, "output width") ||
        !WithinLimit(h.outputHeight, kMaxOutputEdge, "output height"))
        return false;
    const uint64_t texels = uint64_t(h.outputWidth) * h.outputHeight;
    if (!BlockHolds(w.blocks[0], h.clusterCount, sizeof(ClusterRecord), "cluster") ||
        !BlockHolds(w.blocks[1], h.chartCount, sizeof(ChartRecord), "chart") ||
        !BlockHolds(w.blocks[2], texels, sizeof(int32_t), "texel owner"))
        return false;
    for (uint32_t i = 0; i < h.clusterCount; ++i)
    {
        const ClusterRecord& c = Clusters(w)[i];
        bool finite = Finite(c.area) && c.area >= 0 && Finite(c.albedoUv[0]) && Finite(c.albedoUv[1]);
        for (int k = 0; k < 3; ++k)
            finite = finite && Finite(c.position[k]) && Finite(c.normal[k]);
        // With no charts, any cluster fails here, since no index is below 0.
        if (!finite || c.chart >= h.chartCount)
        {
            Geo::ReportError("Enlighten: cluster %u is malformed", i);
            return false;
        }
    }
    for (uint32_t i = 0; i < h.chartCount; ++i)
    {
        const ChartRecord& c = Charts(w)[i];
        // The sums are 64-bit so that a huge origin cannot wrap: x = 4294967295 with width 2 gives
        // 4294967297, not 1.
        if (uint64_t(c.x) + c.width > h.outputWidth || uint64_t(c.y) + c.height > h.outputHeight)
        {
            Geo::ReportError("Enlighten: chart %u lies outside the output", i);
            return false;
        }
    }
    for (uint64_t t = 0; t < texels; ++t)
    {
        const int32_t owner = TexelOwners(w)[t];
        // The cast keeps the comparison signed, so -1 stays valid as "no chart"; the chart limit
        // checked above ensures the count fits an int32.
        if (owner < -1 || owner >= int32_t(h.chartCount))
        {
            Geo::ReportError("Enlighten: texel %llu names chart %d", (unsigned long long)t, owner);
            return false;
        }
    }
    return true;
}

// Expects a workspace that has already passed validation. The system GUID and the two note blocks
// are not compared or checked.
bool ValidateRadSystemCore(const RadSystemCore& core, const InputWorkspace& w)
{
    const RadSystemCoreHeader& h = core.header;
    if (h.clusterCount != w.header.clusterCount || h.outputWidth != w.header.outputWidth ||
        h.outputHeight != w.header.outputHeight)
    {
        Geo::ReportError("Enlighten: system core does not match its input workspace");
        return false;
    }
    // Widened to 64 bits because 65536 clusters squared is 2^32, which would wrap to 0 in 32 bits.
    // The limits allow one form factor per cluster pair and an average of four weights per texel;
    // they bound totals, so neither duplicates nor five weights on one texel are refused.
    const uint64_t clusters = h.clusterCount, texels = uint64_t(h.outputWidth) * h.outputHeight;
    if (!WithinLimit(h.formFactorCount, clusters * clusters, "form factor") ||
        !WithinLimit(h.texelWeightCount, texels * 4, "texel weight") ||
        !BlockHolds(core.blocks[0], h.formFactorCount, sizeof(FormFactorRecord), "form factor") ||
        !BlockHolds(core.blocks[2], h.texelWeightCount, sizeof(TexelWeightRecord), "texel weight"))
        return false;
    for (uint32_t i = 0; i < h.formFactorCount; ++i)
    {
        const FormFactorRecord& f = FormFactors(core)[i];
        if (f.receiver >= clusters || f.source >= clusters || !Finite(f.factor) || f.factor < 0 || f.factor > 1)
        {
            Geo::ReportError("Enlighten: form factor %u is malformed", i);
            return false;
        }
    }
    for (uint32_t i = 0; i < h.texelWeightCount; ++i)
    {
        const TexelWeightRecord& t = TexelWeights(core)[i];
        // A weight has no upper bound here, unlike a form factor, which must lie within 0 to 1.
        if (t.texel >= texels || t.cluster >= clusters || !Finite(t.weight) || t.weight < 0)
        {
            Geo::ReportError("Enlighten: texel weight %u is malformed", i);
            return false;
        }
    }
    return true;
}

bool ValidateRadProbeSetCore(const RadProbeSetCore& core, uint32_t clusterCount)
{
    const RadProbeSetCoreHeader& h = core.header;
    // Order 2 means (2 + 1) squared = 9 coefficients, the fixed array size in ProbeTransferRecord;
    // another order would not match that record layout.
    if (h.shOrder != 2 || h.clusterCount != clusterCount)
    {
        Geo::ReportError("Enlighten: probe set core is not of SH order 2 over this system");
        return false;
    }
    // At most one transfer per probe and cluster pair on average: 10 probes over 200 clusters
    // allow 2000 records.
    if (!WithinLimit(h.probeCount, kMaxProbes, "probe") ||
        !WithinLimit(h.transferCount, uint64_t(h.probeCount) * clusterCount, "probe transfer") ||
        !BlockHolds(core.blocks[0], h.transferCount, sizeof(ProbeTransferRecord), "probe transfer") ||
        !BlockHolds(core.blocks[1], h.probeCount, sizeof(float), "probe visibility"))
        return false;
    for (uint32_t i = 0; i < h.transferCount; ++i)
    {
        const ProbeTransferRecord& r = ProbeTransfers(core)[i];
        bool finite = true;
        for (float c : r.coefficients)
            finite = finite && Finite(c);
        if (r.probe >= h.probeCount || r.cluster >= clusterCount || !finite)
        {
            Geo::ReportError("Enlighten: probe transfer %u is malformed", i);
            return false;
        }
    }
    for (uint32_t i = 0; i < h.probeCount; ++i)
        if (!Finite(ProbeEnvironmentVisibility(core)[i]))
            return false;
    return true;
}

bool ValidateClusterAlbedo(const ClusterAlbedoWorkspaceMaterialData& d, uint32_t clusterCount)
{
    const ClusterAlbedoHeader& h = d.header;
    // A cluster count that differs from the caller's fails without a report. Each GUID takes two
    // 64-bit words, so 5 materials need 80 bytes.
    if (h.clusterCount != clusterCount || !WithinLimit(h.materialCount, kMaxMaterials, "material") ||
        !BlockHolds(d.blocks[0], h.clusterCount, sizeof(uint32_t), "cluster material") ||
        !BlockHolds(d.blocks[1], h.materialCount, 2 * sizeof(uint64_t), "material GUID"))
        return false;
    for (uint32_t i = 0; i < h.clusterCount; ++i)
        if (ClusterMaterials(d)[i] >= h.materialCount)
        {
            Geo::ReportError("Enlighten: cluster %u names material %u", i, ClusterMaterials(d)[i]);
            return false;
        }
    return true;
}
}  // namespace Enlighten
