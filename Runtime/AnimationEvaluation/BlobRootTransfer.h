#pragma once
// The transfer of a constant stored as an object's blob: its stored size field, then the root
// record, with the transfer's current allocator set to the owner's chained allocator. For the
// source files of the constants' owner transfers (it includes every transfer kind).
//
// A read into an owner without a constant reserves the stored size as one block for the new
// blob when the size is plausible for the bytes of the object (a blob is at most a small multiple
// of its stream: counts become count and offset, float3 four floats) and tells the caller when it
// is not (sizeRefused: the constant is then still read, into blocks of the allocator's own size);
// without any storage the stored constant is read past and dropped. The write makes a default
// constant (create) where there is none.
#include <type_traits>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"

namespace orvane::blob
{
// A stored blob size larger than this past twice the object's bytes cannot come from them.
inline constexpr uint64_t kBlobSizeSlack = 16384;

template <class TransferFunction>
uint64_t ObjectByteCount(TransferFunction& transfer)
{
    const CachedReader& cache = transfer.GetCachedReader();
    return cache.GetRangeEnd() - cache.GetRangeStart();
}

template <class T, class TransferFunction>
void TransferBlobRoot(TransferFunction& transfer, T*& constant, uint32_t& size, memory::ChainedAllocator& allocator,
                      bool& sizeRefused, const char* sizeName, const char* name, T* (*create)(memory::Allocator&))
{
    sizeRefused = false;
    transfer.Transfer(size, sizeName);
    void* previous = transfer.GetUserData();
    transfer.SetUserData(static_cast<memory::Allocator*>(&allocator));
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        T description;
        transfer.Transfer(constant != nullptr ? *constant : description, name);
    }
    else
    {
        if (constant == nullptr)
        {
            if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
                constant = create(allocator);
            else
            {
                if (size > 2 * ObjectByteCount(transfer) + kBlobSizeSlack)
                    sizeRefused = true;
                else
                    allocator.Reserve(size);
                constant = NewBlobElements<T>(&allocator, 1);
            }
        }
        if (constant != nullptr)
            transfer.Transfer(*constant, name);
        else
        {
            memory::ChainedAllocator scratchAllocator(MemLabel::TempAlloc);
            transfer.SetUserData(static_cast<memory::Allocator*>(&scratchAllocator));
            T scratch;
            transfer.Transfer(scratch, name);
        }
    }
    transfer.SetUserData(previous);
}
}  // namespace orvane::blob
