#pragma once
// The per-vertex attributes of a mesh: up to eight channels (VertexChannelLayout.h) laid out in up
// to four interleaved streams inside one owned block.
//
//     VertexData vertices(MemLabel::Geometry);
//     vertices.Reshape(24, (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal), 0,
//                      kSingleStreamMasks, GetDefaultChannelFormats());
//     VertexChannelPointer positions = vertices.GetChannelPointer(kVertexChannelPosition, 0);
//     // vertex v's position: positions.data + v * positions.stride
//
// Layout rule: inside a stream the present channels follow one another in channel order without
// padding (offset = sizes of the lower channels of the stream, stride = their total); streams are
// placed in index order, each non-empty one at the running end rounded up to 16; the data size is
// the final running end. The block is 32-byte aligned, holds data size + 16 bytes and is
// zero-filled, so the 16 bytes after the vertex data are always zero. Blocks use the vertex-data
// memory label; the owner's label is carried for the copies.
//
// Stored form ("VertexData"): "m_CurrentChannels", "m_VertexCount", "m_Channels" (records of
// stream, offset, format and dimension) and "m_DataSize" (typeless bytes). The reader rebuilds the
// layout from the records (6-record and record-less old forms included) and refuses records that
// no layout can hold (stream above 3, format or dimension above 4) and a data block shorter than
// the layout: the error is logged, GetReadFault names it, and the record ends empty. The data
// bytes are read and written as they are; the owner of a byte-swapped stream calls
// SwapVertexDataEndianness after reading and writes a swapped copy.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/Serialize/TransferTypes.h"

class StreamedBinaryRead;
class CheckedBinaryReader;

enum : int32_t { kMaxVertexStreams = 4 };

struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;   // of the stream's first vertex from the start of the block
    uint8_t stride;
};

// The (format, dimension) of one channel; the eight of a layout, with its four stream masks,
// reproduce it.
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};

// Vertex, Normal Float x 3, Color UNorm8 x 4, the texture coordinates Float x 2, Tangent Float x 4.
const ChannelFormat* GetDefaultChannelFormats();
// Everything in stream 0.
extern const uint32_t kSingleStreamMasks[kMaxVertexStreams];
// Vertex, Normal and Tangent in stream 0, Color and the texture coordinates in stream 1.
extern const uint32_t kSplitStreamMasks[kMaxVertexStreams];

struct VertexChannelPointer
{
    uint8_t* data;
    uint32_t stride;
};

class VertexData
{
public:
    explicit VertexData(MemoryLabel ownerLabel = MemLabel::VertexData);
    // The source's streams and formats restricted to channels, the source's vertex count and a
    // copy of the kept channels in a fresh block.
    VertexData(const VertexData& source, uint32_t channels, MemoryLabel ownerLabel);
    VertexData(const VertexData& source) : VertexData(source, source.m_CurrentChannels, source.m_OwnerLabel) {}
    VertexData& operator=(const VertexData&) = delete;
    ~VertexData();

    // Describes a caller's array of one channel as a one-stream record (not owned). Applied to an
    // empty record only.
    void InitSingleChannelView(void* data, uint32_t vertexCount, int32_t channel, uint8_t format,
                               uint8_t dimension);
    // Frees the block; the layout stays.
    void ReleaseData();
    void Swap(VertexData& other);

    // The layout of vertexCount vertices with (current & ~removeChannels) | addChannels; added
    // channels take formats[i], kept ones keep theirs. The block is not touched.
    void ComputeLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                       const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormat formats[kVertexChannelCount]);
    // The same with a new block that keeps the channels present before and after (converted to
    // their new place) for the vertices both counts hold; new channels and vertices are zero.
    // With the same layout the block is resized in place. 0 vertices free the block.
    void Reshape(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                 const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormat formats[kVertexChannelCount]);
    void GetChannelFormats(ChannelFormat formats[kVertexChannelCount]) const;
    void GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const;

    // The channel's address for a vertex and its stream's stride; {null, 1} for channel -1, no
    // block or an absent channel.
    VertexChannelPointer GetChannelPointer(int32_t channel, uint32_t vertex = 0) const;

    const ChannelInfo* GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Channels[channel]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int32_t channel) const { return channel >= 0 && channel < kVertexChannelCount && m_Channels[channel].dimension != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    bool IsFloatGeometryLayout() const { return m_IsFloatGeometryLayout; }
    MemoryLabel GetOwnerLabel() const { return m_OwnerLabel; }
    // The layout as one 32-byte key.
    VertexChannelLayout GetLayout() const;
    // Why the last read refused the stored record (null: it did not).
    const char* GetReadFault() const { return m_ReadFault; }

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Reading: the layout from the stored mask, count and records; false (and a fault) when the
    // records cannot describe a layout.
    void ApplyStoredChannels(uint32_t storedMask, uint32_t vertexCount, const ChannelInfo* records, size_t recordCount);
    // Reading: a fresh block of byteCount (+ 16 zero) bytes; null when it could not be had. With
    // readerFillsData the data bytes are left for the reader, which writes every one of them
    // (zeros for what the stream does not hold); otherwise they start zero.
    uint8_t* AllocateStoredBlock(uint32_t byteCount, bool readerFillsData);
    // Reading: the block's bytes arrived; a block shorter than the layout is refused.
    void FinishStoredBlock(uint32_t byteCount);
    void Refuse(const char* fault);
    void UpdateFloatGeometryLayout();

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint64_t m_DataSize = 0;
    bool m_IsFloatGeometryLayout = true;
    bool m_OwnsData = true;
    MemoryLabel m_OwnerLabel;
    const char* m_ReadFault = nullptr;
};

