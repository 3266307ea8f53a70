#pragma once
// BlobRecordPtr<T>: the element of a blob list of records, an offset pointer to one record. Stored
// as its target ("OffsetPtr" with one child "data" of the record's type); a transfer that meets a
// null element makes a default record there first (BlobTransfer.h's offset-pointer rule). Its
// transfer is BlobRecordPtrTransfer.h's.
#include "Runtime/AnimationEvaluation/OffsetPtr.h"

template <class T>
class BlobRecordPtr : public OffsetPtr<T>
{
public:
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlobRecordPtr<int>) == 8);
