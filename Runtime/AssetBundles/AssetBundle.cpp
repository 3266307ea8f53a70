/*
 * Reads and writes the asset bundle object and answers queries on its container. Reading converts
 * the stored version to the current members, sorts the container by path and rebuilds the map from
 * asset instance id to container index. GetPathRange relies on that order and GetPreloadData on
 * that map, so code that changes the container must restore both, as AddAsset does.
 */
#include "Runtime/AssetBundles/AssetBundle.h"

#include <algorithm>

#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(AssetBundle)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AssetBundle)

namespace
{
constexpr uint32_t kAssetBundleHideFlags = 61;

// A container entry of the first stored layout: the asset without a preload run.
struct AssetBundleContainerEntryVersion1
{
    core::string first{MemLabel::String};
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    // Four bytes for the key and twelve for the reference.
    static constexpr uint32_t kMinimumStreamedSize = 4 + 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Compares the path alone, so entries sharing a path count as equal and their relative order is
// left to the sort or insertion.
bool EntryKeyLess(const AssetBundleContainerEntry& a, const AssetBundleContainerEntry& b) { return a.first < b.first; }
}  // namespace

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle() = default;

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const bool reading = transfer.IsReading();
    // Versions 1 and 2 do not store this value, and without the reset the member's default of 1
    // would survive reading them.
    if (reading)
        m_RuntimeCompatibility = 0;

    if (reading && transfer.IsStoredVersion(1))
    {
        dynamic_array<AssetBundleContainerEntryVersion1> entries(MemLabel::TempAlloc);
        transfer.TransferWithTypeString(entries, "m_Container", "map");
        PPtr<Object> mainAsset;
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const AssetBundleContainerEntryVersion1& entry : entries)
        {
            AssetBundleContainerEntry converted;
            converted.first = entry.first;
            // The preload index and size stay 0, an empty run, so GetPreloadData finds the asset
            // but appends nothing.
            converted.second.asset = entry.second;
            m_Container.push_back(converted);
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        SortContainer();
        RebuildAssetLookup();
        return;
    }

    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    if (reading)
        m_Container.clear();
    transfer.TransferWithTypeString(m_Container, "m_Container", "map");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    // Skipped only when reading version 2; writing always includes it.
    if (!(reading && transfer.IsStoredVersion(2)))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

    core::string name(m_AssetBundleName.c_str());
    transfer.Transfer(name, "m_AssetBundleName");
    // A name missing from the data leaves the current one in place; the dependencies below follow
    // the same rule.
    if (reading && transfer.DidReadLastProperty())
        m_AssetBundleName.Create(name.c_str());

    dynamic_array<core::string> dependencies(MemLabel::TempAlloc);
    if (!reading)
        for (const ConstantString& dependency : m_Dependencies)
            dependencies.emplace_back(dependency.c_str());
    transfer.Transfer(dependencies, "m_Dependencies");
    if (reading && transfer.DidReadLastProperty())
    {
        m_Dependencies.clear();
        for (const core::string& dependency : dependencies)
            m_Dependencies.emplace_back(dependency.c_str());
    }

    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();

    if (reading)
        SortContainer();
    RebuildAssetLookup();
}

void AssetBundle::SortContainer()
{
    // Stored containers are in key order already; a stable sort keeps equal keys as read.
    if (!std::is_sorted(m_Container.begin(), m_Container.end(), &EntryKeyLess))
        std::stable_sort(m_Container.begin(), m_Container.end(), &EntryKeyLess);
}

void AssetBundle::RebuildAssetLookup()
{
    m_AssetLookup.clear();
    // emplace does not replace an existing key, so an asset named by entries 2 and 5 maps to 2.
    for (size_t i = 0; i < m_Container.size(); ++i)
        m_AssetLookup.emplace(m_Container[i].second.asset.GetInstanceID(), i);
}

bool AssetBundle::GetPreloadData(int32_t assetInstanceID, dynamic_array<int32_t>& out) const
{
    const auto found = m_AssetLookup.find(assetInstanceID);
    if (found == m_AssetLookup.end())
        return false;
    const AssetInfo& info = m_Container[found->second].second;
    // Downloaded data: a run outside the table (negative, or past its end in 64 bits) is skipped.
    const int64_t first = info.preloadIndex;
    // Added in 64 bits because 2147483647 + 1 would overflow 32. With a table of 10, index 8 and
    // size 2 end at 10 and fit; size 3 ends at 11, so nothing is appended, yet the result is true
    // because the asset was found.
    const int64_t end = first + static_cast<int64_t>(info.preloadSize);
    if (first < 0 || info.preloadSize < 0 || end > static_cast<int64_t>(m_PreloadTable.size()))
        return true;
    for (int64_t i = first; i < end; ++i)
        out.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
    return true;
}

void AssetBundle::GetScenePaths(std::vector<core::string>& out) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const AssetBundleContainerEntry& entry : m_Container)
        out.push_back(entry.first);
}

std::pair<const AssetBundleContainerEntry*, const AssetBundleContainerEntry*> AssetBundle::GetPathRange(
    const core::string& path) const
{
    AssetBundleContainerEntry key;
    key.first = path;
    // A binary search, correct only on a sorted container. An unknown path gives two equal
    // pointers, and a change to the container can invalidate both.
    const auto range = std::equal_range(m_Container.begin(), m_Container.end(), key, &EntryKeyLess);
    return {range.first, range.second};
}

void AssetBundle::AddAsset(const core::string& path, int32_t instanceID, int32_t preloadIndex, int32_t preloadSize)
{
    AssetBundleContainerEntry entry;
    entry.first = path;
    entry.second.preloadIndex = preloadIndex;
    entry.second.preloadSize = preloadSize;
    entry.second.asset = PPtr<Object>::FromInstanceID(instanceID);
    AssetBundleContainerEntry key;
    key.first = path;
    // upper_bound inserts behind entries with the same path, which keeps them in insertion order.
    m_Container.insert(std::upper_bound(m_Container.begin(), m_Container.end(), key, &EntryKeyLess), entry);
    // The insertion moves every later entry up by one, so the stored indices must be computed
    // again.
    RebuildAssetLookup();
}
