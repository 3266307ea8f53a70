#pragma once
// PPtr<T>: a persistent pointer to an engine object of class T. In memory it is the object's
// instance id (0 = null); in a serialized file it is a file index ("m_FileID", 4 bytes) and a path
// id ("m_PathID", 8 bytes), 12 bytes with no padding. Dereferencing resolves the id through the
// instance-id map, else loads the object through the persistent manager.
//
// A PPtr<T> only answers objects that are of class T (or derived): an id that names an object of
// another class reads as null.
#include <cstdint>
#include <type_traits>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferTypes.h"

// The wire form of a persistent pointer: the two fields back to back.
inline constexpr size_t kPPtrFileIDSize = sizeof(int32_t);
inline constexpr size_t kPPtrPathIDSize = sizeof(int64_t);
inline constexpr size_t kPPtrWireSize = kPPtrFileIDSize + kPPtrPathIDSize;
static_assert(kPPtrWireSize == 12 && kPPtrWireSize == kPPtrStreamedSize, "a persistent pointer is 12 bytes in a file");


// Id resolution.
// 0 gives null; the instance-id map's object when it holds the id; otherwise the persistent
// manager's ReadObject (ids > 0 only).
Object* ResolveInstanceID(int32_t instanceID);
// Null for ids <= 0; otherwise PersistentManager::ReadObject.
Object* ReadObjectFromPersistentManager(int32_t instanceID);
// With the loading-thread option the persistent manager's loading-thread read, else ResolveInstanceID.
Object* ResolvePPtrForTransfer(int32_t instanceID, bool loadingThread);
// Forward to the persistent manager; without one the identifier is {0, 0} and the id 0.
void InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
void SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID);

// The instance id a persistent-pointer field stores for an object (0 for null).
inline int32_t GetInstanceIDFrom(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Converts through the process's persistent manager (InstanceIDToSerializedObjectIdentifier and
// SerializedObjectIdentifierToInstanceID above), for transfers that read or write a serialized
// file without a converter of their own.
SerializedObjectIdentifierConverter& GetPersistentManagerIdentifierConverter();

// The persistent-pointer transfer, for PPtr fields and for fields holding an instance id:
// - writing: with kReadWriteFromSerializedFile the id is converted to its file identifier (the
//   transfer's converter when it has one, else the persistent manager); without it the id goes
//   into m_FileID and m_PathID is 0;
// - reading: the two fields are read and converted back the same way (without the option the
//   m_FileID value is the instance id; m_PathID is ignored);
// - remapping: the remapper maps the id and the field takes the result when it writes back.
// Kinds with a TransferPPtr of their own (the binary kinds, the remapper) keep the wire form and
// byte order; other kinds get the two named fields.
template <class TransferFunction>
void TransferPPtrInstanceID(int32_t& instanceID, TransferFunction& transfer)
{
    SerializedObjectIdentifierConverter* converter = transfer.GetIdentifierConverter();
    const bool useManager = converter == nullptr && transfer.NeedsInstanceIDRemapping() && !transfer.IsRemapPPtrTransfer() &&
                            GetPersistentManager() != nullptr;
    if constexpr (requires { transfer.TransferPPtr(instanceID); })
    {
        if (useManager)
        {
            transfer.SetIdentifierConverter(&GetPersistentManagerIdentifierConverter());
            transfer.TransferPPtr(instanceID);
            transfer.SetIdentifierConverter(nullptr);
        }
        else
        {
            transfer.TransferPPtr(instanceID);
        }
    }
    else
    {
        if (useManager)
            converter = &GetPersistentManagerIdentifierConverter();
        SerializedObjectIdentifier identifier;
        if (transfer.IsWritingPPtr())
        {
            if (transfer.NeedsInstanceIDRemapping() && converter != nullptr)
                identifier = converter->InstanceIDToSerializedObjectIdentifier(instanceID);
            else
                identifier.fileID = instanceID;
        }
        transfer.Transfer(identifier.fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(identifier.pathID, "m_PathID", kHideInEditorMask);
        if (transfer.IsReadingPPtr())
        {
            if (transfer.NeedsInstanceIDRemapping() && converter != nullptr)
                instanceID = converter->SerializedObjectIdentifierToInstanceID(identifier);
            else
                instanceID = identifier.fileID;
        }
    }
}

// An immediate pointer (a field holding the object pointer itself, like a component's game
// object): serialized exactly like a persistent pointer to the object's id, and turned back into
// a pointer while reading (ResolvePPtrForTransfer, on the loading thread without further loads) or
// after a remap with write-back (ResolveInstanceID). An id that names an object of another class
// reads as null.
template <class T, class TransferFunction>
void TransferImmediatePointer(T*& pointer, TransferFunction& transfer)
{
    int32_t instanceID = GetInstanceIDFrom(pointer);
    TransferPPtrInstanceID(instanceID, transfer);
    if (!transfer.IsReadingPPtr())
        return;
    Object* object = transfer.IsRemapPPtrTransfer()
                         ? ResolveInstanceID(instanceID)
                         : ResolvePPtrForTransfer(instanceID, transfer.IsThreadedSerialization());
    pointer = object != nullptr && object->IsDerivedFrom(T::GetClassTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

template <class T>
class PPtr
{
public:
    using value_type = T;
    // Readers bound stored pointer counts by the 12 bytes each pointer takes in a stream.
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;

    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(GetInstanceIDFrom(object)) {}
    template <class U>
    PPtr(const PPtr<U>& other) requires std::is_convertible_v<U*, T*> : m_InstanceID(other.GetInstanceID()) {}
    static PPtr FromInstanceID(int32_t instanceID)
    {
        PPtr result;
        result.m_InstanceID = instanceID;
        return result;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }
    // Whether the object is loaded or can be loaded (does not load it).
    bool IsValid() const { return m_InstanceID != 0 && Object::IsInstanceIDLoadedOrLoadable(m_InstanceID); }

    // The object, loading it when needed; null when missing or of another class.
    T* Get() const { return Cast(ResolveInstanceID(m_InstanceID)); }
    // The object only when it is loaded now.
    T* GetIfLoaded() const { return Cast(Object::IDToPointer(m_InstanceID)); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // "PPtr<ClassName>".
    static const char* GetTypeString() { return T::kPPtrTypeName; }
    // "m_FileID" (int) and "m_PathID" (SInt64), see TransferPPtrInstanceID.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtrInstanceID(m_InstanceID, transfer);
    }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator!=(const PPtr& a, const PPtr& b) { return a.m_InstanceID != b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

private:
    static T* Cast(Object* object)
    {
        return object != nullptr && object->IsDerivedFrom(T::GetClassTypeStatic()) ? static_cast<T*>(object) : nullptr;
    }

    int32_t m_InstanceID = 0;
};
static_assert(sizeof(PPtr<Object>) == 4, "a persistent pointer is an instance id in memory");
