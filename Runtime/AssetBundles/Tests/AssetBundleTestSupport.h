#pragma once
// The set-up of the bundle tests that load files: a file system over a fresh folder, the player's
// classes with the asset bundle's own registration, and a persistent manager; the "archive:/"
// file system goes at the end.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Platform/PlatformFolders.h"

#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

class AssetBundleFilesTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
        StartPlayerObjectModel();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        StopPlayerObjectModel();
        DestroyAssetBundleFileSystem();
        FilesTest::TearDown();
    }
};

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

// Makes the file one that nobody can delete (the file system's immutable flag; without the right to
// set it, a folder its owner may not write), or undoes that. False when neither can be done.
bool SetUndeletable(const std::string& file, bool undeletable);
