/*
 * Counts, lengths and both halves of a pointer go out through Put, which swaps their bytes when
 * Init saw the swap flag, while string and typeless bytes go to the cache as they are, so Init has
 * to run before the first write.
 */
#include "Runtime/Serialize/StreamedBinaryWrite.h"

void StreamedBinaryWrite::Init(TransferOptions options, int buildTarget)
{
    m_Flags = options;
    m_BuildTarget = buildTarget;
    m_Swap = (options & kSwapEndianess) != 0;
}

void StreamedBinaryWrite::TransferStringData(core::string& data)
{
    const int32_t length = static_cast<int32_t>(data.size());
    Put(length);
    if (length > 0)
        m_Cache.Write(data.data(), static_cast<size_t>(length));
}

void StreamedBinaryWrite::TransferTypeless(uint32_t* byteCount, const char*, TransferMetaFlags)
{
    // Writes just the count; the bytes and the padding come from a TransferTypelessData call that
    // must follow with the same byteCount.
    Put(static_cast<int32_t>(*byteCount));
}

void StreamedBinaryWrite::TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags)
{
    if (byteCount > 0)
    {
        if (data != nullptr)
            m_Cache.Write(data, byteCount);
        else
        {
            // No buffer: the stream still holds byteCount bytes, written as zeros.
            static constexpr uint8_t kZeros[64] = {};
            for (uint32_t left = byteCount; left > 0;)
            {
                // The last part may be shorter: a byteCount of 150 goes out as 64, 64 and 22.
                const uint32_t part = left < sizeof(kZeros) ? left : static_cast<uint32_t>(sizeof(kZeros));
                m_Cache.Write(kZeros, part);
                left -= part;
            }
        }
    }
    m_Cache.Align();
}

void StreamedBinaryWrite::TransferPPtr(int32_t& instanceID)
{
    SerializedObjectIdentifier identifier;
    if (NeedsInstanceIDRemapping() && m_IdentifierConverter != nullptr)
        identifier = m_IdentifierConverter->InstanceIDToSerializedObjectIdentifier(instanceID);
    else
        identifier.fileID = instanceID;
    Put(identifier.fileID);
    Put(identifier.pathID);
}
