#pragma once
// The persistent manager: maps instance ids to objects of serialized files and loads them.
//
// This is the interface the object model calls. The manager that names serialized files by path
// derives from it and stores its one instance with SetPersistentManager; until then
// GetPersistentManager answers null and the object model works on the instance-id map alone.
// The base behaviour of each operation is that of a manager that knows no files.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferTypes.h"   // SerializedObjectIdentifier: file index and path id

class Object;
struct FileIdentifier;

// Modes of PersistentManager::MakeObjectUnpersistent.
enum UnpersistMode : int32_t
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
};

class PersistentManager
{
public:
    PersistentManager() = default;
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The object of the id, loaded from its file when it is not loaded yet; null when the id
    // belongs to no file. Base: null (callers look in the instance-id map first).
    virtual Object* ReadObject(int32_t instanceID);
    // For the loading thread: the instance-id map, then the objects being loaded, then a read on
    // the calling thread. Base: null (callers look in the instance-id map first).
    virtual Object* ReadObjectThreaded(int32_t instanceID);
    // The object being loaded for the id once its data has been read, else null. Base: null.
    virtual Object* GetObjectBeingLoaded(int32_t instanceID);
    // Nothing when the object is loaded and not persistent; otherwise drops the id's file mapping
    // (mode kDestroyFromFile first drops what is kept for the loaded object) and clears the
    // loaded object's persistent bit. Base: nothing (no file knows the id).
    virtual void MakeObjectUnpersistent(int32_t instanceID, UnpersistMode mode);
    // Whether the id names an object of a serialized file. Base: false.
    virtual bool IsInstanceIDInAnyFile(int32_t instanceID);
    // The identifier of the object in the file being written. Base: {0, 0}.
    virtual void InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
    // The instance id of the identifier, a new positive id the first time it is seen. Base: 0.
    virtual void SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID);

    // Serialized file indexes (PathNamePersistentManager names files by path). Base: no files.
    virtual int InsertFileIdentifier(const FileIdentifier& identifier, bool create);
    virtual int InsertPathName(const core::string& pathName, bool create);
    virtual core::string PathNameForIndex(int index);
};

// The one persistent manager of the process, or null.
PersistentManager* GetPersistentManager();
// Stores the process's manager (null to forget it); the caller keeps ownership.
void SetPersistentManager(PersistentManager* manager);

// While one is alive on a thread, the persistent pointers that thread reads from a file only name
// their objects: the read does not bring what they reference into its batch, and each of those
// objects loads when it is first dereferenced. For stored tables of assets that load on request
// (the resource paths), which would otherwise load every asset they list with the table.
class ReferencesLoadOnRequestScope
{
public:
    ReferencesLoadOnRequestScope();
    ~ReferencesLoadOnRequestScope();
    ReferencesLoadOnRequestScope(const ReferencesLoadOnRequestScope&) = delete;
    ReferencesLoadOnRequestScope& operator=(const ReferencesLoadOnRequestScope&) = delete;
    // Whether a scope is alive on the calling thread.
    static bool IsActive();
};
