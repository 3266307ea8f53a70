#pragma once
// The collection of unused assets: lists every live engine object, keeps scene objects and game
// managers, marks what is reachable from the roots (the classification's roots, the game
// managers, the asset bundles' objects, the collectGarbageRoots callbacks, and the engine objects
// that managed objects reference), and destroys the unmarked assets. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class AsyncOperation;
class UnusedAssetCollector;

class GarbageCollectorState
{
public:
    explicit GarbageCollectorState(MemoryLabel label = MemLabel::TempAlloc) : m_Roots(label) {}

    // The ids marked as roots by the callbacks, in marking order.
    const dynamic_array<int32_t>& GetRoots() const { return m_Roots; }

private:
    friend void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector);
    friend class UnusedAssetCollector;
    dynamic_array<int32_t> m_Roots;
    UnusedAssetCollector* m_Collector = nullptr;   // set while a collection runs
};

// Marks the object of the id as reachable (the collection keeps it); 0 marks nothing.
void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector);
// Asks every collectGarbageRoots callback for its roots.
void CollectGarbageRoots(GarbageCollectorState& collector);

// The instance ids the loaded asset bundles keep alive; installed by the asset-bundle manager.
using AssetBundleKeptObjectsQuery = void (*)(dynamic_array<int32_t>& instanceIDs);
void SetAssetBundleKeptObjectsQuery(AssetBundleKeptObjectsQuery query);

// Runs one collection; with the flag the engine objects referenced from managed objects are
// kept. Prints "Unloading %d unused Assets ..." and the phase timings. Returns the number of
// objects destroyed.
int32_t UnloadUnusedAssets(bool includeScriptReferences = true);

// A collection as an asynchronous operation, queued on the preload manager: the loading thread
// stays idle until the main thread has run the collection (with the flag as above) as the
// operation's integration, so no object is read while unmarked ones are destroyed. The progress
// reaches 1 once the collection has run. The caller owns one reference.
AsyncOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences);
