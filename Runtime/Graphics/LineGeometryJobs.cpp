#include "Runtime/Graphics/LineGeometryJobs.h"

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/TrailPoints.h"

namespace
{
struct LineJobs
{
    LineGeometryItem* items;
    int32_t count;
};

void BuildLineJob(DynamicVBOGeometryJobTask* task, void* userData)
{
    if (task->vertexData == nullptr)
        return;
    const LineGeometryItem& item = static_cast<LineJobs*>(userData)->items[task->userValue];
    LineStripVertex* begin = static_cast<LineStripVertex*>(task->vertexData);
    LineStripVertex* cursor = begin;
    if (item.trail != nullptr)
    {
        dynamic_array<Vector3f> positions(MemLabel::TempAlloc);
        positions.resize_uninitialized(static_cast<size_t>(item.pointCount));
        GatherTrailPositions(*item.trail, item.trailTail, item.pointCount - 1, item.trailHead, positions.data());
        BuildLineStrip(cursor, *item.parameters, item.pointToAlignment, item.alignmentToWorld, positions.data(),
                       item.pointCount, false);
    }
    else
        BuildLineStrip(cursor, *item.parameters, item.pointToAlignment, item.alignmentToWorld, item.points,
                       item.pointCount, item.loop);
    VEXRA_ASSERT(cursor - begin == static_cast<ptrdiff_t>(task->vertexCount));
}

void ReleaseLineJobs(void* userData)
{
    LineJobs* jobs = static_cast<LineJobs*>(userData);
    for (int32_t i = 0; i < jobs->count; ++i)
    {
        jobs->items[i].parameters->Release();
        if (jobs->items[i].pointsOwner != nullptr)
            jobs->items[i].pointsOwner->Release();
    }
    VEXRA_DELETE(jobs, MemLabel::TempJobAlloc);
}
}

void ScheduleLineGeometryJobs(GfxDevice& device, LineGeometryItem* items, DynamicVBOGeometryJobTask* tasks,
                              int32_t count, DynamicVBOChunkHandle* chunk)
{
    uint32_t offset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const LineParameters& p = *items[i].parameters;
        const bool loop = items[i].loop && items[i].trail == nullptr;
        const int32_t vertices =
            CalculateLineStripVertexCount(items[i].pointCount, loop, p.numCornerVertices, p.numCapVertices);
        tasks[i] = DynamicVBOGeometryJobTask{};
        tasks[i].vertexCount = static_cast<uint32_t>(vertices);
        tasks[i].vertexStride = sizeof(LineStripVertex);
        tasks[i].userValue = static_cast<uint32_t>(i);
        items[i].vertexByteOffset = offset;
        offset += static_cast<uint32_t>(vertices) * sizeof(LineStripVertex);
    }
    LineJobs* jobs = VEXRA_NEW(LineJobs, MemLabel::TempJobAlloc){items, count};
    device.ScheduleDynamicVBOGeometryJobs(&BuildLineJob, &ReleaseLineJobs, jobs, nullptr, tasks, count,
                                          kPrimitiveTriangleStrip, chunk);
}
