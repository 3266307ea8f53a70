#pragma once
#include <random>

// Writes an object's fields to bytes and reads them back through the stream transfers.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

using TransferBytes = dynamic_array<uint8_t>;

inline TransferBytes WriteObjectBytes(Object& object, TransferOptions options = kNoTransferOptions)
{
    TransferBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(options);
    writer.SetCacheWriter(cacher);
    object.VirtualTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}

// Reads and answers whether the reader accepted the data.
inline bool ReadObjectBytes(Object& object, const TransferBytes& bytes, TransferOptions options = kNoTransferOptions)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options, MemLabel::BaseObject);
    reader.InitRead(cacher, 0, bytes.size());
    object.VirtualTransfer(reader);
    reader.EndReading();
    return !reader.HasFailed();
}

// A copy of valid data with one to four random bytes replaced, and one time in eight cut short:
// readers must end cleanly on every such copy.
inline TransferBytes MutatedCopy(const TransferBytes& valid, std::mt19937& random)
{
    TransferBytes bytes(valid, MemLabel::Test);
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i)
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    if (random() % 8 == 0)
        bytes.resize(random() % bytes.size());
    return bytes;
}
