#pragma once
// The strips of many lines built in the job workers into one chunk of the device's dynamic
// vertex buffer: one geometry job per line, each writing exactly the vertex count reserved for it
// (CalculateLineStripVertexCount) at its own place in the chunk, 24-byte vertices, one triangle
// strip per line.
//
//     LineGeometryItem items[n];                  // parameters and points retained by the caller
//     DynamicVBOGeometryJobTask tasks[n];
//     DynamicVBOChunkHandle chunk;
//     ScheduleLineGeometryJobs(device, items, tasks, n, &chunk);
//     ...                                         // tasks[i].vertexCount, items[i].vertexByteOffset
//     device.ReleaseSharedGeometryJobChunk();     // before the draw: waits for the jobs
//
// Each item's parameters (and its points' owner, when given) hold one reference taken for the
// jobs; they are released once every job is done (or at once when there is nothing to build).
// The item and task arrays must live until then.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class LineParameters;
class ThreadSharedObject;
struct DynamicVBOChunkHandle;

class TrailPointStore;

// A line's points, or a trail's: with a trail store the job gathers the current position and the
// live points (newest first) itself, pointCount being the live count + 1.
struct LineGeometryItem
{
    LineParameters* parameters;       // one reference for the jobs
    ThreadSharedObject* pointsOwner;  // one reference for the jobs, or null (the trail store when a trail)
    const Vector3f* points;           // lines
    int32_t pointCount;
    bool loop;
    Matrix4x4f pointToAlignment;
    Matrix4x4f alignmentToWorld;
    uint32_t vertexByteOffset;  // out: where the line's vertices begin in the chunk
    const TrailPointStore* trail = nullptr;
    int32_t trailTail = 0;
    Vector3f trailHead = Vector3f(0, 0, 0);  // the transform's current position
};

void ScheduleLineGeometryJobs(GfxDevice& device, LineGeometryItem* items, DynamicVBOGeometryJobTask* tasks,
                              int32_t count, DynamicVBOChunkHandle* chunk);
