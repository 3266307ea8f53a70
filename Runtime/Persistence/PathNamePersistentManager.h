#pragma once
// The persistent manager that names serialized files by path: it gives each file a serialized
// file index, opens files on demand, maps instance ids to (file index, local id) pairs and back
// (InstanceIDRemapper), and loads objects, on the loading thread or the main thread, into a
// pending table from which the main thread integrates them.
//
// Locks, always taken in this order when nested: the main lock (streams, path names, maps,
// remapper, reading file index), the pending lock (the pending-object table), the
// object-creation lock of the object model. The external-names lock is innermost.
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"

class AwakeQueue;

inline bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.fileID != b.fileID ? a.fileID < b.fileID : a.pathID < b.pathID;
}
inline bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.fileID == b.fileID && a.pathID == b.pathID;
}

// Instance ids of objects of serialized files: positive even ids handed out the first time a
// (file index, local id) pair is asked for, never reused. No lock of its own.
class InstanceIDRemapper
{
public:
    bool InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    int32_t IdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    void SetActiveRange(int32_t first, int32_t last, int32_t fileIndex);
    void ClearActiveRange();
    void RemoveInstanceID(int32_t instanceID);
    void RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& outIDs);
    void CollectLoadedInstanceIDs(int32_t fileIndex, std::set<int32_t>& out) const;
    struct Record
    {
        SerializedObjectIdentifier identifier;
        int32_t instanceID;
    };
    void ResolveIdentifiers(dynamic_array<Record>& records, bool sort) const;
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int32_t value) { m_HighestInstanceID = value; }

private:
    std::map<SerializedObjectIdentifier, int32_t> m_IdentifierToID;
    std::map<int32_t, SerializedObjectIdentifier> m_IDToIdentifier;
    int32_t m_HighestInstanceID = 0;
    int32_t m_ActiveFirst = 0;
    int32_t m_ActiveLast = 0;
    int32_t m_ActiveFile = -1;
};

struct StreamSlot
{
    SerializedFile* file = nullptr;
    int64_t highestLocalID = 0;
    dynamic_array<int64_t>* deletedLocalIDs = nullptr;
    int32_t loadResult = 0;
};

struct LoadProgress
{
    using Callback = void (*)(Object* object, void* userData);
    float* output = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;
};

class PathNamePersistentManager : public PersistentManager, public GameManagerFileAccess
{
public:
    PathNamePersistentManager();
    ~PathNamePersistentManager() override;

    // --- Path names and indexes (callers hold the main lock) ---
    int InsertFileIdentifier(const FileIdentifier& identifier, bool create) override;
    int InsertPathName(const core::string& pathName, bool create) override;
    core::string PathNameForIndex(int index) override;
    FileIdentifier FileIdentifierForIndex(int index);

    // --- Streams ---
    StreamSlot& GetStream(int index);
    SerializedFile* GetSerializedFile(const core::string& pathName);
    bool IsStreamLoaded(const core::string& pathName);
    bool LoadExternalStream(const core::string& pathName, const core::string& absolutePath, uint32_t options,
                            uint32_t baseOffset, uint32_t length);
    void UnloadStream(const core::string& pathName, bool freeDeletedList);
    bool IsExternalStream(const core::string& pathName);
    void UnloadUnusedStreams();
    core::string GetLoadErrorMessage(const core::string& pathName);
    void SetPathRemap(const core::string& pathName, const core::string& target);
    core::string ResolveStreamPath(const core::string& pathName);
    void Lock() { m_MainLock.Lock(); }
    void Unlock() { m_MainLock.Unlock(); }
    size_t GetStreamCount() const { return m_Streams.size(); }
    // The global index of a file's local external index (its m_FileID numbering), or -1.
    int LocalToGlobalFileIndex(int fileIndex, int localIndex) const;
    int GlobalToLocalFileIndex(int fileIndex, int globalIndex) const;

