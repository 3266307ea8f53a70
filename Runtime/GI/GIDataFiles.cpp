/*
 * Turns a hash and a file kind into an object that the caller owns. Each loader gives LoadGIFile a
 * kind and a reader; LoadGIFile builds the name, has OpenGIFile try the candidate paths, wraps the
 * open file in a VexraGeoStream and runs the reader on it. A reader signals failure only by
 * returning null, after destroying whatever it had built, so a valid but empty file must still
 * yield an object.
 */
#include "Runtime/GI/GIDataFiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"

namespace
{
Geo::AnsiAllocator g_KitAllocator;

void ReportKitError(const char* message, void*)
{
    ErrorString(message);
}

// Counts read from a file are bounded by what such a file can hold.
constexpr int64_t kMaxChartMapTexels = 4096 * 4096;
// 1,048,576 positions of 16 bytes, so ReadProbeSetPositions asks for at most 16 MiB.
constexpr uint32_t kMaxProbePositions = 1 << 20;
constexpr int32_t kMaxVisibilityBytes = 64 << 20;

// Opens the file of (hash, kind), runs the reader over it and reports a reader that yields nothing.
template <typename Object, typename Reader>
bool LoadGIFile(const core::string& folder, const Hash128& hash, const char* kind, Object*& out, Reader read)
{
    // Cleared first so that both failure paths below leave the caller with null instead of a stale
    // pointer.
    out = nullptr;
    const core::string relative = GetGIFileName(hash, kind);
    FileAccessor file;
    if (!OpenGIFile(file, folder, relative))
        return false;
    Object* object = nullptr;
    {
        // The inner scope ends the stream before the file is closed, because the stream refers to
        // the file.
        VexraGeoStream stream(file);
        object = read(stream);
    }
    file.Close();
    if (object == nullptr)
    {
        ErrorString(Format("Failed reading from: '%s'.\n", relative.c_str()).c_str());
        return false;
    }
    out = object;
    return true;
}
}  // namespace

void InstallGIKitServices()
{
    Geo::SetMemoryAllocator(&g_KitAllocator);
    Geo::SetErrorHandler(&ReportKitError, nullptr);
}

void UninstallGIKitServices()
{
    Geo::SetErrorHandler(nullptr, nullptr);
    Geo::SetMemoryAllocator(nullptr);
}

const char* GetDataPlatformName(int index)
{
    static const char* const kNames[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    // Tested before the range check, which would turn -1 into "nil" and change the names
    // GetGIFileName builds.
    if (index == -1)
        return "neo";
    return index >= 0 && index <= 5 ? kNames[index] : "nil";
}

core::string GetGIFileName(const Hash128& hash, const char* kind)
{
    const core::string text = Hash128ToString(&hash);
    core::string name = AppendPathNameExtension(text, kind);
    if (!std::strcmp(kind, "iws") || !std::strcmp(kind, "rsc") || !std::strcmp(kind, "rpc"))
        name = AppendPathNameExtension(name, GetDataPlatformName(-1));
    return AppendPathName(core::string(text.c_str(), size_t(2)), name);
}

int GetGIFileCandidates(const core::string& folder, const core::string& relative, core::string out[2])
{
    auto resolve = [](const core::string& base, const core::string& path) {
        const core::string joined = AppendPathName(base, path);
        return IsAbsoluteFilePath(base) ? joined : GetFileSystem()->ResolvePath(joined);
    };
    out[0] = resolve(folder, relative);
    // Nine is the length of "archive:/". When 1 is returned, out[1] is left untouched, so callers
    // must stop at the returned count.
    if (std::strncmp(folder.c_str(), "archive:/", 9) != 0)
        return 1;
    // For "archive:/a/b/c" this gives "archive:/a", so the second candidate lies under
    // "archive:/a/Lightmaps".
    const core::string up = DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder));
    out[1] = resolve(AppendPathName(up, "Lightmaps"), relative);
    return 2;
}

bool OpenGIFile(FileAccessor& file, const core::string& folder, const core::string& relative)
{
    core::string candidates[2];
    const int count = GetGIFileCandidates(folder, relative, candidates);
    for (int i = 0; i < count; ++i)
    {
        FileEntryData entry(candidates[i].c_str());
        if (file.Open(entry, FileOpenMode::Read))
            return true;
    }
    ErrorString(Format("Failed opening GI file: '%s'.\n", relative.c_str()).c_str());
    return false;
}

