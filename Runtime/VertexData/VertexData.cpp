#include "Runtime/VertexData/VertexData.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constexpr ChannelFormat kDefaultFormats[kVertexChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatUNorm8, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};
constexpr size_t kBlockAlignment = 32;
constexpr size_t kBlockPadding = 16;

uint8_t* AllocateBlock(uint64_t dataSize)
{
    const size_t bytes = static_cast<size_t>(dataSize) + kBlockPadding;
    void* block = VEXRA_MALLOC_NULL(MemLabel::VertexData, bytes, kBlockAlignment);
    if (block != nullptr)
        std::memset(block, 0, bytes);
    return static_cast<uint8_t*>(block);
}

void FreeBlock(uint8_t* block)
{
    if (block != nullptr)
        VEXRA_FREE(MemLabel::VertexData, block);
}

// A component as a float, for the formats that convert to Float.
float ReadComponent(const uint8_t* source, uint8_t format)
{
    switch (format)
    {
    case kChannelFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, source, 2);
        return HalfToFloat(half);
    }
    case kChannelFormatUNorm8: return static_cast<float>(*source) / 255.0f;
    case kChannelFormatSNorm8: return static_cast<float>(static_cast<int8_t>(*source)) * (1.0f / 127.0f);
    default:
    {
        float value;
        std::memcpy(&value, source, 4);
        return value;
    }
    }
}

void WriteComponent(uint8_t* destination, uint8_t format, float value)
{
    switch (format)
    {
    case kChannelFormatFloat16:
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(destination, &half, 2);
        break;
    }
    case kChannelFormatUNorm8:
    {
        const float clamped = !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
        *destination = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
        break;
    }
    case kChannelFormatSNorm8:
    {
        const float clamped = !(value > -1.0f) ? -1.0f : value > 1.0f ? 1.0f : value;
        *destination = static_cast<uint8_t>(static_cast<int8_t>(std::floor(clamped * 127.0f + 0.5f)));
        break;
    }
    default: std::memcpy(destination, &value, 4); break;
    }
}

bool IsSupportedConversion(uint8_t from, uint8_t to)
{
    const bool fromNarrow = from == kChannelFormatFloat16 || from == kChannelFormatUNorm8 || from == kChannelFormatSNorm8;
    const bool toNarrow = to == kChannelFormatFloat16 || to == kChannelFormatUNorm8 || to == kChannelFormatSNorm8;
    return (fromNarrow && to == kChannelFormatFloat) || (from == kChannelFormatFloat && toNarrow);
}

void CopySameFormat(uint32_t vertexCount, const uint8_t* source, uint32_t srcStride, uint32_t srcSize,
                    uint8_t* destination, uint32_t dstStride, uint32_t dstSize)
{
    const uint32_t copied = srcSize < dstSize ? srcSize : dstSize;
    const uint32_t rest = dstSize - copied;
    for (uint32_t v = 0; v < vertexCount; ++v, source += srcStride, destination += dstStride)
    {
        // Word moves for the common sizes, one general copy otherwise.
        switch (copied)
        {
        case 4: std::memcpy(destination, source, 4); break;
        case 8: std::memcpy(destination, source, 8); break;
        case 12: std::memcpy(destination, source, 12); break;
        default: std::memcpy(destination, source, copied); break;
        }
        if (rest != 0)
            std::memset(destination + copied, 0, rest);
    }
}
}  // namespace

const uint32_t kSingleStreamMasks[kMaxVertexStreams] = {0xFF, 0, 0, 0};
const uint32_t kSplitStreamMasks[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

const ChannelFormat* GetDefaultChannelFormats()
{
    return kDefaultFormats;
}

// --- Half floats ------------------------------------------------------------------------------

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A denormal: normalise it into the float's range.
        int32_t e = 113;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (static_cast<uint32_t>(e) << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 128)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa >> 13));
    if (exponent > 15)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent >= -14)
        return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent + 15) << 10) | (mantissa >> 13));
    if (exponent >= -24)
        return static_cast<uint16_t>(sign | ((mantissa | 0x800000u) >> (-exponent - 1)));
    return sign;
}

// --- Records ----------------------------------------------------------------------------------

