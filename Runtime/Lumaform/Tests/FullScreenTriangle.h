#pragma once
// Draw tests of shaders and materials: the device aimed at its back buffer with identity matrices,
// and a triangle covering the whole screen in both windings (so culling never hides it).
//
//     AimAtBackBuffer(*m_Device, kSize);
//     m_Triangle.Create(*m_Device);
//     ... apply a pass ...
//     m_Triangle.Draw(*m_Device);
//     m_Triangle.Destroy(*m_Device);
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

inline void AimAtBackBuffer(GfxDevice& device, int32_t size)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.SetRenderTargets(InitRenderTargetSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    device.SetViewport(RectInt{0, 0, size, size});
}

struct FullScreenTriangle
{
    GfxBuffer* buffer = nullptr;
    VertexDeclaration* declaration = nullptr;

    void Create(GfxDevice& device)
    {
        const float triangle[18] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f,
                                    -1.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f, 3.0f, -1.0f, 0.0f};
        GfxBufferDesc desc;
        desc.size = sizeof(triangle);
        desc.target = kGfxBufferTargetVertex;
        buffer = device.CreateBuffer(desc, triangle, 0);
        VertexChannelLayout layout{};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device.GetVertexDeclaration(layout);
    }
    void Draw(GfxDevice& device) const
    {
        const VertexStreamSource stream{buffer, 12};
        DrawBuffersRange range;
        range.vertexCount = 6;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration);
    }
    void Destroy(GfxDevice& device)
    {
        device.DeleteBuffer(buffer);
        buffer = nullptr;
    }
};
