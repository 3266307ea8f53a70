#pragma once
// Counted references to engine objects that the collection of unused assets must keep: every
// instance id held here is reported as a root (collectGarbageRoots), so its object is never
// unloaded as unused. A holder gives its reference back when it goes away, usually through an
// AssetReferenceHandle (the animation playables hold their assets so).
//
// One process-wide storage, created by its start-up record and destroyed by its clean-up record.
// Main thread only (object destruction and the collection run there); no lock.
#include <cstddef>
#include <cstdint>

class GarbageCollectorState;
class AssetReferenceStorageTable;

class AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // One more reference to the object of the id. Ids 0 and -1 cannot be held and are ignored.
    void AddReference(int32_t instanceID);
    // Gives back one reference; the id leaves the storage when its count reaches 0. An id the
    // storage does not hold changes nothing.
    void Release(int32_t instanceID);
    int32_t GetReferenceCount(int32_t instanceID) const;
    size_t GetHeldCount() const;
    size_t GetBucketCount() const;

    // Marks every held id as a root, in bucket order.
    void ReportRoots(GarbageCollectorState& collector) const;

private:
    AssetReferenceStorageTable* m_Table;
};

// The process-wide storage, or null outside its lifetime.
AssetReferenceStorage* GetAssetReferenceStorage();

// One counted reference, given back when the handle is destroyed.
class AssetReferenceHandle
{
public:
    AssetReferenceHandle() = default;
    // Takes over one reference the caller added.
    explicit AssetReferenceHandle(int32_t instanceID) : m_InstanceID(instanceID) {}
    ~AssetReferenceHandle();
    AssetReferenceHandle(const AssetReferenceHandle&) = delete;
    AssetReferenceHandle& operator=(const AssetReferenceHandle&) = delete;

    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    int32_t m_InstanceID = 0;   // 0: no reference
};

// The record "AssetReferenceStorage" in the start-up and clean-up list.
void RegisterAssetReferenceStorageStatic();
// The record's steps. Creation makes the empty storage (when none exists) and registers its root
// callback with collectGarbageRoots; destruction unregisters it and frees the storage.
void CreateAssetReferenceStorage();
void DestroyAssetReferenceStorage();
