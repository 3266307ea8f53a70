#pragma once
// StreamedResource: a byte range inside a resource file ("m_Source", the file's path;
// "m_Offset" and "m_Size", 64-bit), the stored form of audio clips' data and of other streamed
// payloads. The stream kinds write the path as a string aligned to 4, then two UInt64; the type
// tree has a "string" node and two "UInt64" nodes of size 8. It holds no object references.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 20;
    static const char* GetTypeString() { return "StreamedResource"; }

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};