    // --- Instance ids ---
    void SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) override;
    void InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) override;
    int32_t GetInstanceIDInFile(const core::string& pathName, int64_t pathID);
    SerializedFile* GetFileContainingObject(const SerializedObjectIdentifier& identifier);
    bool IsObjectAvailableInFile(int32_t instanceID);
    void DetachObjectFromFile(int32_t instanceID, bool destroyed);
    bool ForgetFileInstanceIDs(const core::string& pathName);
    void CollectLoadedObjectIDs(const core::string& pathName, std::set<int32_t>& out);
    const ClassType* GetStoredType(int32_t instanceID);
    const ClassType* GetStoredTypeInFile(const core::string& pathName, int64_t pathID);
    void GetObjectIDsInFile(const core::string& pathName, dynamic_array<int64_t>& outPathIDs);
    void GetObjectIDsAndTypesInFile(const core::string& pathName, dynamic_array<int64_t>& outPathIDs,
                                    dynamic_array<const ClassType*>& outTypes);
    // One entry per id, in order: the stored type (null when unknown) and, in the second form,
    // the identifier ((-1, 0) when unknown).
    void GetStoredTypes(const int32_t* instanceIDs, size_t count, dynamic_array<const ClassType*>& outTypes);
    void GetStoredTypes(const int32_t* instanceIDs, size_t count, dynamic_array<const ClassType*>& outTypes,
                        dynamic_array<SerializedObjectIdentifier>& outIdentifiers);
    bool InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }
    void SetActiveWriteFileIndex(int index) { m_ActiveWriteFileIndex = index; }

    // --- Loading ---
    Object* ReadObject(int32_t instanceID) override;
    Object* ReadObjectThreaded(int32_t instanceID) override { return GetOrProduceObject(instanceID); }
    Object* GetObjectBeingLoaded(int32_t instanceID) override { return GetCompletedPendingObject(instanceID); }
    void MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode) override
    {
        DetachObjectFromFile(instanceID, mode == kDestroyFromFile);
    }
    bool IsInstanceIDInAnyFile(int32_t instanceID) override { return IsObjectAvailableInFile(instanceID); }

    void LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress, bool sortByFile);
    int LoadFile(const core::string& pathName, const int64_t* pathIDs, int32_t* outIDs, int count, bool preallocate,
                 LoadProgress& progress);
    int LoadFileCompletely(const core::string& pathName);
    Object* GetOrProduceObject(int32_t instanceID);
    Object* GetCompletedPendingObject(int32_t instanceID);
    Object* GetPendingObject(int32_t instanceID);
    // Entered with the pending lock held; releases it.
    Object* TakeCompletedObject(int32_t instanceID);
    // The main thread's per-frame integration: null (and nothing waits) when the pending lock is
    // busy or the object is not read yet.
    Object* TryTakeCompletedObject(int32_t instanceID);
    void ExtractPendingObjects(const int32_t* instanceIDs, int count, AwakeQueue& queues);
    void CollectPendingObjectIDs(dynamic_array<int32_t>& out);
    void IntegrateAllPending();
    bool ReloadFromDisk(Object& object);
    // While held, an object the main thread reads leaves the objects it references unread (they
    // are not produced into the pending table; the loading thread's reads are not affected): their
    // instance ids are kept, and each loads when it is first dereferenced or at
    // LoadHeldReferences, whichever comes first. The player holds them for its first managers,
    // whose shaders are built only once the graphics device exists.
    void HoldReferences(bool hold);
    // Loads the held references that are not loaded yet, with what they reference, as one batch
    // woken together, and forgets them. Main thread.
    void LoadHeldReferences();
    size_t GetPendingCount();
    Mutex& GetPendingLock() { return m_PendingLock; }

    // --- The game-manager loaders' access ---
    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) override;
    void LoadObjects(const int32_t* instanceIDs, size_t count) override;
    bool LoadFileCompletely(const char* path) override;
    void ListStoredObjects(const char* path, dynamic_array<int64_t>& localFileIDs,
                           dynamic_array<const ClassType*>& classes) override;

private:
    struct PendingObject
    {
        int32_t instanceID;
        Object* object;
        bool readComplete;
        bool loadRequested;
    };
    using IndexMap = std::vector<std::pair<int, int>>;

    void MapExternalReferences(int index);
    // The name under which an external reference of the file at referencingPath is known.
    core::string ResolveSiblingPath(const core::string& referencingPath, const core::string& pathName);
    void CloseStream(StreamSlot& slot, bool freeDeletedList);
    Object* ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, int32_t instanceID);
    PendingObject* GetOrProducePendingEntry(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                            int32_t instanceID, bool requested);
    Object* LoadObjectFromFile(int32_t instanceID, const SerializedObjectIdentifier& identifier, SerializedFile* file,
                               bool persistent);
    Object* LoadObject(int32_t instanceID);
    // The ids in the pending table, sorted: taken before a main-thread read, they are the objects
    // of loads under way elsewhere (a scene the loading thread read), which that read's flush
    // leaves pending for their own load to integrate.
    std::vector<int32_t> PendingIDs();
    // Reads what is pending unread and integrates everything pending but othersPending, until
    // nothing else is left.
    void FlushPending(const std::vector<int32_t>& othersPending);
    void IntegratePending(const std::vector<int32_t>& othersPending);
    void LoadUnrequestedPending();
    static void ProgressStep(LoadProgress& progress);
    static void MapInsert(IndexMap& map, int key, int value);
    static int MapFind(const IndexMap& map, int key);

    dynamic_array<StreamSlot> m_Streams;
    std::vector<IndexMap> m_GlobalToLocal;
    std::vector<IndexMap> m_LocalToGlobal;
    InstanceIDRemapper m_Remapper;
    std::vector<std::pair<core::string, core::string>> m_PathRemap;
    int32_t m_ReadingFileIndex = -1;
    int32_t m_ActiveWriteFileIndex = -1;
    bool m_HoldReferences = false;
    std::vector<int32_t> m_HeldReferences;
    std::set<core::string> m_ExternalStreamNames;
    Mutex m_MainLock;
    Mutex m_PendingLock;
    Mutex m_ExternalNamesLock;
    std::unordered_map<int32_t, PendingObject> m_Pending;
    std::map<core::string, int> m_PathNameIndex;
    std::vector<core::string> m_PathNames;
};

// Creates the one manager (global, and the game managers' file access); destroys it.
void CreatePersistentManager();
void DestroyPersistentManager();
PathNamePersistentManager* GetPathNamePersistentManager();
