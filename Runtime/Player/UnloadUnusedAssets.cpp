/*
 * Runs a mark and sweep over the loaded engine objects. A collector that lives for one run
 * snapshots the objects into entries, maps the ids of the still unmarked ones to entry positions,
 * drains its work lists until they yield nothing more, and destroys what stayed unmarked. Native
 * references arrive through each object's transfer and managed ones through the scripting liveness
 * walk, and both end in MarkID. The phases must keep their order, because MarkID looks only in the
 * map and the deletion relies on finished marks. The queued operation runs the same collection
 * from its main-thread integration.
 */
#include "Runtime/Player/UnloadUnusedAssets.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

namespace
{
// An object carrying this bit becomes a root in FindLiveObjects even when nothing refers to it.
constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 32;
// Null until a query is installed; MarkObjects then leaves this source of roots out.
constinit AssetBundleKeptObjectsQuery gAssetBundleKeptObjects = nullptr;

// A null on either side gives false, so a class name the registry does not know matches no object
// instead of crashing the classification.
bool IsClass(const ClassType* type, const ClassType* base)
{
    return type != nullptr && base != nullptr && type->IsDerivedFrom(base);
}
}  // namespace

// Entries are addressed by index in the map and in the work list. No entry is added after
// FindLiveObjects, so an index stays valid until DeleteObjects clears the list.
class UnusedAssetCollector
{
public:
    explicit UnusedAssetCollector(bool scanScripts) : m_ScanScripts(scanScripts)
    {
        m_GameObject = FindTypeByName("GameObject");
        m_Transform = FindTypeByName("Transform");
        m_AssetBundle = FindTypeByName("AssetBundle");
        m_MonoBehaviour = FindTypeByName("MonoBehaviour");
        m_Component = FindTypeByName("Component");
        // Objects of these classes are marked but not searched for references. Names the registry
        // does not know are left out of the list.
        static const char* const kLeafClasses[] = {"MonoScript", "NetworkManager", "ResourceManager", "PreloadData",
                                                   "Texture", "Texture2D", "LowerResBlitTexture", "Texture3D",
                                                   "Texture2DArray", "Cubemap", "RenderTexture", "Mesh", "TagManager"};
        for (const char* name : kLeafClasses)
            if (const ClassType* type = FindTypeByName(name))
                m_LeafClasses.push_back(type);
    }

    int32_t Run()
    {
        const double start = GetTimeSinceStartup();
        const size_t liveBefore = Object::GetLoadedObjectCount();
        FindLiveObjects();
        const double found = GetTimeSinceStartup();
        // Entries marked during classification are left out. A later MarkID on such a root misses
        // the map, which has the same effect as finding it already marked.
        for (uint32_t i = 0; i < m_Entries.size(); ++i)
            if (!m_Entries[i].marked)
                m_Map.emplace(m_Entries[i].object->GetInstanceID(), i);
        const double mapped = GetTimeSinceStartup();
        MarkObjects();
        const double marked = GetTimeSinceStartup();
        // Marking runs the transfer code of many classes, and an object loaded by it would have no
        // entry in the snapshot: it could be neither marked nor destroyed in this run. The
        // mismatch is only logged, and the deletion still goes ahead.
        if (Object::GetLoadedObjectCount() != liveBefore)
            ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
        const int32_t destroyed = DeleteObjects();
        const double end = GetTimeSinceStartup();
        PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", destroyed,
                     static_cast<int>(Object::GetLoadedObjectCount()));
        PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                     (end - start) * 1000.0, (found - start) * 1000.0, (mapped - found) * 1000.0,
                     (marked - mapped) * 1000.0, (end - marked) * 1000.0);
        return destroyed;
    }

    // Marks without recursion, since MarkEntry only queues the entry for the loop in MarkObjects.
    // An id missing from the map is ignored: it may belong to a root, to an object left out of the
    // snapshot or to one that is not loaded, and nothing is loaded to follow it.
    void MarkID(int32_t instanceID)
    {
        auto it = m_Map.find(instanceID);
        if (it != m_Map.end())
            MarkEntry(it->second);
    }

