/*
 * Derives from the path of an archive's first node the folder its files are mounted under.
 */
#include "Runtime/AssetBundles/ArchiveMountPoint.h"

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

core::string GetArchiveDirectoryName(const core::string& firstNodePath)
{
    core::string result;
    if (BeginsWith(firstNodePath, "CustomAssetBundle") || BeginsWith(firstNodePath, "CAB"))
    {
        result += firstNodePath;
        result += "/";
    }
    else if (BeginsWith(firstNodePath, "BuildPlayer"))
    {
        // The folders are cut off before the extension:
        // "BuildPlayer-Main/BuildPlayer-Main.sharedAssets" gives "BuildPlayer-Main/".
        result += DeletePathNameExtension(GetLastPathNameComponent(firstNodePath));
        result += "/";
    }
    return result;
}

core::string GetArchiveMountPoint(const core::string& firstNodePath)
{
    core::string result("archive:/");
    result += GetArchiveDirectoryName(firstNodePath);
    return result;
}
