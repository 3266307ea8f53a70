#include "Runtime/Meshes/MeshVertexFormat.h"

#include <bit>
#include <cstring>
#include <map>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/VertexData/VertexData.h"

namespace
{
constexpr uint32_t kNormalTangentMask = (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);

bool IsTexCoord(int32_t channel)
{
    return channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord3;
}

// A dimension of 0 marks a channel as absent, so only channels with components set their bit.
uint32_t MaskOfLayout(const VertexChannelLayout& layout)
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        if (layout.channels[i].dimension != 0)
            mask |= 1u << i;
    return mask;
}
}  // namespace

// --- Formats ------------------------------------------------------------------------------------

MeshVertexFormat::MeshVertexFormat(uint32_t id, const VertexChannelLayout& layout, bool useRealDevice)
    : m_ID(id), m_ChannelMask(MaskOfLayout(layout)), m_Layout(layout), m_Declarations(MemLabel::VertexData),
      m_UseRealDevice(useRealDevice)
{
}

// Highest stream index plus one, so gaps count: channels on streams 0 and 2 give 3. A layout with
// no channels still gives 1.
int32_t MeshVertexFormat::GetStreamCount() const
{
    int32_t highest = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        if ((m_ChannelMask & (1u << i)) && m_Layout.channels[i].stream > highest)
            highest = m_Layout.channels[i].stream;
    return highest + 1;
}

