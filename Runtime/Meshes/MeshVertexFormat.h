#pragma once
// One shared vertex format per distinct vertex layout, with the device declarations drawn from it.
//
//     MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(vertexData.GetLayout());
//     VertexDeclaration* declaration = format->GetVertexDeclaration(wantedChannels, nullptr, false);
//     AddDefaultVertexStreams(device, streams, streamCount, vertexCount, wantedChannels, format->GetChannelMask());
//
// A declaration feeds the wanted channels from the format's streams, then a second format's streams
// (a mesh renderer's additional vertex streams), then the device's default buffers: a missing
// texture coordinate reuses the last lower one that exists; missing channels the device requires
// (GraphicsCaps::requiredVertexChannels) read constant buffers, Normal and Tangent sharing one.
// Each (wanted channels, float defaults, second format) answer is cached in the format, so a draw
// costs one binary search; the cache holds one device's declarations and starts again for a new
// device (GfxDevice::GetSerial).
//
// Formats live as long as the manager (the process): a format pointer stays valid. The manager and
// the caches are used from the main thread only; a device job uses the declarations the main thread
// handed it.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

class GfxDevice;
class VertexDeclaration;
struct VertexStreamSource;
struct DrawBuffersRange;

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t id, const VertexChannelLayout& layout, bool useRealDevice);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelLayout& GetLayout() const { return m_Layout; }
    // 1 + the highest stream of a present channel (1 with none).
    int32_t GetStreamCount() const;

    VertexDeclaration* GetVertexDeclaration(uint32_t wantedChannels, const MeshVertexFormat* secondFormat,
                                            bool floatDefaults);
    // The eight device records of a declaration (what GetVertexDeclaration asks the device for).
    VertexChannelLayout BuildDeclarationLayout(uint32_t wantedChannels, const MeshVertexFormat* secondFormat,
                                               bool floatDefaults) const;
    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }

private:
    struct CachedDeclaration
    {
        uint64_t key;
        VertexDeclaration* declaration;
    };
    uint32_t m_ID;
    uint32_t m_ChannelMask;
    VertexChannelLayout m_Layout;
    dynamic_array<CachedDeclaration> m_Declarations;
    uint32_t m_DeclarationsDevice = 0;   // the serial of the device whose declarations are cached
    // The last request and its answer (draws of one mesh ask the same again and again); cleared
    // with the cache.
    VertexDeclaration* m_LastDeclaration = nullptr;
    const MeshVertexFormat* m_LastSecondFormat = nullptr;
    uint32_t m_LastWantedChannels = 0;
    bool m_LastFloatDefaults = false;
    bool m_UseRealDevice;
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager();
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    // The format of a layout, made on first request (ids from 1 on).
    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelLayout& layout);
    size_t GetFormatCount() const;

private:
    struct Formats;
    Formats* m_Formats;
    uint32_t m_LastID = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// Streams one draw can bind: a mesh's four, an additional mesh's and the default buffers.
enum : int32_t { kMaxDrawVertexStreams = 8 };

// Appends to streams (streamCount entries in use, room for kMaxDrawVertexStreams) the device's default buffers that
// a declaration expects for the wanted channels outside present: one for Normal and Tangent
// (kind 1), one for the other required channels (kind 0), in the order the channels come.
void AddDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                             uint32_t vertexCount, uint32_t wantedChannels, uint32_t presentChannels);
// The same for a draw range (vertex count = base vertex + first vertex + vertex count).
void AddDefaultVertexStreamsForRange(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                                     const DrawBuffersRange& range, uint32_t wantedChannels, uint32_t presentChannels);

// A fixed single-stream format a module needs (its channel mask in the standard formats), resolved
// once the device and the manager exist.
struct StaticVertexFormat
{
    uint32_t channelMask = 0;
    MeshVertexFormat* format = nullptr;
};
namespace StaticRegistrationList
{
// Appends the record (mask set, format cleared). Up to 32 records.
void Add(StaticVertexFormat& record, uint32_t channelMask);
// Gives every record its format (graphics start-up).
void ResolveVertexFormats();
}  // namespace StaticRegistrationList
