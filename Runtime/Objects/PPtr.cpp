/*
 * Turns instance ids into objects and into file identifiers. Resolution tries the objects in
 * memory first and falls back to the persistent manager, with separate paths for the loading
 * thread and for lookups under the creation lock. The identifier functions forward to the same
 * manager, and the converter class wraps them for transfers.
 */
#include "Runtime/Objects/PPtr.h"

Object* ReadObjectFromPersistentManager(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->ReadObject(instanceID) : nullptr;
}

Object* ResolveInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // The map lookup takes the map's read lock, so resolving is safe while other threads create
    // or delete objects.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

Object* ResolvePPtrForTransfer(int32_t instanceID, bool loadingThread)
{
    if (!loadingThread)
        return ResolveInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManager();
    // The manager receives the id directly, negative ones included; the in-memory lookup below
    // serves only when there is no manager.
    if (manager != nullptr)
        return manager->ReadObjectThreaded(instanceID);
    ObjectCreationAutoLock lock;
    return Object::IDToPointer(instanceID);
}

// Bit 0 of flags selects the locked lookup, which never starts a load: it finds a registered
// object or one that is being loaded. Without the bit this is a plain ResolveInstanceID.
Object* Object::IDToPointerLocked(int32_t instanceID, uint32_t flags)
{
    if ((flags & 1u) == 0)
        return ResolveInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        // The inner scope releases the lock before the manager is asked.
        ObjectCreationAutoLock lock;
        if (Object* object = IDToPointer(instanceID))
            return object;
    }
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->GetObjectBeingLoaded(instanceID) : nullptr;
}

void InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    else
        identifier = SerializedObjectIdentifier();
}

void SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->SerializedObjectIdentifierToInstanceID(identifier, instanceID);
    else
        instanceID = 0;
}

namespace
{
class PersistentManagerIdentifierConverter : public SerializedObjectIdentifierConverter
{
public:
    SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
    {
        // The leading :: on the call is needed: the member of the same name hides the free
        // function.
        SerializedObjectIdentifier identifier;
        ::InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
        return identifier;
    }
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier) override
    {
        int32_t instanceID = 0;
        ::SerializedObjectIdentifierToInstanceID(identifier, instanceID);
        return instanceID;
    }
};
}  // namespace

SerializedObjectIdentifierConverter& GetPersistentManagerIdentifierConverter()
{
    // Created on first use and shared by all callers; it has no fields, so sharing carries no
    // state between transfers.
    static PersistentManagerIdentifierConverter converter;
    return converter;
}