private:
    struct Entry
    {
        Object* object;
        bool marked;
    };

    void FindLiveObjects()
    {
        dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(GetObjectClassType(), objects, true);
        m_Entries.reserve(objects.size());
        for (Object* object : objects)
        {
            const ClassType* type = object->GetType();
            const bool keepFlag = (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0;
            bool root = keepFlag;
            // Asset bundles get no entry, so the sweep cannot destroy them and their own
            // references are not followed. The objects they keep come from the query in
            // MarkObjects.
            if (IsClass(type, m_AssetBundle))
                continue;
            // Persistent objects skip this block, so even a game object or component stored in a
            // file is a root only through its hide flag.
            if (!object->IsPersistent())
            {
                // Scene objects are never unloaded; they are reached through their components.
                if (IsClass(type, m_GameObject) || IsClass(type, m_Transform))
                    continue;
                if (IsClass(type, m_Component))
                {
                    const bool attached = static_cast<Component*>(object)->GetGameObjectPtr() != nullptr;
                    // A scene component such as a renderer is a root, and so is a behaviour
                    // attached to a game object. A behaviour without one is a root only if its
                    // hide flag says so; otherwise a reference must reach it. Non-persistent
                    // objects that are not components follow that same rule.
                    root = !IsClass(type, m_MonoBehaviour) || attached || root;
                }
            }
            m_Entries.push_back(Entry{object, false});
            // The entry is pushed first because MarkEntry works on its index. The map does not
            // exist yet, which is why this does not go through MarkID.
            if (root)
                MarkEntry(static_cast<uint32_t>(m_Entries.size() - 1));
        }
    }

    // Compares for the exact class, so a class derived from a listed one is still traversed unless
    // it is listed itself.
    bool IsLeaf(const ClassType* type) const
    {
        for (const ClassType* leaf : m_LeafClasses)
            if (type == leaf)
                return true;
        return false;
    }

    void MarkEntry(uint32_t index)
    {
        Entry& entry = m_Entries[index];
        if (entry.marked)
            return;
        // Set before the entry is queued, so an entry enters the work list at most once and
        // reference cycles come to an end.
        entry.marked = true;
        if (!IsLeaf(entry.object->GetType()))
            m_Work.push_back(index);
    }

    // Called by the managed walk with the collector as its user pointer. It only notes the id, and
    // the loop in MarkObjects does the marking later. Wrappers with no native object behind them
    // are skipped.
    static void OnManagedReference(System::Object* managed, void* self)
    {
        if (Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(managed)))
            static_cast<UnusedAssetCollector*>(self)->m_Reported.push_back(object->GetInstanceID());
    }

    void MarkObjects()
    {
        for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
            if (Object* manager = GetGameManagerIfExists(slot))
                MarkID(manager->GetInstanceID());
        if (gAssetBundleKeptObjects != nullptr)
        {
            dynamic_array<int32_t> kept(MemLabel::TempAlloc);
            gAssetBundleKeptObjects(kept);
            for (int32_t id : kept)
                MarkID(id);
        }
        // m_Liveness stays null when the scan is off or the class is not found, and that also
        // switches off the managed step in Traverse.
        ScriptingClassPtr objectClass = Scripting::FindEngineAssemblyClass("Object");
        if (m_ScanScripts && objectClass != nullptr)
            m_Liveness = Scripting::LivenessBegin(objectClass, &OnManagedReference, this);
        GarbageCollectorState roots;
        // With the collector set, MarkInstanceIDAsRoot marks each id as the callback reports it,
        // instead of only listing it.
        roots.m_Collector = this;
        CollectGarbageRoots(roots);
        Scripting::LivenessFromStatics(m_Liveness);
        // Alternates between the two lists until both are empty. If a reported id 7 maps to entry
        // 3, MarkID queues 3, and the next pass traverses it before another reported id is taken.
        // Stopping when only one list is empty would leave reachable objects unmarked, and they
        // would be destroyed.
        for (;;)
        {
            while (!m_Work.empty())
            {
                // Taken off the list before the traversal, since Traverse pushes onto the same
                // list.
                const uint32_t index = m_Work.back();
                m_Work.pop_back();
                Traverse(*m_Entries[index].object);
            }
            if (m_Reported.empty())
                break;
            const int32_t id = m_Reported.back();
            m_Reported.pop_back();
            MarkID(id);
        }
        Scripting::LivenessEnd(m_Liveness);
        m_Liveness = nullptr;
    }

    // Receives the references an object's transfer visits. Returning the id unchanged means
    // nothing is remapped, and 0 stands for an empty reference.
    struct Reporter : GenerateIDFunctor
    {
        UnusedAssetCollector* collector = nullptr;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            if (id != 0)
                collector->MarkID(id);
            return id;
        }
    };

    void Traverse(Object& object)
    {
        const ClassType* type = object.GetType();
        // Scene transforms got no entry, so a transform here was persistent when the snapshot was
        // taken. Marking its game object, its children and its parent keeps the whole hierarchy of
        // a stored object, whichever transform was reached first.
        if (IsClass(type, m_Transform))
        {
            Transform& transform = static_cast<Transform&>(object);
            if (object.IsPersistent() && transform.GetGameObjectPtr() != nullptr)
                MarkID(transform.GetGameObjectPtr()->GetInstanceID());
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
                MarkID(transform.GetChild(i).GetInstanceID());
            if (transform.GetParent() != nullptr)
                MarkID(transform.GetParent()->GetInstanceID());
            return;
        }
        // Every other class: its references through its transfer; a behaviour's managed instance
        // also goes to the managed walk, which reports what its fields reference.
        Reporter reporter;
        reporter.collector = this;
        // Gathering: managers that keep assets only on request (the shader name map) hide them.
        RemapPPtrTransfer transfer(kGatherReferencedAssets, false);
        transfer.SetGenerateIDFunctor(&reporter);
        object.VirtualTransfer(transfer);
        if (m_Liveness != nullptr && IsClass(type, m_MonoBehaviour))
            Scripting::LivenessFromRoot(m_Liveness, static_cast<ScriptingObject*>(object.GetCachedScriptingObject()));
    }

    int32_t DeleteObjects()
    {
        // Ids are collected rather than pointers, because destroying one object can take others on
        // the list with it and leave their pointers dangling.
        dynamic_array<int32_t> doomed(MemLabel::TempAlloc);
        for (const Entry& entry : m_Entries)
            if (!entry.marked)
                doomed.push_back(entry.object->GetInstanceID());
        m_Entries.clear();
        m_Map.clear();
        // Unloaded, not destroyed in their files: an asset of a file keeps its instance id and its
        // place in the file, so that its next use reads it again (a resource loaded after an
        // unload). Every doomed object first, since destroying a game object takes its components.
        for (int32_t id : doomed)
            if (Object* object = Object::IDToPointer(id))
                object->SetIsPersistent(false);
        // Each id is looked up again, and objects already gone are not counted. A game object
        // listed ahead of its two doomed components adds 1 to the result, not 3.
        int32_t destroyed = 0;
        for (int32_t id : doomed)
            if (Object* object = Object::IDToPointer(id))
            {
                DestroyObject(object);
                ++destroyed;
            }
        return destroyed;
    }

    bool m_ScanScripts;
    const ClassType* m_GameObject;
    const ClassType* m_Transform;
    const ClassType* m_AssetBundle;
    const ClassType* m_MonoBehaviour;
    const ClassType* m_Component;
    dynamic_array<const ClassType*> m_LeafClasses{MemLabel::TempAlloc};
    dynamic_array<Entry> m_Entries{MemLabel::TempAlloc};
    // From instance id to position in m_Entries.
    std::unordered_map<int32_t, uint32_t> m_Map;
    // Parentheses, not braces: braces would pick the element-list constructor and store the
    // label's value as a first element.
    dynamic_array<uint32_t> m_Work = dynamic_array<uint32_t>(MemLabel::TempAlloc);
    // Ids from the managed walk that still wait for MarkID. Duplicates do no harm, as the second
    // one finds its entry marked.
    dynamic_array<int32_t> m_Reported = dynamic_array<int32_t>(MemLabel::TempAlloc);
    cv::LivenessState* m_Liveness = nullptr;
};

