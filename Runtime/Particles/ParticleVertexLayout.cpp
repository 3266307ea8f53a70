// The particle renderer's vertex layout: position, normal, colour, the texture-coordinate block
// (every stream kind 4 to 38 of the list, packed as floats in list order and declared four floats a
// channel) and tangent, in that channel order in one buffer stream, whatever the order of the list.
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
constexpr uint32_t kStreamHashSeed = 0x8F37154Bu;
constexpr int kTexCoordChannels = 4;
}  // namespace

int ParticleStreamFloats(uint8_t code)
{
    // 4 to 7 UV0..UV3, 8 SheetBlend, 9 SheetFrame, 10 ParticleCenter, 11 CornerIndex, 12 to 14
    // Size1..3, 15 Rotation1, 16 Rotation3, 17 RotationSpeed1, 18 RotationSpeed3, 19 Velocity,
    // 20 Speed, 21 AgeFraction, 22 InverseStartLifetime, then four each of 1 to 4 floats.
    constexpr int8_t kFloats[39] = {0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 3, 1, 1, 2, 3, 1, 3, 1, 3, 3,
                                    1, 1, 1, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    return code < 39 ? kFloats[code] : 0;
}

void ParticleSystemRenderer::UpdateVertexLayout()
{
    const bool custom = m_Settings.useCustomVertexStreams;
    const bool meshMode = m_Settings.renderMode == kParticleRenderMesh;
    if (custom)
    {
        if (std::memcmp(activeVertexStreams.codes, m_VertexStreams.codes, sizeof(m_VertexStreams.codes)) == 0 &&
            layoutBuiltForCustom != 0)
            return;
    }
    else if (!meshMode && layoutBuiltForCustom == 0)
        return;

    activeVertexStreams = m_VertexStreams;
    layoutBuiltForCustom = custom ? 1 : 0;
    vertexStride = customStreamStride = uvChannelCount = 0;
    uint8_t dimensions[kVertexChannelCount] = {};
    uint8_t formats[kVertexChannelCount] = {};
    const Mesh* mesh = meshMode ? usableMeshes[0] : nullptr;
    if (!custom)
    {
        if (!meshMode)
        {
            const uint8_t list[4] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0};
            activeVertexStreams.Assign(list, 4);
        }
        else if (mesh != nullptr)
        {
            uint8_t list[4];
            int n = 0;
            list[n++] = kStreamPosition;
            if (mesh->HasChannel(kVertexChannelNormal))
                list[n++] = kStreamNormal;
            list[n++] = kStreamColor;
            if (mesh->HasChannel(kVertexChannelTangent))
                list[n++] = kStreamTangent;
            activeVertexStreams.Assign(list, n);
        }
    }

    // The writers always emit the position first: a custom list without it is completed with it,
    // so the layout agrees with what they write.
    if (custom)
    {
        bool hasPosition = false;
        for (int i = 0; i < ParticleStreamList::kCapacity && activeVertexStreams.codes[i] != kStreamListEnd; ++i)
            hasPosition = hasPosition || activeVertexStreams.codes[i] == kStreamPosition;
        if (!hasPosition)
        {
            uint8_t completed[ParticleStreamList::kCapacity];
            completed[0] = kStreamPosition;
            const int count = std::min(activeVertexStreams.Count(), ParticleStreamList::kCapacity - 1);
            std::memcpy(completed + 1, activeVertexStreams.codes, static_cast<size_t>(count));
            activeVertexStreams.Assign(completed, count + 1);
        }
    }

    // Each of position, normal, colour and tangent has one channel and is written once a vertex:
    // listed again it adds nothing (counting its bytes again would make the stride disagree with
    // what the writers write).
    int open = 0, closed = 0;
    const auto addFloats = [&](int k) {
        customStreamStride = static_cast<uint16_t>(customStreamStride + 4 * k);
        open += k;
        while (open >= 4)
        {
            if (closed < kTexCoordChannels)
                dimensions[kVertexChannelTexCoord0 + closed] = 4;
            ++closed;
            open -= 4;
        }
    };
    const auto declare = [&](int channel, int components, uint8_t format, int bytes) {
        if (dimensions[channel] != 0)
            return;
        dimensions[channel] = static_cast<uint8_t>(components);
        formats[channel] = format;
        vertexStride = static_cast<uint16_t>(vertexStride + bytes);
    };
    for (int i = 0; i < ParticleStreamList::kCapacity && activeVertexStreams.codes[i] != kStreamListEnd; ++i)
    {
        const uint8_t code = activeVertexStreams.codes[i];
        switch (code)
        {
        case kStreamPosition:
            declare(kVertexChannelPosition, 3, kChannelFormatFloat, 12);
            break;
        case kStreamNormal:
            declare(kVertexChannelNormal, 3, kChannelFormatFloat, 12);
            break;
        case kStreamTangent:
            declare(kVertexChannelTangent, 4, kChannelFormatFloat, 16);
            break;
        case kStreamColor:
            declare(kVertexChannelColor, 4, kChannelFormatUNorm8, 4);
            break;
        default:
            if (code > 38)
            {
                char text[64];
                std::snprintf(text, sizeof(text), "Unexpected Particle System vertex stream (%d)", code);
                ErrorStringObject(text, GetInstanceID());
                break;
            }
            if (code <= 7)
                ++uvChannelCount;
            addFloats(ParticleStreamFloats(code));
            break;
        }
    }
    // Floats past the sixteenth stay in the strides; the fourth texture channel declares four.
    if (open > 0 && closed < kTexCoordChannels)
        dimensions[kVertexChannelTexCoord0 + closed] = static_cast<uint8_t>(open);
    vertexStride = static_cast<uint16_t>(vertexStride + customStreamStride);

    if (!custom && meshMode && mesh != nullptr)
    {
        uvChannelCount = 0;
        for (int j = 0; j < kTexCoordChannels; ++j)
            if (mesh->HasChannel(kVertexChannelTexCoord0 + j))
                uvChannelCount = static_cast<uint16_t>(j + 1);
        vertexStride = static_cast<uint16_t>(vertexStride + 8 * uvChannelCount + (uvChannelCount > 1 ? 8 : 0));
        for (int j = 0; j < uvChannelCount; ++j)
            dimensions[kVertexChannelTexCoord0 + j] = j == 1 ? 4 : 2;
    }

    channelLayout = VertexChannelLayout{};
    uint32_t offset = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (dimensions[c] == 0)
            continue;
        ChannelInfo& info = channelLayout.channels[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(std::min<uint32_t>(offset, 255));
        info.format = formats[c];
        info.dimension = dimensions[c];
        offset += info.GetSize();
    }
    vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(channelLayout);
    vertexStreamsHash = custom ? XXH32(activeVertexStreams.codes, sizeof(activeVertexStreams.codes), kStreamHashSeed) : 0u;
}
