/*
 * Issues draws that have no vertex buffers, after checking that the device's capabilities allow
 * them, and adds them to the frame statistics. A request that fails a check logs an error and
 * returns before the device or the counters are touched.
 */
#include "Runtime/Camera/ProceduralDrawing.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Graphics
{
namespace
{
// Every vertex counts as one primitive whatever the topology: 6 vertices in 10 instances add 60 to
// three counters but 1 draw call.
void CountProceduralDraw(GfxDevice& device, uint32_t primitives)
{
    GfxDeviceStats::Frame& frame = device.GetFrameStats().frame;
    ++frame.drawCalls;
    ++frame.batches;
    frame.primitives += primitives;
    frame.vertices += primitives;
    frame.primitivesBatched += primitives;
}
}  // namespace

void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = CurrentGraphicsDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // Both counts are cast before multiplying, so a huge product wraps instead of being signed
    // overflow.
    CountProceduralDraw(device, static_cast<uint32_t>(vertexCount) * static_cast<uint32_t>(instanceCount));
}

void DrawProceduralIndirect(int32_t topology, uint32_t computeBuffer, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.supportsComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (computeBuffer == 0)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    GfxDevice& device = CurrentGraphicsDevice();
    device.DrawNullGeometryIndirect(topology, computeBuffer, argumentOffset);
    // The real counts sit in the buffer and are not read back here.
    CountProceduralDraw(device, 1);
}
}  // namespace Graphics