// Also works outside a collection: with no collector set, the ids just gather in m_Roots for the
// caller to read.
void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector)
{
    if (instanceID == 0)
        return;
    collector.m_Roots.push_back(instanceID);
    if (collector.m_Collector != nullptr)
        collector.m_Collector->MarkID(instanceID);
}

void CollectGarbageRoots(GarbageCollectorState& collector)
{
    GetGlobalCallbackArrays().collectGarbageRoots.Invoke(collector);
}

void SetAssetBundleKeptObjectsQuery(AssetBundleKeptObjectsQuery query)
{
    gAssetBundleKeptObjects = query;
}

int32_t UnloadUnusedAssets(bool includeScriptReferences)
{
    UnusedAssetCollector collector(includeScriptReferences);
    return collector.Run();
}

namespace
{
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptReferences)
        : m_IncludeScriptReferences(includeScriptReferences)
    {
    }
    // The loading thread closes the serialized files nothing keeps open (they reopen on demand).
    // Every operation ahead of this one has been integrated by now, since scene loads and this
    // operation hold the thread until then, so no read of theirs is under way.
    void Perform() override
    {
        if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
            manager->UnloadUnusedStreams();
    }
    void IntegrateMainThread() override
    {
        UnloadUnusedAssets(m_IncludeScriptReferences);
        SetProgress(1.0f);
    }
    bool ThreadMayContinue() override { return false; }

private:
    bool m_IncludeScriptReferences;
};
}  // namespace

AsyncOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences)
{
    UnloadUnusedAssetsOperation* operation =
        VEXRA_NEW(UnloadUnusedAssetsOperation, MemLabel::Manager)(includeScriptReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
