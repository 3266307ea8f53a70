#pragma once
// The application's well-known folders. On this platform they come from the environment, never
// from a fixed machine path:
//   VEXRA_BUNDLE_PATH   the application bundle (default: the folder of the running executable);
//   VEXRA_SANDBOX_PATH  the sandbox with Documents, Library and Library/Caches (default: HOME).
// Each is read once and kept (the start-up reads them before other threads run).
#include "Runtime/Core/Containers/String.h"

// The folder that holds the running executable, without a trailing '/'; empty when it cannot be
// found. The data folder is this path joined with "Data".
core::string GetApplicationContentsPath();
// GetApplicationContentsPath joined with "Data"; empty when the contents path is.
core::string GetApplicationDataPath();

const char* IOSGetBundlePath();
// The sandbox folder itself (empty when neither variable is set).
const char* IOSGetSandboxPath();
const char* IOSGetDocumentsPath();
const char* IOSGetLibraryPath();
const char* IOSGetCachesPath();
// Sets (exclude true) or removes the exclude-from-backup mark of the path, the extended attribute
// "user.com.apple.MobileBackup" holding the byte 1. Greater than 0 on success; 0 when the path is
// missing, the file system refuses user attributes, or (removing) the path carries no mark.
int IOSSetExcludedFromBackup(const char* path, bool exclude);
// Forgets the kept folders, so that the next call reads the environment again (tests).
void ResetPlatformFolders();