// Tries three ways in turn: copy from the window, refill the window with the aligned block that
// holds the request, or read straight into the destination. The position moves only when all n
// bytes arrived; after a short direct read the result counts the whole elements received.
size_t VexraGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * count;
    if (n == 0)
        return 0;
    // Pending writes use the same window, so they must reach the file before a refill overwrites
    // them.
    if (m_Writing && !Flush())
        return 0;
    const bool inside = m_Position >= m_WindowOffset && m_Position + n <= m_WindowOffset + m_WindowLength;
    const uint64_t blockStart = m_Position / kWindowBytes * kWindowBytes;
    // Only a request inside one 4096-byte block refills the window. Position 5000 with n 8 loads
    // the block at 4096; position 4090 with n 10 ends at 4100, past its block, and is read
    // directly.
    if (!inside && m_Position + n <= blockStart + kWindowBytes)
    {
        uint64_t got = 0;
        if (!m_File.Read(blockStart, kWindowBytes, m_Window, &got))
        {
            // A failed read may have left anything in the buffer, so length 0 keeps later reads
            // from using it.
            m_WindowLength = 0;
            m_Ok = false;
            return 0;
        }
        m_WindowOffset = blockStart;
        // Near the end of the file this can be less than 4096, which is why the fit is tested
        // again below.
        m_WindowLength = got;
    }
    if (m_Position >= m_WindowOffset && m_Position + n <= m_WindowOffset + m_WindowLength)
        std::memcpy(destination, m_Window + (m_Position - m_WindowOffset), size_t(n));
    else
    {
        uint64_t got = 0;
        if (!m_File.Read(m_Position, n, destination, &got) || got < n)
        {
            m_Ok = false;
            return size_t(got / elementSize);
        }
    }
    m_Position += n;
    return count;
}

// Writes out the pending bytes and empties the window even on failure, so they are not retried;
// m_Ok then stays false for good. Call it after the last Write, because small writes wait in the
// window until then.
bool VexraGeoStream::Flush()
{
    if (!m_Writing)
        return true;
    m_Writing = false;
    uint64_t written = 0;
    const bool ok = m_WindowLength == 0 || (m_File.Write(m_WindowOffset, m_WindowLength, m_Window, &written) && written == m_WindowLength);
    m_WindowLength = 0;
    if (!ok)
        m_Ok = false;
    return ok;
}

size_t VexraGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * count;
    if (n == 0)
        return 0;
    if (!m_Writing)
    {
        m_WindowOffset = m_Position;
        m_WindowLength = 0;
        m_Writing = true;
    }
    // The window must stay one unbroken run of bytes. If it starts at 100 and holds 50, a write at
    // 150 is appended, but one at 160 would leave ten unset bytes between, so it flushes and
    // starts a new window.
    if (m_Position < m_WindowOffset || m_Position + n > m_WindowOffset + kWindowBytes ||
        m_Position > m_WindowOffset + m_WindowLength)
    {
        if (!Flush())
            return 0;
        m_Writing = true;
        m_WindowOffset = m_Position;
        m_WindowLength = 0;
    }
    if (m_Position + n <= m_WindowOffset + kWindowBytes)
    {
        std::memcpy(m_Window + (m_Position - m_WindowOffset), source, size_t(n));
        // Rewriting bytes already held must not shorten the run: with 50 held, rewriting the first
        // 8 keeps 50.
        m_WindowLength = std::max(m_WindowLength, m_Position + n - m_WindowOffset);
    }
    else
    {
        // Reached only when n is larger than the whole window; the bytes held before were flushed
        // above.
        uint64_t written = 0;
        if (!m_File.Write(m_Position, n, source, &written) || written != n)
        {
            m_Ok = false;
            return 0;
        }
    }
    m_Position += n;
    return count;
}

bool VexraGeoStream::SetPosition(uint64_t position)
{
    // Touches neither file nor window, and keeps pending writes; the next Read or Write compares
    // the new position with the window.
    m_Position = position;
    return true;
}

void DestroyChartIndexMap(ChartIndexMap* map)
{
    if (map == nullptr)
        return;
    // Freed first, since the pointer lives inside the object. The object was built by placement
    // new in kit memory, so it takes an explicit destructor call and GeoFree, not delete.
    Geo::GeoFree(map->data);
    map->~ChartIndexMap();
    Geo::GeoFree(map);
}

void DestroyProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    Geo::GeoFree(positions->positions);
    positions->~ProbeSetPositions();
    Geo::GeoFree(positions);
}

void DestroyVisibilityData(VisibilityData* data)
{
    if (data == nullptr)
        return;
    Geo::GeoFree(data->bytes);
    data->~VisibilityData();
    Geo::GeoFree(data);
}

void DestroyRGBXTexture(Geo::GeoRGBXTexture* texture)
{
    if (texture == nullptr)
        return;
    texture->~GeoRGBXTexture();
    Geo::GeoFree(texture);
}

template <typename T>
static T* NewKitObject()
{
    void* memory = Geo::GeoAlloc(sizeof(T), 16, "GI data");
    return memory ? new (memory) T() : nullptr;
}

VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream)
{
    int32_t length = 0;
    if (!Geo::ReadValue(stream, length) || length < 0 || length > kMaxVisibilityBytes)
        return nullptr;
    VisibilityData* data = NewKitObject<VisibilityData>();
    if (data == nullptr)
        return nullptr;
    // Length 0 skips the read and gives an object with null bytes, which LoadGIFile counts as
    // success.
    if (length > 0 && (data->bytes = Geo::ReadBoundedBytes(stream, uint64_t(length), "GI file")) == nullptr)
    {
        DestroyVisibilityData(data);
        return nullptr;
    }
    data->length = length;
    return data;
}

ChartIndexMap* ReadChartIndexMap(Geo::IGeoStream& stream)
{
    int32_t size[2];
    if (stream.Read(size, 4, 2) != 2)
        return nullptr;
    ChartIndexMap* map = NewKitObject<ChartIndexMap>();
    if (map == nullptr)
        return nullptr;
    // Computed in 64 bits, as 65536 x 65536 would not fit in 32. The signs are tested separately
    // because -2 x -3 gives a plausible 6.
    const int64_t texels = int64_t(size[0]) * int64_t(size[1]);
    if (size[0] <= 0 || size[1] <= 0 || texels <= 0)
        return map;  // an empty map
    if (texels > kMaxChartMapTexels ||
        (map->data = static_cast<int32_t*>(Geo::ReadBoundedBytes(stream, uint64_t(texels) * 4, "GI file"))) == nullptr)
    {
        DestroyChartIndexMap(map);
        return nullptr;
    }
    map->width = size[0];
    map->height = size[1];
    return map;
}

ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    if (!Geo::ReadValue(stream, count) || count > kMaxProbePositions)
        return nullptr;
    ProbeSetPositions* positions = NewKitObject<ProbeSetPositions>();
    if (positions == nullptr)
        return nullptr;
    if (count > 0 &&
        (positions->positions = static_cast<float(*)[4]>(Geo::ReadBoundedBytes(stream, uint64_t(count) * 16, "GI file"))) == nullptr)
    {
        DestroyProbeSetPositions(positions);
        return nullptr;
    }
    positions->count = count;
    return positions;
}

bool LoadInputWorkspace(const core::string& folder, const Hash128& hash, Enlighten::InputWorkspace*& out)
{
    return LoadGIFile(folder, hash, "iws", out, [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, Enlighten::kAllBlocks); });
}

bool LoadVisibilityData(const core::string& folder, const Hash128& hash, VisibilityData*& out)
{
    return LoadGIFile(folder, hash, "vis", out, [](Geo::IGeoStream& s) { return ReadVisibilityData(s); });
}

bool LoadClusterAlbedoWorkspaceMaterialData(const core::string& folder, const Hash128& hash,
                                            Enlighten::ClusterAlbedoWorkspaceMaterialData*& out)
{
    return LoadGIFile(folder, hash, "caw", out, [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); });
}

bool LoadRadSystemCore(const core::string& folder, const Hash128& hash, Enlighten::RadSystemCore*& out)
{
    return LoadGIFile(folder, hash, "rsc", out, [](Geo::IGeoStream& s) { return Enlighten::ReadRadSystemCore(s, 4); });
}

bool LoadRGBXTexture(const core::string& folder, const Hash128& hash, Geo::GeoRGBXTexture*& out)
{
    // A texture whose Load fails is destroyed here, because LoadGIFile would see only null and
    // could not free it.
    return LoadGIFile(folder, hash, "rgb", out, [](Geo::IGeoStream& s) {
        Geo::GeoRGBXTexture* texture = NewKitObject<Geo::GeoRGBXTexture>();
        if (texture && !texture->Load(s, ~0u))
        {
            DestroyRGBXTexture(texture);
            texture = nullptr;
        }
        return texture;
    });
}

bool LoadChartIndexMap(const core::string& folder, const Hash128& hash, ChartIndexMap*& out)
{
    return LoadGIFile(folder, hash, "ecm", out, [](Geo::IGeoStream& s) { return ReadChartIndexMap(s); });
}

bool LoadRadProbeSetCore(const core::string& folder, const Hash128& hash, Enlighten::RadProbeSetCore*& out)
{
    return LoadGIFile(folder, hash, "rpc", out, [](Geo::IGeoStream& s) { return Enlighten::ReadRadProbeSetCore(s, Enlighten::kAllBlocks); });
}

bool LoadProbeSetPositions(const core::string& folder, const Hash128& hash, ProbeSetPositions*& out)
{
    return LoadGIFile(folder, hash, "pos", out, [](Geo::IGeoStream& s) { return ReadProbeSetPositions(s); });
}
