#pragma once
// AssetBundle (class 142): the object that stands for an opened asset-bundle archive whose
// serialized files are mounted under "archive:/". It names every asset the bundle offers (the
// container, keyed by asset path; several entries may share a path), the objects to load with
// each asset (a run of the preload table), the bundle's registry name, the bundles it depends on
// and whether it carries scenes (its container keys are then scene paths).
//
// Stored layout, version 3: m_Name, m_PreloadTable (vector of PPtr<Object>), m_Container (map of
// pair {first: string, second: AssetInfo}), m_MainAsset (AssetInfo), m_RuntimeCompatibility
// (unsigned int), m_AssetBundleName (string), m_Dependencies (vector of string),
// m_IsStreamedSceneAssetBundle (bool, then alignment). The checked reader also takes version 1
// (m_Container as a map of string -> PPtr<Object> and a bare PPtr<Object> m_MainAsset, nothing
// else) and version 2 (no m_RuntimeCompatibility); both leave m_RuntimeCompatibility 0.
//
// The bundle holds one reference to the archive's reader, handed over by the loader and released
// by unloading (never by the destructor), the folder its loading created (a cache folder or a
// "mem:/" folder) and whether that folder belongs to the asset-bundle cache. Main thread only,
// except the read-only queries, which the loading thread puts while the bundle is registered.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/ConstantString.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr uint32_t kMinimumStreamedSize = 8 + 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// One container entry, stored as a map pair.
struct AssetBundleContainerEntry
{
    core::string first{MemLabel::String};
    AssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr uint32_t kMinimumStreamedSize = 4 + 20;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

class AssetBundle : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
public:
    // Ordered by key bytes (a prefix first), equal keys in insertion order.
    using Container = dynamic_array<AssetBundleContainerEntry>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool HasPersistentData() const override { return true; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Appends the preload run of the entry whose asset is the object, in table order; false (the
    // output unchanged) when no entry names it. A run that leaves the table appends nothing.
    bool GetPreloadData(int32_t assetInstanceID, dynamic_array<int32_t>& out) const;
    // The container keys of a scene bundle, in container order; nothing for other bundles.
    void GetScenePaths(std::vector<core::string>& out) const;
    // The entries stored under the path, in container order.
    std::pair<const AssetBundleContainerEntry*, const AssetBundleContainerEntry*> GetPathRange(const core::string& path) const;

    // Filling a bundle in code (the tools and tests): adds an entry in key order, then rebuilds
    // the lookup.
    void AddAsset(const core::string& path, int32_t instanceID, int32_t preloadIndex, int32_t preloadSize);
    void RebuildAssetLookup();

    const Container& GetContainer() const { return m_Container; }
    const dynamic_array<PPtr<Object> >& GetPreloadTable() const { return m_PreloadTable; }
    dynamic_array<PPtr<Object> >& EditPreloadTable() { return m_PreloadTable; }
    const AssetInfo& GetMainAsset() const { return m_MainAsset; }
    void SetMainAsset(const AssetInfo& info) { m_MainAsset = info; }
    const char* GetAssetBundleName() const { return m_AssetBundleName.c_str(); }
    void SetAssetBundleName(const char* name) { m_AssetBundleName.Create(name); }
    const std::vector<ConstantString>& GetDependencies() const { return m_Dependencies; }
    std::vector<ConstantString>& EditDependencies() { return m_Dependencies; }
    bool IsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    void SetIsStreamedSceneAssetBundle(bool value) { m_IsStreamedSceneAssetBundle = value; }
    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    void SetRuntimeCompatibility(uint32_t value) { m_RuntimeCompatibility = value; }

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object> > m_PreloadTable{MemLabel::DynamicArray};
    Container m_Container{MemLabel::DynamicArray};
    // Asset instance id -> index of the first container entry that names it.
    std::unordered_map<int32_t, size_t> m_AssetLookup;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    core::string m_DataPath{MemLabel::String};
    bool m_DataPathIsCached = false;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    void SortContainer();
};

// Takes the bundle out of every registry: its names, its objects (destroyed with unloadAll,
// otherwise cut loose from their files), the bundle object, its serialized files, the archive
// and the file the bundle owned.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAll);
// The folder a bundle's loading created: released to the cache when cached, otherwise deleted
// (with the memory file system's use of it); nothing for an empty path.
void ReleaseAssetBundleDataPath(const core::string& path, bool cached);