// Tries three steps from cheap to costly: the last answer, a binary search of the sorted cache,
// then building a layout and asking the device for its declaration.
VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t wantedChannels, const MeshVertexFormat* secondFormat,
                                                          bool floatDefaults)
{
    VEXRA_ASSERT_MSG(CurrentThreadIsMainThread(), "vertex formats are used from the main thread");
    // The declarations belong to the device that made them: a new device starts a new cache.
    GfxDevice& device = m_UseRealDevice ? GetUncheckedRealGfxDevice() : CurrentGraphicsDevice();
    if (device.GetSerial() != m_DeclarationsDevice)
    {
        m_Declarations.clear();
        // Must go together with the cache, or the shortcut below could return a declaration made
        // by the previous device.
        m_LastDeclaration = nullptr;
        m_DeclarationsDevice = device.GetSerial();
    }
    if (m_LastDeclaration != nullptr && m_LastWantedChannels == wantedChannels && m_LastSecondFormat == secondFormat &&
        m_LastFloatDefaults == floatDefaults)
        return m_LastDeclaration;
    // Drops channels that nothing could feed, so requests differing only in those share one entry.
    // Texture coordinates stay even when the mesh lacks them, because an earlier set can stand in.
    // The 24-bit limit keeps the mask clear of the flag in the key.
    const uint32_t wanted =
        wantedChannels & (m_ChannelMask | GetGraphicsCaps().requiredVertexChannels | kTexCoordChannelMask) & 0xFFFFFFu;
    // Bits 0-23 hold the channels, bit 24 the default style, and the upper half the second
    // format's id, 0 for none. Channels 0x9 with float defaults and second format 2 give
    // 0x0000000201000009.
    const uint64_t key = static_cast<uint64_t>(wanted) | (static_cast<uint64_t>(floatDefaults ? 1 : 0) << 24) |
                         (static_cast<uint64_t>(secondFormat != nullptr ? secondFormat->m_ID : 0) << 32);
    size_t low = 0, high = m_Declarations.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Declarations[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    VertexDeclaration* declaration = nullptr;
    if (low < m_Declarations.size() && m_Declarations[low].key == key)
        declaration = m_Declarations[low].declaration;
    else
    {
        const VertexChannelLayout records = BuildDeclarationLayout(wanted, secondFormat, floatDefaults);
        declaration = device.GetVertexDeclaration(records);
        // After the search, low is the first entry whose key is not smaller, so inserting there
        // keeps the array sorted for later searches.
        m_Declarations.insert(m_Declarations.begin() + low, CachedDeclaration{key, declaration});
    }
    m_LastDeclaration = declaration;
    m_LastSecondFormat = secondFormat;
    m_LastWantedChannels = wantedChannels;
    m_LastFloatDefaults = floatDefaults;
    return declaration;
}

VertexChannelLayout MeshVertexFormat::BuildDeclarationLayout(uint32_t wanted, const MeshVertexFormat* secondFormat,
                                                             bool floatDefaults) const
{
    // Streams are numbered in order: this format's, the second format's, then the defaults. With
    // two streams here and one in the second format, the second's stream 0 becomes 2 and the first
    // default stream is 3.
    int32_t next = GetStreamCount();
    VertexChannelLayout second{};
    if (secondFormat != nullptr)
    {
        second = secondFormat->m_Layout;
        for (ChannelInfo& channel : second.channels)
            if (channel.dimension != 0)
                channel.stream = static_cast<uint8_t>(channel.stream + next);
        next += secondFormat->GetStreamCount();
    }
    const uint32_t required = GetGraphicsCaps().requiredVertexChannels;
    VertexChannelLayout records{};
    // Default stream slots: 0 for the colour-like kind, 1 for Normal and Tangent.
    int32_t defaultStream[2] = {-1, -1};
    ChannelInfo lastTexCoord{};
    // Ends after the highest wanted bit; a mask of 0 yields an empty layout.
    for (int32_t i = 0; i < kVertexChannelCount && (1u << i) <= wanted; ++i)
    {
        ChannelInfo record = m_Layout.channels[i];
        // Where both formats carry a channel, the second one wins.
        if (secondFormat != nullptr && second.channels[i].dimension != 0)
            record = second.channels[i];
        // Remembered before the wanted test, so an unwanted set can still serve a later one: with
        // only TexCoord0 in the mesh and only TexCoord1 wanted, TexCoord1 reads TexCoord0's data.
        if (IsTexCoord(i) && record.dimension != 0)
            lastTexCoord = record;
        if ((wanted & (1u << i)) == 0)
            continue;
        if (record.dimension != 0)
            records.channels[i] = record;
        else if (IsTexCoord(i) && lastTexCoord.dimension != 0)
            records.channels[i] = lastTexCoord;
        else if (required & (1u << i))
        {
            const bool normalOrTangent = (kNormalTangentMask & (1u << i)) != 0;
            int32_t& slot = defaultStream[normalOrTangent ? 1 : 0];
            // A slot is numbered when the first channel of its kind needs it, going up through the
            // channels. AddDefaultVertexStreams appends its buffers in the same ascending order,
            // and the two must stay in step.
            if (slot < 0)
                slot = next++;
            // Starts as four bytes at offset 4; the lines below move Normal and Color to offset 0,
            // so two channels can share one default stream without overlapping.
            ChannelInfo fed{static_cast<uint8_t>(slot), 4, kChannelFormatUNorm8, 4};
            if (i == kVertexChannelNormal || i == kVertexChannelColor)
                fed.offset = 0;
            else if (i == kVertexChannelTangent && floatDefaults)
                fed.offset = 12;
            if (normalOrTangent && floatDefaults)
                fed.format = kChannelFormatFloat;
            if (i == kVertexChannelNormal && floatDefaults)
                fed.dimension = 3;
            records.channels[i] = fed;
        }
    }
    return records;
}

// --- The manager --------------------------------------------------------------------------------

struct MeshVertexFormatManager::Formats
{
    std::map<VertexChannelLayout, MeshVertexFormat> byLayout;
};

MeshVertexFormatManager::MeshVertexFormatManager() : m_Formats(new Formats)
{
}

// Frees every format, which ends the pointers handed out by this manager.
MeshVertexFormatManager::~MeshVertexFormatManager()
{
    delete m_Formats;
}

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelLayout& layout)
{
    VEXRA_ASSERT_MSG(CurrentThreadIsMainThread(), "vertex formats are used from the main thread");
    auto found = m_Formats->byLayout.find(layout);
    if (found != m_Formats->byLayout.end())
        return &found->second;
    // A format's id must not be 0, since declaration keys use 0 for no second format.
    ++m_LastID;
    // Map nodes do not move when others are inserted, so the returned pointer stays good as
    // formats are added.
    return &m_Formats->byLayout.emplace(layout, MeshVertexFormat(m_LastID, layout, false)).first->second;
}