VertexData::VertexData(MemoryLabel ownerLabel) : m_OwnerLabel(ownerLabel)
{
}

VertexData::VertexData(const VertexData& source, uint32_t channels, MemoryLabel ownerLabel) : m_OwnerLabel(ownerLabel)
{
    uint32_t masks[kMaxVertexStreams];
    ChannelFormat formats[kVertexChannelCount];
    source.GetStreamMasks(masks);
    source.GetChannelFormats(formats);
    ComputeLayout(source.m_VertexCount, channels & source.m_CurrentChannels, 0, masks, formats);
    if (source.m_Data == nullptr)
        return;
    m_Data = AllocateBlock(m_DataSize);
    if (m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, static_cast<size_t>(m_DataSize));
    else
        CopyVertexChannels(m_VertexCount, m_CurrentChannels, source, *this);
}

VertexData::~VertexData()
{
    ReleaseData();
}

void VertexData::InitSingleChannelView(void* data, uint32_t vertexCount, int32_t channel, uint8_t format,
                                       uint8_t dimension)
{
    VEXRA_ASSERT_MSG(m_Data == nullptr && m_CurrentChannels == 0, "a view is made from an empty record");
    VEXRA_ASSERT(channel >= 0 && channel < kVertexChannelCount);
    m_Data = static_cast<uint8_t*>(data);
    m_OwnsData = false;
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_Channels[channel] = ChannelInfo{0, 0, format, dimension};
    m_Streams[0] = StreamInfo{m_CurrentChannels, 0, static_cast<uint8_t>(m_Channels[channel].GetSize())};
    m_VertexSize = m_Streams[0].stride;
    m_DataSize = m_VertexSize * vertexCount;
    UpdateFloatGeometryLayout();
}

void VertexData::ReleaseData()
{
    if (m_OwnsData)
        FreeBlock(m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_IsFloatGeometryLayout, other.m_IsFloatGeometryLayout);
    std::swap(m_OwnsData, other.m_OwnsData);
    std::swap(m_OwnerLabel, other.m_OwnerLabel);
    std::swap(m_ReadFault, other.m_ReadFault);
}

void VertexData::ComputeLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const uint32_t streamMasks[kMaxVertexStreams],
                               const ChannelFormat formats[kVertexChannelCount])
{
    const uint32_t wanted = ((m_CurrentChannels & ~removeChannels) | addChannels) & kAllVertexChannelsMask;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t end = 0;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo{0, 0, 0};
        const uint32_t mask = streamMasks[s] & wanted & ~m_CurrentChannels;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int32_t i = 0; i < kVertexChannelCount; ++i)
        {
            if ((mask & (1u << i)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[i];
            if (addChannels & (1u << i))
            {
                channel.format = formats[i].format;
                channel.dimension = formats[i].dimension;
            }
            channel.stream = static_cast<uint8_t>(s);
            channel.offset = static_cast<uint8_t>(stride);
            stride += channel.GetSize();
        }
        stream.channelMask = mask;
        stream.stride = static_cast<uint8_t>(stride);
        stream.offset = static_cast<uint32_t>((end + 15u) & ~uint64_t(15));
        end = stream.offset + static_cast<uint64_t>(stride) * vertexCount;
        m_VertexSize += stride;
    }
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((m_CurrentChannels & (1u << i)) == 0 || m_Channels[i].dimension == 0)
        {
            m_Channels[i] = ChannelInfo{0, 0, 0, 0};
            m_CurrentChannels &= ~(1u << i);
        }
    }
    m_DataSize = end;
    UpdateFloatGeometryLayout();
}

