/*
 * Decodes counts, strings, raw blocks and pointers from the stream. Counts for strings, arrays and
 * raw blocks pass through ReadAndCheckCount before they size anything. Failure is held in the
 * cached reader, so callers check HasFailed after the pass rather than each call.
 */
#include "Runtime/Serialize/StreamedBinaryRead.h"

void StreamedBinaryRead::Init(TransferOptions options, MemoryLabel label)
{
    m_Flags = options;
    m_MemoryLabel = label;
    m_Swap = (options & kSwapEndianess) != 0;
}

int32_t StreamedBinaryRead::ReadAndCheckCount(uint32_t minimumElementSize)
{
    int32_t count = 0;
    TransferBasicData(count);
    // A failed read yields zero, which would otherwise pass for a valid empty count.
    if (m_Cache.IsOutOfBounds())
        return -1;
    if (count < 0)
    {
        m_Cache.ReportCorrupted();
        return -1;
    }
    // In 64 bits the product cannot wrap: 3 elements of 12 bytes need 36. A minimum of 0 counts as
    // 1, so the count stays bounded.
    const uint64_t needed = static_cast<uint64_t>(count) * (minimumElementSize > 0 ? minimumElementSize : 1);
    if (!m_Cache.CheckRemaining(needed))
        return -1;
    return count;
}

void StreamedBinaryRead::TransferStringData(core::string& data)
{
    const int32_t length = ReadAndCheckCount(1);
    if (length <= 0)
    {
        data.clear();
        return;
    }
    data.resize(static_cast<size_t>(length));
    if (data.size() != static_cast<size_t>(length))
    {
        // The storage was refused (reported by the memory manager): nothing more is read.
        data.clear();
        m_Cache.ReportCorrupted();
        return;
    }
    m_Cache.Read(static_cast<void*>(data.data()), static_cast<size_t>(length));
}

void StreamedBinaryRead::TransferTypeless(uint32_t* byteCount, const char*, TransferMetaFlags)
{
    const int32_t count = ReadAndCheckCount(1);
    *byteCount = count > 0 ? static_cast<uint32_t>(count) : 0;
}

void StreamedBinaryRead::TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags)
{
    if (byteCount == 0)
        return;
    if (!m_Cache.CheckRemaining(byteCount))
    {
        if (data != nullptr)
            std::memset(data, 0, byteCount);
        return;
    }
    if (data != nullptr)
        m_Cache.Read(data, byteCount);
    else
        m_Cache.Skip(byteCount);
    // Runs after a skip too, so the next field starts at the same position with or without a
    // buffer.
    m_Cache.Align();
}

void StreamedBinaryRead::TransferPPtr(int32_t& instanceID)
{
    SerializedObjectIdentifier identifier;
    // Both fields are read even when only fileID is used, which keeps the stream in step.
    TransferBasicData(identifier.fileID);
    TransferBasicData(identifier.pathID);
    if (NeedsInstanceIDRemapping() && m_IdentifierConverter != nullptr)
        instanceID = m_IdentifierConverter->SerializedObjectIdentifierToInstanceID(identifier);
    else
        instanceID = identifier.fileID;
}
