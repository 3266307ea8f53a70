#include "Runtime/Player/AssetReferenceStorage.h"

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

// Instance id -> count. Open addressing over a power-of-two bucket table (at least 32 buckets,
// grown at one half and shrunk at one fifth full, rebuilt without deleted entries), quadratic
// probing, Robert Jenkins' integer hash; id 0 marks an empty bucket and -1 a deleted one.
class AssetReferenceStorageTable : public core::IntHashMap<int32_t>
{
public:
    AssetReferenceStorageTable() : core::IntHashMap<int32_t>(0, -1, MemLabel::AssetReference) {}
};

namespace
{
constexpr int32_t kEmptyID = 0;
constexpr int32_t kDeletedID = -1;

constinit RegisteredStatic<AssetReferenceStorage> s_Storage(MemLabel::AssetReference, 16, "AssetReferenceStorage", "",
                                                            kRegisteredStaticCreateByStartupList, 0);

void ReportRootsCallback(const void* userData, GarbageCollectorState& collector)
{
    static_cast<const AssetReferenceStorage*>(userData)->ReportRoots(collector);
}

void CreateRecord(void*) { CreateAssetReferenceStorage(); }
void DestroyRecord(void*) { DestroyAssetReferenceStorage(); }
}  // namespace

AssetReferenceStorage::AssetReferenceStorage() : m_Table(VEXRA_NEW(AssetReferenceStorageTable, MemLabel::AssetReference)())
{
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    VEXRA_DELETE(m_Table, MemLabel::AssetReference);
}

void AssetReferenceStorage::AddReference(int32_t instanceID)
{
    if (instanceID == kEmptyID || instanceID == kDeletedID)
        return;
    ++(*m_Table)[instanceID];
}

void AssetReferenceStorage::Release(int32_t instanceID)
{
    if (instanceID == kEmptyID || instanceID == kDeletedID)
        return;
    const auto found = m_Table->find(instanceID);
    if (found == m_Table->end())
        return;
    if (--found->second <= 0)
        m_Table->erase(found);
}

int32_t AssetReferenceStorage::GetReferenceCount(int32_t instanceID) const
{
    if (instanceID == kEmptyID || instanceID == kDeletedID)
        return 0;
    const auto found = m_Table->find(instanceID);
    return found != m_Table->end() ? found->second : 0;
}

size_t AssetReferenceStorage::GetHeldCount() const
{
    return m_Table->size();
}

size_t AssetReferenceStorage::GetBucketCount() const
{
    return m_Table->bucket_count();
}

void AssetReferenceStorage::ReportRoots(GarbageCollectorState& collector) const
{
    // The iterator walks the buckets in order and skips empty and deleted ones.
    for (const auto& entry : *m_Table)
        MarkInstanceIDAsRoot(entry.first, collector);
}

AssetReferenceStorage* GetAssetReferenceStorage()
{
    return s_Storage.Get();
}

AssetReferenceHandle::~AssetReferenceHandle()
{
    if (m_InstanceID == 0)
        return;
    if (AssetReferenceStorage* storage = GetAssetReferenceStorage())
        storage->Release(m_InstanceID);
}

void CreateAssetReferenceStorage()
{
    if (s_Storage.Get() != nullptr)
        return;
    RegisteredStatic<AssetReferenceStorage>::Create(&s_Storage);
    GetGlobalCallbackArrays().collectGarbageRoots.Register(&ReportRootsCallback, s_Storage.Get());
}

void DestroyAssetReferenceStorage()
{
    AssetReferenceStorage* storage = s_Storage.Get();
    if (storage == nullptr)
        return;
    GetGlobalCallbackArrays().collectGarbageRoots.Unregister(&ReportRootsCallback, storage);
    RegisteredStatic<AssetReferenceStorage>::Destroy(&s_Storage);
}

void RegisterAssetReferenceStorageStatic()
{
    s_Storage.RegisterWithCallbacks(&CreateRecord, &DestroyRecord);
}
