// Cached outputs of the loading behaviours 4 and 5: one folder per material hash below the cache
// folder, one "%u.cache" file per output (the output's package uid) and an "__info" list of the
// folder's files (the first line the time it was written, then one file name a line).
//
// A cache file, little-endian: magic 0xF0000D01, u16 width, u16 height, u8 kit format, u8 channel
// order, u8 mip count, u8 reserved, u32 compressed size c, u32 size u, then c bytes of LZ4 block.
// Files are outside input: a file whose length is not c + 20, whose magic differs, whose sizes are
// 0, whose format is unknown, whose u is not the size of its levels or whose data does not
// decompress to exactly u bytes is deleted and its output computed anew. "__info" names only
// files of the "%u.cache" form; other names are dropped.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// Stored low byte first by Store32, so a cache file begins with the bytes 01 0D 00 F0.
constexpr uint32_t kCacheMagic = 0xF0000D01u;
// The LZ4 block starts at this offset. ReadCacheFile and WriteCacheFile both spell out the field
// offsets below it, so a change of layout has to be made in both.
constexpr size_t kHeaderSize = 20;
// The largest decompressed entry: a 2048-texel RGBA chain.
constexpr uint64_t kMaxEntryBytes = 2048ull * 2048 * 4 * 4 / 3 + 64;

// Builds the value byte by byte, so neither the machine's byte order nor the address's alignment
// matters: 01 0D 00 F0 gives 0xF0000D01. The bytes are widened before the shift, because a plain
// uint8_t is promoted to a signed int and a top byte of 0x80 or more would reach its sign bit.
uint32_t Load32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

