#pragma once
// The set-up of the bundle tests that load files: a file system over a fresh folder, the
// platform folders (and the asset-bundle cache) in a sandbox below it, the player's classes with
// the asset bundle's own registration, and a persistent manager; the "archive:/" file system and
// the cache go at the end.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

// The platform folders (and with them the asset-bundle cache, in the sandbox's Library) in a
// folder of the test's own; leaving stops the cache's scan, before the file system goes.
inline void EnterCacheSandbox(const std::string& sandbox)
{
    std::filesystem::create_directories(sandbox + "/Library");
    setenv("VEXRA_SANDBOX_PATH", sandbox.c_str(), 1);
    ResetPlatformFolders();
    ShutdownCachingManager();
}
inline void LeaveCacheSandbox()
{
    ShutdownCachingManager();
    unsetenv("VEXRA_SANDBOX_PATH");
    ResetPlatformFolders();
}

class AssetBundleFilesTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // A cached bundle's folder is released to the cache: the cache is the test's own.
        EnterCacheSandbox(Path("sandbox"));
        SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
        StartPlayerObjectModel();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        StopPlayerObjectModel();
        DestroyAssetBundleFileSystem();
        LeaveCacheSandbox();
        FilesTest::TearDown();
    }
};

// Makes the file one that nobody can delete (the file system's immutable flag; without the right to
// set it, a folder its owner may not write), or undoes that. False when neither can be done.
bool SetUndeletable(const std::string& file, bool undeletable);
