/*
 * Supplies the answers of a manager that knows no files, along with the process-wide manager
 * pointer and a per-thread count of live scopes. Derived managers override the operations and are
 * published through SetPersistentManager.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <atomic>


namespace
{
// Constant initialization makes the pointer null before any dynamic initializer runs, so early
// callers get null.
constinit std::atomic<PersistentManager*> gPersistentManager{nullptr};
// A count and not a flag, so that leaving an inner scope keeps the outer one active.
thread_local constinit int32_t t_ReferencesLoadOnRequest = 0;
}

PersistentManager::~PersistentManager() = default;

// The base knows no files: nothing is loaded. Callers look in the instance-id map first.
Object* PersistentManager::ReadObject(int32_t)
{
    return nullptr;
}

Object* PersistentManager::ReadObjectThreaded(int32_t)
{
    return nullptr;
}

Object* PersistentManager::GetObjectBeingLoaded(int32_t)
{
    return nullptr;
}

void PersistentManager::MakeObjectUnpersistent(int32_t, UnpersistMode)
{
}

bool PersistentManager::IsInstanceIDInAnyFile(int32_t)
{
    return false;
}

void PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t, SerializedObjectIdentifier& identifier)
{
    // The output is overwritten even without a match, so no earlier value remains in it.
    identifier = SerializedObjectIdentifier();
}

void PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier&, int32_t& instanceID)
{
    instanceID = 0;
}

int PersistentManager::InsertFileIdentifier(const FileIdentifier&, bool)
{
    return -1;
}

int PersistentManager::InsertPathName(const core::string&, bool)
{
    return -1;
}

core::string PersistentManager::PathNameForIndex(int)
{
    return core::string();
}

PersistentManager* GetPersistentManager()
{
    // Pairs with the release store below: a thread that sees the pointer also sees the manager's
    // construction.
    return gPersistentManager.load(std::memory_order_acquire);
}

void SetPersistentManager(PersistentManager* manager)
{
    gPersistentManager.store(manager, std::memory_order_release);
}

ReferencesLoadOnRequestScope::ReferencesLoadOnRequestScope() { ++t_ReferencesLoadOnRequest; }

ReferencesLoadOnRequestScope::~ReferencesLoadOnRequestScope() { --t_ReferencesLoadOnRequest; }

bool ReferencesLoadOnRequestScope::IsActive() { return t_ReferencesLoadOnRequest > 0; }
