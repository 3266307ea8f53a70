/*
 * Adapts the current asset-bundle cache to the callback table of the procedural generator, so that
 * material folders share its quota, its eviction and its in-use set; no state is kept here.
 */
#include "Runtime/AssetBundles/ProceduralCacheHost.h"

#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Files/FileUtilities.h"

namespace
{
core::string HostFolder(void*)
{
    return GetCachingManager().GetCurrentCache().GetFolder(core::string(), true);
}

bool ReadHostInfo(const core::string& folder, std::vector<core::string>& names, void*)
{
    dynamic_array<core::string> listed(MemLabel::TempAlloc);
    // Asking for the names makes the read check them, so a file that names something outside the
    // folder fails and leaves the caller's list untouched.
    if (!ReadFolderInfo(folder, nullptr, &listed))
        return false;
    names.assign(listed.begin(), listed.end());
    return true;
}

void WriteHostInfo(const core::string& folder, const std::vector<core::string>& names, void*)
{
    dynamic_array<core::string> listed(MemLabel::TempAlloc);
    for (const core::string& name : names)
        listed.push_back(name);
    WriteFolderInfo(folder, listed);
}

bool MakeHostRoom(uint64_t bytes, void*)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    return cache.GetAvailableSpace() >= bytes || cache.FreeSpace(bytes);
}

void HoldHostFolder(const core::string& folder, bool held, void*)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    if (held)
    {
        cache.MarkFolderInUse(folder);
        return;
    }
    cache.ReleaseFolder(folder);
    // The hold has ended by now; a folder still on disk is measured afresh and replaces its
    // earlier entry, as its files may have changed meanwhile.
    if (IsDirectoryCreated(folder))
        cache.AddFolderToIndex(folder, static_cast<int64_t>(GetFolderSize(folder)));
    else
        cache.RemoveFolderFromIndex(folder);
}

const SubstanceCacheHost kHost = {&HostFolder, &ReadHostInfo, &WriteHostInfo, &MakeHostRoom, &HoldHostFolder, nullptr};
}  // namespace

const SubstanceCacheHost& GetCachingManagerSubstanceHost()
{
    return kHost;
}
