#pragma once
// The serialized form of a 128-bit hash, the same for every transfer kind: sixteen "UInt8" fields
// "bytes[0]" .. "bytes[15]", the hash's bytes in memory order (so no byte order applies).
#include <cstdint>

#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Serialize/SerializeTraits.h"

inline constexpr const char* kHash128FieldNames[16] = {
    "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
    "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]",
};

template <>
struct SerializeTraits<Hash128>
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr uint32_t kMinimumStreamedSize = 16;
    static const char* GetTypeString(const void* = nullptr) { return "Hash128"; }

    template <class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&data);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kHash128FieldNames[i]);
    }
};