// Copies or converts the channels of the mask for vertexCount vertices from one layout to
// another. Supported: equal formats (min of the sizes copied, the rest zeroed), Float16, UNorm8
// and SNorm8 to Float, Float to Float16 (truncating), UNorm8 and SNorm8. Missing destination
// components are 0, component 3 of Vertex is 1. Any other pair logs "Unsupported conversion of
// vertex formats" and leaves that channel untouched.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* srcStreams,
                           const ChannelInfo* srcChannels, const uint8_t* srcData, const StreamInfo* dstStreams,
                           const ChannelInfo* dstChannels, uint8_t* dstData);
void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination);
// The channel as dimension floats per vertex, tightly packed into out (vertex count x dimension),
// whatever its stored format; an absent channel or an unsupported format leaves out as it was.
void CopyChannelAsFloats(const VertexData& vertexData, int32_t channel, uint8_t dimension, float* out);
// Color bytes 0xFF (opaque white), every other channel 0, for vertices first .. first + count - 1.
void FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels, VertexData& vertexData);
// Reverses every component of the Float and Float16 channels in place.
void SwapVertexDataEndianness(VertexData& vertexData);
// Offsets of the mask's channels packed in channel order (offsetsOut may be null); the total size.
uint32_t ComputePackedChannelOffsets(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                     uint8_t offsetsOut[kVertexChannelCount]);
// Stream-0 records of the mask's channels (others not written); the stride.
uint32_t BuildPackedChannelLayout(uint32_t mask, const ChannelFormat formats[kVertexChannelCount],
                                  ChannelInfo channelsOut[kVertexChannelCount]);
// The same over maskA | maskB, a channel's format from formatsA when it is in maskA.
uint32_t BuildPackedChannelLayoutMixed(uint32_t maskA, const ChannelFormat formatsA[kVertexChannelCount],
                                       uint32_t maskB, const ChannelFormat formatsB[kVertexChannelCount],
                                       ChannelInfo channelsOut[kVertexChannelCount]);
// Area-weighted vertex normals: each triangle's unnormalised face normal is added to its three
// vertices, then every normal is normalised (zero stays zero). Triangles naming a vertex at or past
// vertexCount are skipped.
void ComputeVertexNormalsFromTriangles(const uint8_t* positions, uint32_t positionStride, const uint32_t* indices,
                                       uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals,
                                       uint32_t normalStride);
// Vertex, Normal and Tangent absent or Float, and the texture coordinates' sizes a multiple of 4.
bool IsFloatGeometryLayout(const VertexData& vertexData);

// Half-float conversions of the vertex formats (the float to half direction truncates).
float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    if (transfer.IsRemapPPtrTransfer())
        return;   // no object references
    int32_t storedMask = static_cast<int32_t>(m_CurrentChannels);
    uint32_t vertexCount = m_VertexCount;
    transfer.Transfer(storedMask, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(vertexCount, "m_VertexCount", kHideInEditorMask);
    dynamic_array<ChannelInfo> records(MemLabel::TempAlloc);
    if (!transfer.IsReading())
        records.assign(m_Channels, m_Channels + kVertexChannelCount);
    transfer.Transfer(records, "m_Channels", kHideInEditorMask);
    if (transfer.IsReading())
        ApplyStoredChannels(static_cast<uint32_t>(storedMask), vertexCount, records.data(), records.size());

    uint32_t byteCount = m_Data != nullptr ? static_cast<uint32_t>(m_DataSize) : 0u;
    transfer.TransferTypeless(&byteCount, "m_DataSize", kHideInEditorMask);
    if (transfer.IsReading())
    {
        // The binary readers write every byte asked for, zeros past the end of the stream.
        constexpr bool readerFillsData =
            std::is_same_v<TransferFunction, StreamedBinaryRead> || std::is_same_v<TransferFunction, CheckedBinaryReader>;
        uint8_t* block = AllocateStoredBlock(byteCount, readerFillsData);
        transfer.TransferTypelessData(byteCount, block);
        FinishStoredBlock(byteCount);
    }
    else
        transfer.TransferTypelessData(byteCount, m_Data);
}
