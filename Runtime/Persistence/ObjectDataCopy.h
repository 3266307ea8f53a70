#pragma once
// Services built on the transfer functions: copying the serialized state of one engine object
// into another of the same class, and collecting every object reachable from a root through
// persistent pointers (loading them as needed).
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferTypes.h"

class Object;

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, TransferOptions options);
void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, TransferOptions options);
// Errors ("Source and Destination Types do not match" and the write and read errors) are reported.
void CopyObjectData(Object& source, Object& destination);

// Collects ids: follows a pointer only when its meta flags hold kStrongPPtrMask (0x40).
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& target) : m_Target(target) {}
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override;

private:
    std::set<int32_t>& m_Target;
};

// The object's reset, its smart reset and, with awake, its set-up as a newly created object
// (objects the scripting layer creates at run time).
void ResetAndAwake(Object& object, bool awake);

// Every id reachable from root, root included.
void CollectReferencedObjects(Object& root, std::set<int32_t>& out);
