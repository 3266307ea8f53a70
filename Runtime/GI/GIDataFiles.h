#pragma once
// The precomputed realtime GI files of a scene's GI data folder: names from the hash, opening
// (with the archive fallback to "Lightmaps"), the buffered stream the GI kit reads through, and
// one loader per kind of file.
//
//     InputWorkspace* workspace = nullptr;
//     if (LoadInputWorkspace(folder, hash, workspace)) ...   // the caller owns the object
//
// A file is "<first two digits>/<32 digits>.<kind>", with ".neo" after "iws", "rsc" and "rpc".
// Errors: "Failed opening GI file: '%s'.\n" when no candidate opens, "Failed reading from: '%s'.\n"
// when the reader yields nothing (the kit's own message first, when it has one). Loaders keep no
// state and leave nothing allocated on failure. Every size and count read is checked against the
// bytes the file holds before it drives an allocation.
#include <cstdint>

#include "Kits/Enlighten/EnlightenObjects.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Hash128.h"

class FileAccessor;

// The GI kit's services: its allocator and its error reporting into the engine's log (errors).
// Idempotent; UninstallGIKitServices puts both back to none.
void InstallGIKitServices();
void UninstallGIKitServices();

// "ref", "sse", "nil", "nil", "nil", "neo" for 0 to 5; -1 (this platform) gives "neo"; others "nil".
const char* GetDataPlatformName(int index);
core::string GetGIFileName(const Hash128& hash, const char* kind);
// The paths OpenGIFile tries, in order: the folder joined with the relative path (resolved when
// the folder is not absolute) and, for a folder inside a mounted archive ("archive:/"), the
// "Lightmaps" folder two levels up.
int GetGIFileCandidates(const core::string& folder, const core::string& relative, core::string out[2]);
bool OpenGIFile(FileAccessor& file, const core::string& folder, const core::string& relative);

// The kit's stream over an open file, with a 4096-byte window.
class VexraGeoStream final : public Geo::IGeoStream
{
public:
    explicit VexraGeoStream(FileAccessor& file) : m_File(file) {}
    size_t Read(void* destination, size_t elementSize, size_t count) override;
    size_t Write(const void* source, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsOk() const override { return m_Ok; }
    bool Flush();
    static constexpr size_t kWindowBytes = 4096;

private:
    FileAccessor& m_File;
    bool m_Ok = true;
    bool m_Writing = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowOffset = 0;
    uint64_t m_WindowLength = 0;
    uint8_t m_Window[kWindowBytes];
};

// Per texel the chart index (row by row); no data when width x height <= 0.
struct ChartIndexMap
{
    int32_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
void DestroyChartIndexMap(ChartIndexMap* map);

// Probe positions, 16 bytes each (x, y, z, w).
struct ProbeSetPositions
{
    float (*positions)[4] = nullptr;
    uint32_t count = 0;
};
void DestroyProbeSetPositions(ProbeSetPositions* positions);

// Visibility data: one 16-byte aligned buffer of the kit allocator.
struct VisibilityData
{
    void* bytes = nullptr;
    int32_t length = 0;
};
void DestroyVisibilityData(VisibilityData* data);

bool LoadInputWorkspace(const core::string& folder, const Hash128& hash, Enlighten::InputWorkspace*& out);
bool LoadVisibilityData(const core::string& folder, const Hash128& hash, VisibilityData*& out);
bool LoadClusterAlbedoWorkspaceMaterialData(const core::string& folder, const Hash128& hash,
                                            Enlighten::ClusterAlbedoWorkspaceMaterialData*& out);
bool LoadRadSystemCore(const core::string& folder, const Hash128& hash, Enlighten::RadSystemCore*& out);
bool LoadRGBXTexture(const core::string& folder, const Hash128& hash, Geo::GeoRGBXTexture*& out);
bool LoadChartIndexMap(const core::string& folder, const Hash128& hash, ChartIndexMap*& out);
bool LoadRadProbeSetCore(const core::string& folder, const Hash128& hash, Enlighten::RadProbeSetCore*& out);
bool LoadProbeSetPositions(const core::string& folder, const Hash128& hash, ProbeSetPositions*& out);

// The readers the loaders run (null on failure), for streams that are not files.
VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream);
ChartIndexMap* ReadChartIndexMap(Geo::IGeoStream& stream);
ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream);
void DestroyRGBXTexture(Geo::GeoRGBXTexture* texture);