size_t MeshVertexFormatManager::GetFormatCount() const
{
    return m_Formats->byLayout.size();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    // Made on first use and kept for the process, so format pointers never dangle.
    static MeshVertexFormatManager* manager = new MeshVertexFormatManager;
    return *manager;
}

// --- Default streams ----------------------------------------------------------------------------

void AddDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                             uint32_t vertexCount, uint32_t wantedChannels, uint32_t presentChannels)
{
    // Only channels that are wanted, absent from the mesh and required by the device get a
    // default.
    const uint32_t need = wantedChannels & ~presentChannels & GetGraphicsCaps().requiredVertexChannels;
    bool added[2] = {false, false};
    // Visits only the channels in need (none for a mesh that has what the pass reads).
    for (uint32_t bits = need; bits != 0; bits &= bits - 1)
    {
        const int32_t i = std::countr_zero(bits);
        const int32_t kind = (kNormalTangentMask & (1u << i)) ? 1 : 0;
        // Channels of one kind share a buffer: needing Normal, Tangent and Color adds two streams,
        // not three. Once the stream array is full, nothing more is added.
        if (added[kind] || streamCount >= kMaxDrawVertexStreams)
            continue;
        added[kind] = true;
        streams[streamCount].buffer = device.GetDefaultVertexBuffer(kind, static_cast<int32_t>(vertexCount));
        streams[streamCount].stride = 8;
        ++streamCount;
    }
}

void AddDefaultVertexStreamsForRange(GfxDevice& device, VertexStreamSource* streams, int32_t& streamCount,
                                     const DrawBuffersRange& range, uint32_t wantedChannels, uint32_t presentChannels)
{
    // The default buffer is asked to reach the last vertex the range can address, counted from
    // vertex 0: base 100, first 20 and count 30 ask for 150.
    const uint32_t count = static_cast<uint32_t>(range.baseVertex) + range.firstVertex + range.vertexCount;
    AddDefaultVertexStreams(device, streams, streamCount, count, wantedChannels, presentChannels);
}

// --- Static formats -----------------------------------------------------------------------------

namespace
{
constexpr size_t kMaxStaticVertexFormats = 32;
// Constant-initialised, so the list is ready even when Add runs from another file's static
// initialiser.
constinit StaticVertexFormat* s_StaticFormats[kMaxStaticVertexFormats] = {};
constinit size_t s_StaticFormatCount = 0;
}  // namespace

// Keeps a pointer to the record, which must therefore outlive the list. Its format stays null
// until ResolveVertexFormats runs, and a record past the limit is not stored, so it is never
// resolved.
void StaticRegistrationList::Add(StaticVertexFormat& record, uint32_t channelMask)
{
    VEXRA_ASSERT_MSG(s_StaticFormatCount < kMaxStaticVertexFormats, "too many static vertex formats");
    record.channelMask = channelMask;
    record.format = nullptr;
    if (s_StaticFormatCount < kMaxStaticVertexFormats)
        s_StaticFormats[s_StaticFormatCount++] = &record;
}

// Needs the main thread, as the format lookup does. Records whose masks pack to the same layout
// end up sharing one format.
void StaticRegistrationList::ResolveVertexFormats()
{
    for (size_t i = 0; i < s_StaticFormatCount; ++i)
    {
        VertexChannelLayout layout{};
        BuildPackedChannelLayout(s_StaticFormats[i]->channelMask, GetDefaultChannelFormats(), layout.channels);
        s_StaticFormats[i]->format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
}