void Store32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Accepts one to ten digits followed by ".cache" and nothing else. The dot's position is also the
// number of digits: "12.cache" has it at 2, and 2 + 6 is the length 8. "12.cache.cache" fails
// because the first match does not end the name. Ten digits are enough for the largest uid,
// 4294967295. No path separator can pass, so a listed name stays inside its folder.
bool IsCacheFileName(const core::string& name)
{
    const size_t dot = name.find(".cache");
    if (dot == 0 || dot == core::string::npos || dot + 6 != name.size() || dot > 10)
        return false;
    for (size_t i = 0; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// ReadCache and WriteCache both ask this first, so the bypass flag turns off reading and writing
// together.
bool UsesCache(const SubstanceRequest& request)
{
    return (request.loadingBehavior == kProceduralLoadingCache || request.loadingBehavior == kProceduralLoadingDoNothingAndCache) &&
           (request.flags & kProceduralFlagCacheBypass) == 0;
}

// The installed cache host; its calls are made under the lock, so that removing it waits for them.
std::mutex s_HostLock;
// A copy of the caller's struct. Its callbacks run with s_HostLock held and std::mutex is not
// recursive, so a callback must not call SetSubstanceCacheHost.
SubstanceCacheHost s_Host{};
bool s_HasHost = false;

// An empty string covers no host, no callback and no folder given; CacheFolderOf then falls back
// on m_CacheFolder.
core::string HostCacheFolder()
{
    std::lock_guard<std::mutex> lock(s_HostLock);
    return s_HasHost && s_Host.cacheFolder != nullptr ? s_Host.cacheFolder(s_Host.user) : core::string();
}

// Without a host or a callback there is no limit and the answer is true.
bool MakeCacheRoom(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(s_HostLock);
    return !s_HasHost || s_Host.makeRoom == nullptr || s_Host.makeRoom(bytes, s_Host.user);
}

void HoldCacheFolder(const core::string& folder, bool held)
{
    std::lock_guard<std::mutex> lock(s_HostLock);
    if (s_HasHost && s_Host.holdFolder != nullptr)
        s_Host.holdFolder(folder, held, s_Host.user);
}

// A host with a readFolderInfo callback takes the place of the "__info" file: when the callback
// reports failure the set is empty and the file is not consulted. A missing file also gives an
// empty set, which ReadCache treats as nothing cached.
std::set<core::string> ReadInfo(const core::string& folder)
{
    std::set<core::string> names;
    {
        std::lock_guard<std::mutex> lock(s_HostLock);
        if (s_HasHost && s_Host.readFolderInfo != nullptr)
        {
            std::vector<core::string> listed;
            if (s_Host.readFolderInfo(folder, listed, s_Host.user))
                for (const core::string& name : listed)
                    if (IsCacheFileName(name))
                        names.insert(name);
            return names;
        }
    }
    core::string text;
    if (!ReadStringFromFile(&text, folder + "/__info"))
        return names;
    // Starting at the first newline skips the time. In "5\n12.cache\n7.cache\n" start is 1, then
    // 10, then 18, where nothing follows and the loop ends. A last name without a newline is still
    // taken: end is npos and becomes the next start.
    size_t start = text.find('\n');
    while (start != core::string::npos && start + 1 < text.size())
    {
        const size_t end = text.find('\n', start + 1);
        const core::string name = text.substr(start + 1, end == core::string::npos ? core::string::npos : end - start - 1);
        if (IsCacheFileName(name))
            names.insert(name);
        start = end;
    }
    return names;
}

// Replaces the whole list, so the caller must pass the names to keep as well as the new ones. The
// set sorts them as text, "12.cache" before "7.cache"; ReadInfo does not depend on the order.
void WriteInfo(const core::string& folder, const std::set<core::string>& names)
{
    {
        std::lock_guard<std::mutex> lock(s_HostLock);
        if (s_HasHost && s_Host.writeFolderInfo != nullptr)
        {
            s_Host.writeFolderInfo(folder, std::vector<core::string>(names.begin(), names.end()), s_Host.user);
            return;
        }
    }
    core::string text = Format("%lld\n", static_cast<long long>(std::time(nullptr)));
    for (const core::string& name : names)
        text += name + "\n";
    WriteBytesToFile(text.data(), text.size(), folder + "/__info");
}

core::string FileName(uint32_t packageUid)
{
    return Format("%u.cache", packageUid);
}

// The result of a valid file (pixels from OnMalloc), or false.
bool ReadCacheFile(const core::string& path, SubstanceTextureResult& result)
{
    core::string bytes;
    if (!ReadStringFromFile(&bytes, path) || bytes.size() < kHeaderSize)
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t compressed = Load32(data + 12), size = Load32(data + 16);
    // Checked before the pixel buffer is allocated, so a header cannot ask for more than
    // kMaxEntryBytes.
    if (Load32(data) != kCacheMagic || compressed == 0 || size == 0 || bytes.size() != compressed + kHeaderSize ||
        size > kMaxEntryBytes)
        return false;
    // The fields are gathered in a local and copied to result after the last check, so a failure
    // leaves the caller's result as it was.
    SubstanceTextureResult read;
    read.width = static_cast<uint16_t>(data[4] | (data[5] << 8));
    read.height = static_cast<uint16_t>(data[6] | (data[7] << 8));
    read.format = data[8];
    read.channelOrder = data[9];
    read.mipCount = data[10];
    const int32_t format = SubstanceFormatToTextureFormat(read.format);
    const int32_t levels = read.mipCount == 0 ? CalculateMipMapCount(read.width, read.height) : read.mipCount;
    // Ties the dimensions to the buffer's length. WriteCacheFile, for one, works out how much to
    // read from a result's dimensions alone, so a shorter buffer would be read past its end.
    if (format < 0 || read.width == 0 || read.height == 0 ||
        static_cast<uint64_t>(ComputeMipChainSize(read.width, read.height, format, levels)) != size)
        return false;
    read.pixels = SubstanceSystem::OnMalloc(size, 16);
    if (read.pixels == nullptr)
        return false;
    Lz4Decompressor decompressor;
    // decompressed goes in as the room in the buffer and is compared with u afterwards, so a block
    // that yields fewer bytes is refused too.
    size_t sourceSize = compressed, decompressed = size;
    if (!decompressor.Decompress(data + kHeaderSize, &sourceSize, read.pixels, &decompressed) || decompressed != size)
    {
        SubstanceSystem::OnFree(read.pixels);
        return false;
    }
    result = read;
    return true;
}

// The pixels stay the caller's. On false the caller has to delete the path and drop its name from
// the list, as WriteCache does.
bool WriteCacheFile(const core::string& path, const SubstanceTextureResult& result)
{
    const int32_t format = SubstanceFormatToTextureFormat(result.format);
    const int32_t levels = result.mipCount == 0 ? CalculateMipMapCount(result.width, result.height) : result.mipCount;
    const int64_t size = format < 0 ? 0 : ComputeMipChainSize(result.width, result.height, format, levels);
    if (size <= 0 || result.pixels == nullptr)
    {
        ErrorString("Error while writing compressed cache data");
        return false;
    }
    Lz4Compressor compressor;
    const size_t bound = compressor.GetMaxCompressedSize(static_cast<size_t>(size));
    // One buffer holds the header and the worst-case block, so the file goes out in a single
    // write. The exits above own nothing yet; later paths meet at the OnFree below.
    auto* buffer = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(bound + kHeaderSize, 16));
    if (buffer == nullptr)
    {
        ErrorString(Format("Could not allocate %d bytes for cache data compression", static_cast<int>(bound)).c_str());
        return false;
    }
    size_t compressed = bound;
    bool ok = compressor.Compress(result.pixels, static_cast<size_t>(size), buffer + kHeaderSize, &compressed);
    if (!ok)
        ErrorString("LZ4 compression failure during cache data compression");
    else
    {
        Store32(buffer, kCacheMagic);
        // Low byte first, as ReadCacheFile expects: a width of 1024 (0x0400) is stored as 00 04.
        buffer[4] = static_cast<uint8_t>(result.width);
        buffer[5] = static_cast<uint8_t>(result.width >> 8);
        buffer[6] = static_cast<uint8_t>(result.height);
        buffer[7] = static_cast<uint8_t>(result.height >> 8);
        buffer[8] = result.format;
        buffer[9] = result.channelOrder;
        buffer[10] = result.mipCount;
        buffer[11] = 0;
        Store32(buffer + 12, static_cast<uint32_t>(compressed));
        Store32(buffer + 16, static_cast<uint32_t>(size));
        // No room in the cache: not written (the caller deletes what was there).
        if (!MakeCacheRoom(compressed + kHeaderSize))
            ok = false;
        else if (!(ok = WriteBytesToFile(buffer, compressed + kHeaderSize, path)))
            ErrorString("Error while writing compressed cache data");
    }
    SubstanceSystem::OnFree(buffer);
    return ok;
}
}  // namespace