void VertexData::Reshape(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                         const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormat formats[kVertexChannelCount])
{
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* const oldData = m_Data;
    const bool ownedOld = m_OwnsData;
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint64_t oldSize = m_DataSize;
    ComputeLayout(vertexCount, addChannels, removeChannels, streamMasks, formats);

    if (vertexCount == 0)
    {
        ReleaseData();
        return;
    }
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
                            std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    if (oldData != nullptr && ownedOld && sameLayout)
    {
        const size_t bytes = static_cast<size_t>(m_DataSize) + kBlockPadding;
        void* block = VEXRA_REALLOC(MemLabel::VertexData, oldData, bytes, kBlockAlignment);
        m_Data = static_cast<uint8_t*>(block);
        // Zero from the end of the kept data, so the padding is zero after shrinking as well.
        const size_t kept = static_cast<size_t>(oldSize < m_DataSize ? oldSize : m_DataSize);
        if (m_Data != nullptr)
            std::memset(m_Data + kept, 0, bytes - kept);
        return;
    }
    m_Data = AllocateBlock(m_DataSize);
    m_OwnsData = true;
    if (oldData != nullptr)
    {
        if (m_Data != nullptr)
            ConvertVertexChannels(oldCount < vertexCount ? oldCount : vertexCount, oldMask & m_CurrentChannels,
                                  oldStreams, oldChannels, oldData, m_Streams, m_Channels, m_Data);
        if (ownedOld)
            FreeBlock(oldData);
    }
}

void VertexData::GetChannelFormats(ChannelFormat formats[kVertexChannelCount]) const
{
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        formats[i] = ChannelFormat{m_Channels[i].format, m_Channels[i].dimension};
}

void VertexData::GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const
{
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        masks[s] = m_Streams[s].channelMask;
}

VertexChannelPointer VertexData::GetChannelPointer(int32_t channel, uint32_t vertex) const
{
    if (channel < 0 || channel >= kVertexChannelCount || m_Data == nullptr || !HasChannel(channel))
        return VertexChannelPointer{nullptr, 1};
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    return VertexChannelPointer{m_Data + stream.offset + info.offset + static_cast<size_t>(vertex) * stream.stride,
                                stream.stride};
}

VertexChannelLayout VertexData::GetLayout() const
{
    VertexChannelLayout layout;
    std::memcpy(layout.channels, m_Channels, sizeof(layout.channels));
    return layout;
}

void VertexData::UpdateFloatGeometryLayout()
{
    m_IsFloatGeometryLayout = ::IsFloatGeometryLayout(*this);
}

// --- Reading the stored form --------------------------------------------------------------------

void VertexData::Refuse(const char* fault)
{
    m_ReadFault = fault;
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_VertexSize = 0;
    m_DataSize = 0;
    m_IsFloatGeometryLayout = true;
    core::string message = "Vertex data refused: ";
    message += fault;
    ErrorString(message.c_str());
}

void VertexData::ApplyStoredChannels(uint32_t storedMask, uint32_t vertexCount, const ChannelInfo* records,
                                     size_t recordCount)
{
    m_ReadFault = nullptr;
    uint32_t mask = storedMask;
    ChannelInfo channels[kVertexChannelCount];
    std::memcpy(channels, m_Channels, sizeof(channels));
    if (recordCount == 0)
    {
        // The form without records: bits 0..4 as stored, bit 5 is the tangent.
        mask = (storedMask & 0x1Fu) | ((storedMask & 0x20u) << 2);
        std::memset(channels, 0, sizeof(channels));
    }
    else if (recordCount == 6)
    {
        std::memset(channels, 0, sizeof(channels));
        std::memcpy(channels, records, 5 * sizeof(ChannelInfo));
        channels[kVertexChannelTangent] = records[5];
        if (channels[kVertexChannelColor].format == kChannelFormatUNorm8)
            channels[kVertexChannelColor].dimension = 4;
    }
    else if (recordCount == kVertexChannelCount)
        std::memcpy(channels, records, sizeof(channels));
    else
    {
        ErrorString("Unknown shader channel count");
        mask = 0;
    }

    // Records a layout cannot hold are refused before they drive anything.
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& channel = channels[i];
        if (channel.dimension == 0)
            continue;
        if (channel.dimension > 4)
            return Refuse("a channel record's dimension is above 4");
        if (channel.format >= kChannelFormatCount)
            return Refuse("a channel record's format is above 4");
        if (channel.stream >= kMaxVertexStreams)
            return Refuse("a channel record's stream is above 3");
    }

    uint32_t streamMasks[kMaxVertexStreams] = {};
    ChannelFormat formats[kVertexChannelCount];
    uint32_t present = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        formats[i] = ChannelFormat{channels[i].format, channels[i].dimension};
        if (channels[i].dimension != 0)
        {
            streamMasks[channels[i].stream] |= 1u << i;
            present |= 1u << i;
        }
    }
    m_CurrentChannels = 0;
    if (present != 0)
        ComputeLayout(vertexCount, present, ~present, streamMasks, formats);
    else
        ComputeLayout(vertexCount, mask & kAllVertexChannelsMask, ~mask, kSingleStreamMasks, kDefaultFormats);
}

