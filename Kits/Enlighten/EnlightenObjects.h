#pragma once
// The kit's precomputed objects and their files.
//
// Object file (little-endian): u32 magic 0xAD105174, u32 version, the object's fixed header copied
// byte for byte, then its data blocks in order. A block is u16 data type, u16 platform index,
// int32 length, then length bytes; a block whose selection bit is not in the reader's mask is
// skipped by its length. Block storage comes from the kit allocator, 16-byte aligned.
//
//   kind                     version header  blocks (bit; 0 = always)
//   InputWorkspace           16      16      clusters (0); charts (2); texel owners (8); spare (16)
//   ClusterAlbedoWorkspace   12      16      cluster materials (0); material GUIDs (0)
//   RadSystemCore            37      48      form factors (0); precompute notes (8); texel weights (4);
//                                            precompute notes (1)
//   RadProbeSetCore          40      192     probe transfer (1); environment visibility (8); spare (2),
//                                            spare (4), spare (16)
//
// Bounds: a block longer than kMaxBlockBytes is refused, and a block is read in pieces so that a
// length past the end of the file fails after reading what is there, never by allocating it.
// Every count of a header is checked against its block's length (count x record size equal) and
// against its own limit by Validate* before the solver allocates anything from it; every index
// inside the records is checked against its count.
#include <cstdint>

#include "Kits/Enlighten/GeoBase.h"

namespace Enlighten
{
constexpr uint32_t kObjectMagic = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 16, kClusterAlbedoVersion = 12, kRadSystemCoreVersion = 37,
                   kRadProbeSetCoreVersion = 40;
constexpr int32_t kMaxBlockBytes = 64 << 20;
constexpr uint32_t kMaxClusters = 1 << 16, kMaxCharts = 1 << 12, kMaxOutputEdge = 1024, kMaxProbes = 1 << 14,
                   kMaxMaterials = 1 << 12;
constexpr uint32_t kAllBlocks = 0xFFFFFFFFu;
constexpr int kShCoefficients = 9;  // SH order 2

struct DataBlock
{
    void* m_DataStart = nullptr;
    int32_t m_Length = 0;
    uint16_t m_DataType = 0;
    uint16_t m_PlatformIndex = 0;
};
static_assert(sizeof(DataBlock) == 16);

// Reads (bit in mask, or bit 0) or skips one block; false on a short read or a bad length.
bool ReadDataBlock(DataBlock& block, Geo::IGeoStream& stream, uint32_t mask, uint32_t bit);
bool WriteDataBlock(const DataBlock& block, Geo::IGeoStream& stream);
// Copies bytes into a block's own storage (for the writers; length 0 gives an empty block).
bool SetBlockBytes(DataBlock& block, const void* bytes, int32_t length, uint16_t dataType);
void FreeDataBlock(DataBlock& block);

// Records inside the blocks.
struct ClusterRecord  // 40 bytes
{
    float position[3];
    float normal[3];
    float area;
    uint32_t chart;
    float albedoUv[2];  // where the cluster samples the albedo and emissive textures
};
struct ChartRecord  // 16 bytes: the chart's rectangle in the system's output
{
    uint32_t x, y, width, height;
};
struct FormFactorRecord  // 12 bytes: light leaving `source` that reaches `receiver`
{
    uint32_t receiver, source;
    float factor;
};
struct TexelWeightRecord  // 12 bytes
{
    uint32_t texel, cluster;
    float weight;
};
struct ProbeTransferRecord  // 8 + 36 bytes: SH projection of one cluster seen from one probe
{
    uint32_t probe, cluster;
    float coefficients[kShCoefficients];
};
static_assert(sizeof(ClusterRecord) == 40 && sizeof(ChartRecord) == 16 && sizeof(FormFactorRecord) == 12 &&
              sizeof(TexelWeightRecord) == 12 && sizeof(ProbeTransferRecord) == 44);

struct InputWorkspaceHeader
{
    uint32_t clusterCount, chartCount, outputWidth, outputHeight;
};
struct InputWorkspace
{
    InputWorkspaceHeader header{};
    DataBlock blocks[4];  // clusters, charts, texel owners (int32 chart per texel, -1 none), spare
};

struct ClusterAlbedoHeader
{
    uint32_t clusterCount, materialCount, reserved[2];
};
struct ClusterAlbedoWorkspaceMaterialData
{
    ClusterAlbedoHeader header{};
    DataBlock blocks[2];  // u32 material index per cluster; material GUIDs (2 x u64 each)
};

struct RadSystemCoreHeader
{
    uint32_t outputWidth, outputHeight, clusterCount, formFactorCount, texelWeightCount;
    uint32_t systemGuid[4];
    uint32_t reserved[3];
};
struct RadSystemCore
{
    RadSystemCoreHeader header{};
    DataBlock blocks[4];  // form factors, notes (8), texel weights (4), notes (1)
};

struct RadProbeSetCoreHeader
{
    uint32_t probeCount, clusterCount, transferCount, shOrder;
    uint32_t systemGuid[4];  // the system whose clusters it projects
    uint32_t reserved[40];
};
struct RadProbeSetCore
{
    RadProbeSetCoreHeader header{};
    DataBlock blocks[5];  // transfer (1), float environment visibility per probe (8), spare (2, 4, 16)
};
static_assert(sizeof(InputWorkspaceHeader) == 16 && sizeof(ClusterAlbedoHeader) == 16 &&
              sizeof(RadSystemCoreHeader) == 48 && sizeof(RadProbeSetCoreHeader) == 192);

// Readers: null on failure (the error texts are the kit's, see the source); the objects come from
// the kit allocator and go back through Free*.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t mask);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t mask);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t mask);
void FreeInputWorkspace(InputWorkspace* object);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* object);
void FreeRadSystemCore(RadSystemCore* object);
void FreeRadProbeSetCore(RadProbeSetCore* object);

