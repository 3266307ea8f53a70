#pragma once
// Immediate-mode drawing of the device base class: begin a primitive, set the current normal,
// colour and texture coordinates, emit vertices, end. Vertices go straight into a chunk of the
// device's dynamic vertex buffer (768 vertices of 88 bytes, no indices) and are drawn when the
// primitive ends or the chunk is full; a triangle strip goes on across chunks by repeating its
// last two vertices.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/VertexData/DynamicVBO.h"

class GfxDevice;

struct ImmediateVertexData
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAf color;
    Vector3f texCoords[4];
};
static_assert(sizeof(ImmediateVertexData) == 88, "the immediate vertex format is 88 bytes");

struct ImmediateModeRecord
{
    enum : uint32_t { kChunkVertices = 768 };

    explicit ImmediateModeRecord(GfxDevice& owner) : device(owner) { ResetCurrentVertex(); }

    void ResetCurrentVertex();
    void Begin(int32_t primitive, int32_t mask);
    void Vertex(float x, float y, float z);
    void End();

    GfxDevice& device;
    int32_t channelMask = 127;
    uint8_t* writePointer = nullptr;
    DynamicVBOChunkHandle chunk;
    ImmediateVertexData current{};
    ImmediateVertexData saved{};
    int32_t primitive = 0;
    uint32_t vertexCount = 0;
    bool noPassCheck = false;

private:
    bool OpenChunk();
    void Append(const ImmediateVertexData& vertex);
};
