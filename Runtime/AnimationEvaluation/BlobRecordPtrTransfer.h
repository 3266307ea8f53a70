#pragma once
// The transfer of BlobRecordPtr<T> in every kind, for the source files that transfer lists of
// records (it includes every transfer kind, through BlobTransfer.h).
#include "Runtime/AnimationEvaluation/BlobRecordPtr.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"

template <class T>
template <class TransferFunction>
void BlobRecordPtr<T>::Transfer(TransferFunction& transfer)
{
    orvane::blob::OffsetPtrField<T> field{*this};
    field.Transfer(transfer);
}
