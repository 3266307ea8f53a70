#include "Runtime/Platform/PlatformFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

core::string GetApplicationContentsPath()
{
    // The kernel's link to the running executable. A target longer than the file system's path
    // limit could not be used as a path anyway: empty.
    char buffer[kFilePathBufferSize + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) > kMaxFilePathLength)
        return core::string();
    return DeleteLastPathNameComponent(core::string(buffer, static_cast<size_t>(length)));
}

core::string GetApplicationDataPath()
{
    const core::string contents = GetApplicationContentsPath();
    if (contents.empty())
        return contents;
    return AppendPathName(contents, core::string("Data"));
}

namespace
{
struct Folders
{
    bool known = false;
    core::string bundle, sandbox, documents, library, caches;
};

Folders& GetFolders()
{
    static Mutex s_Lock;
    static Folders s_Folders;
    Mutex::AutoLock lock(s_Lock);
    if (!s_Folders.known)
    {
        const char* bundle = std::getenv("VEXRA_BUNDLE_PATH");
        s_Folders.bundle = bundle != nullptr && bundle[0] != 0 ? core::string(bundle) : GetApplicationContentsPath();
        const char* sandbox = std::getenv("VEXRA_SANDBOX_PATH");
        if (sandbox == nullptr || sandbox[0] == 0)
            sandbox = std::getenv("HOME");
        const core::string root = sandbox != nullptr ? core::string(sandbox) : core::string();
        s_Folders.sandbox = root;
        if (!root.empty())
        {
            s_Folders.documents = AppendPathName(root, core::string("Documents"));
            s_Folders.library = AppendPathName(root, core::string("Library"));
            s_Folders.caches = AppendPathName(s_Folders.library, core::string("Caches"));
        }
        s_Folders.known = true;
    }
    return s_Folders;
}
}  // namespace

const char* IOSGetBundlePath() { return GetFolders().bundle.c_str(); }
const char* IOSGetSandboxPath() { return GetFolders().sandbox.c_str(); }
const char* IOSGetDocumentsPath() { return GetFolders().documents.c_str(); }
const char* IOSGetLibraryPath() { return GetFolders().library.c_str(); }
const char* IOSGetCachesPath() { return GetFolders().caches.c_str(); }

void ResetPlatformFolders()
{
    Folders& folders = GetFolders();
    folders = Folders();
}

int IOSSetExcludedFromBackup(const char* path, bool exclude)
{
    // The mark is the extended attribute the platform's backup looks for, in Linux's user
    // namespace. A file system that refuses user attributes answers failure, like a missing path;
    // removing a mark the file does not carry fails too.
    static const char kName[] = "user.com.apple.MobileBackup";
    if (path == nullptr)
        return 0;
    int result;
    if (exclude)
    {
        const char value = 1;
        result = ::setxattr(path, kName, &value, 1, 0);
    }
    else
        result = ::removexattr(path, kName);
    return result == 0 ? 1 : 0;
}
