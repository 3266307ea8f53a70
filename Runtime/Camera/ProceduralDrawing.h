#pragma once
// Procedural draws: vertices with no vertex data, which the applied pass's program makes from
// their ids (the custom render textures' zones, scripts' Graphics.DrawProcedural), on the current
// device with the frame's statistics counted. Main thread.
#include <cstdint>

namespace Graphics
{
// Vertices with no vertex data (the program makes them from their ids) with the pass the caller
// applied: "Can't do instanced Graphics.DrawProcedural" for more than one instance without
// instancing. The frame's statistics count one draw call and one batch, and vertexCount x
// instanceCount on the primitive, vertex and batched-primitive counters.
void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount);
// The same with the counts in a compute buffer at offset: "Can't do indirect Graphics.DrawProcedural"
// without instancing or compute shaders, "Graphics.DrawProceduralIndirect with invalid buffer" for
// handle 0; 1 on each of those counters.
void DrawProceduralIndirect(int32_t topology, uint32_t computeBuffer, uint32_t argumentOffset);
}  // namespace Graphics
