#pragma once
// The set-up of the bundle tests that load files: a file system over a fresh folder, the player's
// classes with the asset bundle's own registration, and a persistent manager; the "archive:/"
// file system goes at the end.
#include "Runtime/Files/Tests/FilesTestSupport.h"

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