bool WriteInputWorkspace(const InputWorkspace& object, Geo::IGeoStream& stream);
bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& object, Geo::IGeoStream& stream);
bool WriteRadSystemCore(const RadSystemCore& object, Geo::IGeoStream& stream);
bool WriteRadProbeSetCore(const RadProbeSetCore& object, Geo::IGeoStream& stream);

// Content checks (counts against limits and block lengths, indexes against counts, finite
// numbers); false with the reason reported through Geo::ReportError.
bool ValidateInputWorkspace(const InputWorkspace& workspace);
bool ValidateRadSystemCore(const RadSystemCore& core, const InputWorkspace& workspace);
bool ValidateRadProbeSetCore(const RadProbeSetCore& core, uint32_t clusterCount);
bool ValidateClusterAlbedo(const ClusterAlbedoWorkspaceMaterialData& data, uint32_t clusterCount);

// Typed views of validated blocks.
inline const ClusterRecord* Clusters(const InputWorkspace& w) { return static_cast<const ClusterRecord*>(w.blocks[0].m_DataStart); }
inline const ChartRecord* Charts(const InputWorkspace& w) { return static_cast<const ChartRecord*>(w.blocks[1].m_DataStart); }
inline const int32_t* TexelOwners(const InputWorkspace& w) { return static_cast<const int32_t*>(w.blocks[2].m_DataStart); }
inline const FormFactorRecord* FormFactors(const RadSystemCore& c) { return static_cast<const FormFactorRecord*>(c.blocks[0].m_DataStart); }
inline const TexelWeightRecord* TexelWeights(const RadSystemCore& c) { return static_cast<const TexelWeightRecord*>(c.blocks[2].m_DataStart); }
inline const ProbeTransferRecord* ProbeTransfers(const RadProbeSetCore& c) { return static_cast<const ProbeTransferRecord*>(c.blocks[0].m_DataStart); }
inline const float* ProbeEnvironmentVisibility(const RadProbeSetCore& c) { return static_cast<const float*>(c.blocks[1].m_DataStart); }
inline const uint32_t* ClusterMaterials(const ClusterAlbedoWorkspaceMaterialData& d) { return static_cast<const uint32_t*>(d.blocks[0].m_DataStart); }
inline const uint64_t* MaterialGuids(const ClusterAlbedoWorkspaceMaterialData& d) { return static_cast<const uint64_t*>(d.blocks[1].m_DataStart); }
}  // namespace Enlighten
