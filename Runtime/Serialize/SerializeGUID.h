#pragma once
// The serialized form of a GUID, the same for every transfer kind: four fields "data[0]" ..
// "data[3]", each an "unsigned int" of 4 bytes with no meta flags, in word order.
//
// TransferGUID works with any transfer object that offers
//     template <class T> void Transfer(T& value, const char* name, MetaFlags metaFlags);
// for 32-bit unsigned words; each transfer kind gives the field its own meaning (type-tree
// building, reading, byte-swapped reading, reading against a stored type tree, writing). A field
// that a safe reader finds absent must leave the word unchanged.
#include <cstdint>

#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Field names of the serialized form, in order.
inline constexpr const char* kGUIDFieldNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
// The type name of each field, taken from the common strings.
inline constexpr const char* kGUIDFieldTypeName = kCommonStringNames.unsigned_int;
inline constexpr int32_t kGUIDFieldByteSize = 4;
static_assert(sizeof(GUID::data[0]) == kGUIDFieldByteSize);

// noFlags is the transfer's "no meta flags" value; pass it when the transfer takes its own flag
// type rather than an integer.
template <class TransferFunction, class MetaFlags = int32_t>
inline void TransferGUID(GUID& guid, TransferFunction& transfer, MetaFlags noFlags = MetaFlags(0))
{
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(guid.data[i], kGUIDFieldNames[i], noFlags);
}

// A GUID as a field of its own ("GUID": the four words above); arrays of GUIDs move as one block
// in native byte order.
template <>
struct SerializeTraits<GUID>
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr uint32_t kMinimumStreamedSize = sizeof(GUID);
    static const char* GetTypeString(const void* = nullptr) { return "GUID"; }

    template <class TransferFunction>
    static void Transfer(GUID& data, TransferFunction& transfer)
    {
        TransferGUID(data, transfer);
    }
};
