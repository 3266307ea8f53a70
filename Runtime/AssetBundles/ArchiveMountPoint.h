#pragma once
#include "Runtime/Core/Containers/String.h"

// The folder under which an asset bundle's files are mounted, derived from the path of the
// archive's first node: the path itself for "CustomAssetBundle" and "CAB" names, the last
// component without its extension for "BuildPlayer" names, else empty; always followed by "/"
// when not empty.
core::string GetArchiveDirectoryName(const core::string& firstNodePath);
// "archive:/" followed by GetArchiveDirectoryName.
core::string GetArchiveMountPoint(const core::string& firstNodePath);
