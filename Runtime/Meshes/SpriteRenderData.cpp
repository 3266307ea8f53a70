#include "Runtime/Meshes/SpriteRenderData.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Meshes/SharedMeshData.h"

SpriteRenderData::SpriteRenderData(MemoryLabel label) : m_Label(label)
{
}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseMesh();
}

SharedMeshData& SpriteRenderData::GetWritableSharedMeshData()
{
    if (m_SharedMeshData == nullptr)
        m_SharedMeshData = VEXRA_NEW(SharedMeshData, m_Label)(m_Label);
    else if (m_SharedMeshData->GetRefCount() != 1)
    {
        SharedMeshData* copy = VEXRA_NEW(SharedMeshData, m_Label)(*m_SharedMeshData);
        m_SharedMeshData->Release();
        m_SharedMeshData = copy;
    }
    return *m_SharedMeshData;
}

void SpriteRenderData::GenerateMesh(const Vector2f& pivot, const Rectf& rect, float pixelsToUnits)
{
    SharedMeshData& data = GetWritableSharedMeshData();
    ResizeSpriteVertexData(data, 4);
    ResizeSpriteIndexData(data, 6);
    const float scale = pixelsToUnits != 0.0f ? 1.0f / pixelsToUnits : 0.0f;
    const float left = -pivot.x * rect.width * scale;
    const float bottom = -pivot.y * rect.height * scale;
    const float right = left + rect.width * scale;
    const float top = bottom + rect.height * scale;
    const Vector3f positions[4] = {{left, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};

    float tw = 1.0f, th = 1.0f;
    if (Texture2D* t = texture.Get())
    {
        tw = static_cast<float>(t->GetDataWidth());
        th = static_cast<float>(t->GetDataHeight());
    }
    const float u0 = textureRect.x / tw, u1 = (textureRect.x + textureRect.width) / tw;
    const float v0 = textureRect.y / th, v1 = (textureRect.y + textureRect.height) / th;
    const Vector2f uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};

    VertexChannelPointer pos = data.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    VertexChannelPointer uv = data.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(pos.data + i * pos.stride, &positions[i], sizeof(Vector3f));
        std::memcpy(uv.data + i * uv.stride, &uvs[i], sizeof(Vector2f));
    }
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(data.m_IndexBuffer.data(), indices, sizeof(indices));
    data.m_SubMeshes.resize_initialized(1, SubMesh());
    SubMesh& subMesh = data.m_SubMeshes[0];
    subMesh.firstByte = 0;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    subMesh.localAABB = AABB(Vector3f((left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f),
                             Vector3f((right - left) * 0.5f, (top - bottom) * 0.5f, 0.0f));
    dirty = false;
    upload = true;
}

void SpriteRenderData::UploadMesh()
{
    m_HasDeviceBuffers = m_SharedMeshData != nullptr;
    upload = false;
}

void SpriteRenderData::ReleaseMesh()
{
    if (m_SharedMeshData != nullptr)
    {
        m_SharedMeshData->Release();
        m_SharedMeshData = nullptr;
    }
    m_HasDeviceBuffers = false;
}

void ResizeSpriteVertexData(SharedMeshData& data, uint32_t vertexCount)
{
    constexpr uint32_t kSpriteChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    data.m_VertexData.Reshape(vertexCount, kSpriteChannels, kAllVertexChannelsMask & ~kSpriteChannels, kSingleStreamMasks,
                              GetDefaultChannelFormats());
}

void ResizeSpriteIndexData(SharedMeshData& data, uint32_t indexCount)
{
    data.m_IndexBuffer.resize_uninitialized(static_cast<size_t>(indexCount) * 2);
}