uint8_t* VertexData::AllocateStoredBlock(uint32_t byteCount, bool readerFillsData)
{
    ReleaseData();
    if (!readerFillsData)
    {
        m_Data = AllocateBlock(byteCount);
        return m_Data;
    }
    // Only the padding is zeroed here: the reader writes the data bytes.
    const size_t bytes = static_cast<size_t>(byteCount) + kBlockPadding;
    m_Data = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::VertexData, bytes, kBlockAlignment));
    if (m_Data != nullptr)
        std::memset(m_Data + byteCount, 0, kBlockPadding);
    return m_Data;
}

void VertexData::FinishStoredBlock(uint32_t byteCount)
{
    if (m_ReadFault != nullptr)
    {
        ReleaseData();
        return;
    }
    if (byteCount < m_DataSize)
    {
        ReleaseData();
        Refuse("the data block is shorter than its channel layout");
        return;
    }
    m_DataSize = byteCount;
}

// --- Channel operations -------------------------------------------------------------------------

void ConvertVertexChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* srcStreams,
                           const ChannelInfo* srcChannels, const uint8_t* srcData, const StreamInfo* dstStreams,
                           const ChannelInfo* dstChannels, uint8_t* dstData)
{
    if (srcData == nullptr || dstData == nullptr || vertexCount == 0)
        return;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((channels & (1u << i)) == 0)
            continue;
        const ChannelInfo& from = srcChannels[i];
        const ChannelInfo& to = dstChannels[i];
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const uint32_t srcStride = srcStreams[from.stream].stride;
        const uint32_t dstStride = dstStreams[to.stream].stride;
        const uint8_t* source = srcData + srcStreams[from.stream].offset + from.offset;
        uint8_t* destination = dstData + dstStreams[to.stream].offset + to.offset;
        if (from.format == to.format)
        {
            CopySameFormat(vertexCount, source, srcStride, from.GetSize(), destination, dstStride, to.GetSize());
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const uint32_t converted = from.dimension < to.dimension ? from.dimension : to.dimension;
        const uint32_t srcComponent = GetChannelFormatSize(from.format);
        const uint32_t dstComponent = GetChannelFormatSize(to.format);
        for (uint32_t v = 0; v < vertexCount; ++v, source += srcStride, destination += dstStride)
        {
            for (uint32_t c = 0; c < converted; ++c)
                WriteComponent(destination + c * dstComponent, to.format, ReadComponent(source + c * srcComponent, from.format));
            for (uint32_t c = converted; c < to.dimension; ++c)
                WriteComponent(destination + c * dstComponent, to.format, c == 3 && i == kVertexChannelPosition ? 1.0f : 0.0f);
        }
    }
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination)
{
    ConvertVertexChannels(vertexCount, channels, source.GetStreams(), source.GetChannels(), source.GetDataPtr(),
                          destination.GetStreams(), destination.GetChannels(), destination.GetDataPtr());
}

void CopyChannelAsFloats(const VertexData& vertexData, int32_t channel, uint8_t dimension, float* out)
{
    VertexData view(MemLabel::TempAlloc);
    view.InitSingleChannelView(out, vertexData.GetVertexCount(), channel, kChannelFormatFloat, dimension);
    CopyVertexChannels(vertexData.GetVertexCount(), 1u << channel, vertexData, view);
}

void FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels, VertexData& vertexData)
{
    if (vertexData.GetDataPtr() == nullptr || firstVertex >= vertexData.GetVertexCount())
        return;
    if (count > vertexData.GetVertexCount() - firstVertex)
        count = vertexData.GetVertexCount() - firstVertex;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((channels & (1u << i)) == 0 || !vertexData.HasChannel(i))
            continue;
        const VertexChannelPointer pointer = vertexData.GetChannelPointer(i, firstVertex);
        const uint32_t size = vertexData.GetChannel(i).GetSize();
        const int value = i == kVertexChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v)
            std::memset(pointer.data + static_cast<size_t>(v) * pointer.stride, value, size);
    }
}