// Null removes the host. The call blocks while a callback is running, so once it returns the
// previous callbacks and their user pointer are no longer in use here.
void SetSubstanceCacheHost(const SubstanceCacheHost* host)
{
    std::lock_guard<std::mutex> lock(s_HostLock);
    s_HasHost = host != nullptr;
    s_Host = host != nullptr ? *host : SubstanceCacheHost{};
}

// A folder set on the system wins over the host's, and the host is not even asked then. The name
// is the sixteen hash bytes in plain decimal, so bytes 1, 0, 255 contribute "10255"; another
// spelling would no longer find the folders already written.
core::string SubstanceSystem::CacheFolderOf(const uint8_t hash[16]) const
{
    core::string name;
    for (int i = 0; i < 16; ++i)
        name += Format("%u", static_cast<unsigned>(hash[i]));
    const core::string hosted = m_CacheFolderSet ? core::string() : HostCacheFolder();
    return (hosted.empty() ? m_CacheFolder : hosted) + "/" + name;
}

// True means that no output with a texture is left to compute. On false, cached still names the
// outputs that were read, and their pixels are already in m_CurrentResults, so Generate computes
// just the rest.
bool SubstanceSystem::ReadCache(SubstanceRequest& request, std::set<uint32_t>& cached)
{
    if (!UsesCache(request))
        return false;
    const core::string folder = CacheFolderOf(request.hash);
    CreateDirectoryRecursive(folder);
    std::set<core::string> names = ReadInfo(folder);
    if (names.empty())
        return false;
    // From here on, each return has to release the hold first.
    HoldCacheFolder(folder, true);
    bool all = true;
    for (const SubstanceOutputRecord& output : request.outputs)
    {
        if (output.textureID == 0)
            continue;
        const core::string name = FileName(output.packageUid);
        SubstanceTextureResult result;
        if (names.count(name) != 0 && ReadCacheFile(folder + "/" + name, result))
        {
            cached.insert(output.packageUid);
            SubstanceTextureResult& slot = m_CurrentResults[output.textureID];
            OnFree(slot.pixels);
            slot = result;
            continue;
        }
        // Reached for an unlisted file as well as a rejected one, so a leftover that "__info" does
        // not name is removed rather than read.
        DeleteFileOrDirectory(folder + "/" + name);
        names.erase(name);
        all = false;
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        HoldCacheFolder(folder, false);
        return false;
    }
    // Written even when nothing was dropped, which renews the time at the head of "__info".
    WriteInfo(folder, names);
    HoldCacheFolder(folder, false);
    return all;
}

// Expects m_CurrentResults to hold the finished pixels, which it reads but does not free. The
// written flag is set after a non-empty list has been stored, so a later call for the same request
// returns at once.
void SubstanceSystem::WriteCache(SubstanceRequest& request, const std::set<uint32_t>& cached)
{
    if (!UsesCache(request) || (request.flags & kProceduralFlagCacheWritten) != 0)
        return;
    const core::string folder = CacheFolderOf(request.hash);
    CreateDirectoryRecursive(folder);
    HoldCacheFolder(folder, true);
    std::set<core::string> names = ReadInfo(folder);
    for (const auto& [textureID, result] : m_CurrentResults)
        for (const SubstanceOutputRecord& output : request.outputs)
            if (output.textureID == textureID)
            {
                // Outputs that ReadCache took from their files are still on disk and in the list,
                // so they are not compressed again.
                if (cached.count(output.packageUid) == 0)
                {
                    const core::string name = FileName(output.packageUid);
                    if (WriteCacheFile(folder + "/" + name, result))
                        names.insert(name);
                    else
                    {
                        DeleteFileOrDirectory(folder + "/" + name);
                        names.erase(name);
                    }
                }
                break;
            }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        HoldCacheFolder(folder, false);
        return;
    }
    // The list follows the files, so a new name appears in it once its file has been written.
    WriteInfo(folder, names);
    HoldCacheFolder(folder, false);
    request.flags |= kProceduralFlagCacheWritten;
}
