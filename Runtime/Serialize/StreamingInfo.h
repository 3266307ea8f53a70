#pragma once
// Values with a fixed stored form that several classes share.
//
// StreamingInfo: where a field's bulk data lies in a separate file: "offset" and "size"
// (unsigned int) and "path" (string); the stream kinds write it as two uint32, the string and
// alignment to 4.
//
// BitField: a 32-bit mask ("m_Bits", layout version 2). Masks stored with version 1 used bit 5
// for "everything above": such a value reads with its upper 16 bits set.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 12;
    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};

struct BitField
{
    uint32_t m_Bits = 0;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
        if (transfer.IsReading() && transfer.IsStoredVersion(1) && (m_Bits & 0x20u) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