void SwapVertexDataEndianness(VertexData& vertexData)
{
    uint8_t* const data = vertexData.GetDataPtr();
    if (data == nullptr)
        return;
    const uint32_t vertexCount = vertexData.GetVertexCount();
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = vertexData.GetStream(s);
        if (stream.stride == 0 || vertexCount == 0)
            continue;
        for (int32_t i = 0; i < kVertexChannelCount; ++i)
        {
            const ChannelInfo& channel = vertexData.GetChannel(i);
            if ((stream.channelMask & (1u << i)) == 0 || channel.dimension == 0)
                continue;
            if (channel.format != kChannelFormatFloat && channel.format != kChannelFormatFloat16)
                continue;
            const uint32_t componentSize = GetChannelFormatSize(channel.format);
            uint8_t* first = data + stream.offset + channel.offset;
            for (uint32_t v = 0; v < vertexCount; ++v, first += stream.stride)
            {
                for (uint32_t c = 0; c < channel.dimension; ++c)
                {
                    uint8_t* component = first + c * componentSize;
                    for (uint32_t b = 0; b < componentSize / 2; ++b)
                        std::swap(component[b], component[componentSize - 1 - b]);
                }
            }
        }
    }
}

uint32_t ComputePackedChannelOffsets(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                     uint8_t offsetsOut[kVertexChannelCount])
{
    uint32_t offset = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        if (offsetsOut != nullptr)
            offsetsOut[i] = static_cast<uint8_t>(offset);
        offset += GetChannelFormatSize(formats[i].format) * formats[i].dimension;
    }
    return offset;
}

uint32_t BuildPackedChannelLayoutMixed(uint32_t maskA, const ChannelFormat formatsA[kVertexChannelCount],
                                       uint32_t maskB, const ChannelFormat formatsB[kVertexChannelCount],
                                       ChannelInfo channelsOut[kVertexChannelCount])
{
    uint32_t offset = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const uint32_t bit = 1u << i;
        if (((maskA | maskB) & bit) == 0)
            continue;
        const ChannelFormat& format = (maskA & bit) ? formatsA[i] : formatsB[i];
        channelsOut[i] = ChannelInfo{0, static_cast<uint8_t>(offset), format.format, format.dimension};
        offset += channelsOut[i].GetSize();
    }
    return offset;
}

uint32_t BuildPackedChannelLayout(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                  ChannelInfo channelsOut[kVertexChannelCount])
{
    return BuildPackedChannelLayoutMixed(mask, formats, 0, formats, channelsOut);
}

void ComputeVertexNormalsFromTriangles(const uint8_t* positions, uint32_t positionStride, const uint32_t* indices,
                                       uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals,
                                       uint32_t normalStride)
{
    auto position = [&](uint32_t v) {
        float p[3];
        std::memcpy(p, positions + static_cast<size_t>(v) * positionStride, 12);
        return std::array<float, 3>{p[0], p[1], p[2]};
    };
    auto normal = [&](uint32_t v) { return reinterpret_cast<float*>(normals + static_cast<size_t>(v) * normalStride); };
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memset(normal(v), 0, 12);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const auto pa = position(a), pb = position(b), pc = position(c);
        const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
        const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (const uint32_t v : {a, b, c})
            for (int k = 0; k < 3; ++k)
                normal(v)[k] += n[k];
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float* n = normal(v);
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (squared > 0.0f)
        {
            const float scale = 1.0f / std::sqrt(squared);
            for (int k = 0; k < 3; ++k)
                n[k] *= scale;
        }
    }
}

bool IsFloatGeometryLayout(const VertexData& vertexData)
{
    for (const int32_t channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent})
        if (vertexData.HasChannel(channel) && vertexData.GetChannel(channel).format != kChannelFormatFloat)
            return false;
    uint32_t texCoordBytes = 0;
    for (int32_t channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
        texCoordBytes += vertexData.GetChannel(channel).GetSize();
    return texCoordBytes % 4 == 0;
}
