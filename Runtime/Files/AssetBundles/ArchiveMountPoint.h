#pragma once
#include "Runtime/Core/Containers/String.h"

// "archive:/" followed by the folder under which an asset bundle's files are mounted, derived
// from the path of the archive's first node.
core::string GetArchiveMountPoint(const core::string& firstNodePath);
