/*
 * Keeps the points and settings of a line component and turns visible lines into strip geometry.
 * The prepare functions sort renderers into lines and trails; PrepareLineGeometry then hands the
 * line records to geometry jobs and stores the resulting chunk and offset in the component.
 * GetLineNodeData reads these back for drawing, so preparation has to come before it. Setters make
 * a record unique before writing, since a job may still be reading the old one. The transform
 * handler at the end refreshes world and local boxes through ComputeBounds.
 */
#include "Runtime/Graphics/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(LineRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LineRenderer)

void PrepareVisibleLineGeometry(const CullResults& results, const VisibleNodeReference* visible, int32_t count, Camera&,
                                const Matrix4x4f& worldToCamera)
{
    // One temporary list serves both passes and is emptied in between: the prepare functions cast
    // their entries without checking the type, so lines and trails must not mix.
    dynamic_array<Renderer*> renderers(MemLabel::TempAlloc);
    CollectVisibleRenderers(results, visible, count, kRendererLine, renderers);
    PrepareLineGeometry(renderers.data(), static_cast<int32_t>(renderers.size()), worldToCamera);
    renderers.clear();
    CollectVisibleRenderers(results, visible, count, kRendererTrail, renderers);
    PrepareTrailGeometry(renderers.data(), static_cast<int32_t>(renderers.size()), worldToCamera);
}

void PrepareSingleLineGeometry(Renderer& renderer)
{
    // Without a render manager or a current camera the identity stays, and a viewer-facing strip
    // is then built as if the view space were world space.
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    if (RenderManager* manager = GetRenderManager())
        if (Camera* camera = manager->GetCurrentCamera())
            worldToCamera = camera->GetWorldToCameraMatrix();
    Renderer* const one[1] = {&renderer};
    if (renderer.GetRendererType() == kRendererLine)
        PrepareLineGeometry(one, 1, worldToCamera);
    else if (renderer.GetRendererType() == kRendererTrail)
        PrepareTrailGeometry(one, 1, worldToCamera);
}

// Gathers the casters of every source into one list per type, so that lines and trails each need
// one batch. The strips are built against the given view instead of a camera's. The indices in
// casters[s] refer to sources[s].nodes, so both arrays must come from the same culling.
void PrepareShadowCasterLineGeometry(const RendererCullingSource* sources, const dynamic_array<int32_t>* casters,
                                     const Matrix4x4f& worldToView)
{
    dynamic_array<Renderer*> lines(MemLabel::TempAlloc), trails(MemLabel::TempAlloc);
    for (int32_t source = 0; source < kRendererSourceCount; ++source)
        for (const int32_t index : casters[source])
        {
            VEXRA_ASSERT(index >= 0 && static_cast<uint32_t>(index) < sources[source].count);
            BaseRenderer* renderer = sources[source].nodes[index].renderer;
            if (renderer == nullptr)
                continue;
            // The type test is what makes the downcast from BaseRenderer valid.
            if (renderer->GetRendererType() == kRendererLine)
                lines.push_back(static_cast<Renderer*>(renderer));
            else if (renderer->GetRendererType() == kRendererTrail)
                trails.push_back(static_cast<Renderer*>(renderer));
        }
    if (!lines.empty())
        PrepareLineGeometry(lines.data(), static_cast<int32_t>(lines.size()), worldToView);
    if (!trails.empty())
        PrepareTrailGeometry(trails.data(), static_cast<int32_t>(trails.size()), worldToView);
}

void RegisterLineRendererType(int32_t type, void (*sceneUpdate)())
{
    // Create has to come first, because the result of Get is used at once to register the handler.
    RendererTransformSync::Create();
    RendererTransformSync::Get()->RegisterType(type, &LineTransformHandler, &RendererTransformSync::CreateBatchJobData,
                                               &RendererTransformSync::CreateSingleJobData,
                                               &RendererTransformSync::DestroyJobData);
    RegisterRendererTypeCullingCallbacks(type, sceneUpdate, &PrepareVisibleLineGeometry);
    RegisterRendererTypeCallbacks(type, &PrepareLineRenderNodesOnMainThread, &PrepareLineRenderNodesInJob);
}

void UnregisterLineRendererType(int32_t type)
{
    RegisterRendererTypeCullingCallbacks(type, nullptr, nullptr);
    RegisterRendererTypeCallbacks(type, nullptr, nullptr);
}

// Answers false where there is no strip to draw. A line below two points is skipped by
// PrepareLineGeometry, so its chunk and offset may stem from an earlier build and must not be
// used. The vertex count is calculated from the present points and settings, so these must be
// unchanged since the geometry was prepared.
bool GetLineNodeData(const Renderer& renderer, LineNodeData& out)
{
    if (renderer.GetRendererType() == kRendererLine)
    {
        const LineRenderer& line = static_cast<const LineRenderer&>(renderer);
        if (line.GetPositionsCount() < 2)
            return false;
        out = LineNodeData{line.GetChunk(), line.GetVertexByteOffset(), static_cast<uint32_t>(line.GetVertexCount())};
        return true;
    }
    if (renderer.GetRendererType() == kRendererTrail)
    {
        const TrailRenderer& trail = static_cast<const TrailRenderer&>(renderer);
        if (trail.GetPositionCount() == 0)
            return false;
        out = LineNodeData{trail.GetChunk(), trail.GetVertexByteOffset(), static_cast<uint32_t>(trail.GetVertexCount())};
        return true;
    }
    return false;
}

void LineRenderer::InitializeClass()
{
    RegisterFieldNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterLineRendererType(kRendererLine, nullptr);
    // The animation module is optional; without it the width multiplier gets no property binding
    // here.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterPropertyBinding(*GetClassTypeStatic(), kLineWidthBindingType, GetLineWidthMultiplierBinding());
}

void LineRenderer::CleanupClass()
{
    UnregisterLineRendererType(kRendererLine);
}

// The point list starts out empty; the two default points come from Reset. Both records are made
// with the component's label, and later copies take that label over from the record.
LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererLine),
      m_Points(VEXRA_NEW(LinePoints, label)(label)),
      m_Parameters(VEXRA_NEW(LineParameters, label)(label))
{
    m_RendererFlags &= ~(RendererFlags::kMotionVectorsMask | RendererFlags::kLightProbeUsageMask |
                         RendererFlags::kReflectionProbeMask);
}

LineRenderer::~LineRenderer()
{
    // This gives up just the component's own references. A job that retained the records keeps
    // them alive until it releases them.
    m_Parameters->Release();
    m_Points->Release();
}

// Does for the points what LineParameters::Unshare does for the settings: a count of 1 means that
// no job holds the list and it may be written in place. Otherwise the points are copied before the
// release, as the old list may disappear with it.
void LineRenderer::MakePointsUnique()
{
    if (m_Points->GetRefCount() == 1)
        return;
    const MemoryLabel label = m_Points->GetMemoryLabel();
    LinePoints* copy = VEXRA_NEW(LinePoints, label)(label);
    copy->points = m_Points->points;
    m_Points->Release(label);
    m_Points = copy;
}

// Use the reference at once and don't keep it: the next PrepareLineGeometry gives a job a hold on
// the same record, and a later write through the old reference would change data the job is
// reading.
LineParameters& LineRenderer::GetWritableParameters()
{
    MakeParametersUnique();
    BoundsChanged();
    return *m_Parameters;
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Loop = false;
    MakePointsUnique();
    m_Points->points.clear_dealloc();
    m_Points->points.reserve(2);
    m_Points->points.push_back(Vector3f(0, 0, 0));
    m_Points->points.push_back(Vector3f(0, 0, 1));
    MakeParametersUnique();
    m_Parameters->Reset();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamping assigns the fields even when their values are fine, so the record must be unshared
    // first.
    MakeParametersUnique();
    ClampLineParameters(*m_Parameters);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer writes the points and settings directly without reporting new bounds, so loading
    // reports them here.
    BoundsChanged();
}

void LineRenderer::SetPositionsCount(int32_t count)
{
    if (count < 0)
    {
        ErrorStringObject("LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!", GetInstanceID());
        count = 0;
    }
    MakePointsUnique();
    dynamic_array<Vector3f>& points = m_Points->points;
    const size_t old = points.size();
    // The resize leaves added elements with undefined contents, hence the loop from the old size.
    // Going from 2 to 5 points zeroes entries 2, 3 and 4; when shrinking, the loop doesn't run and
    // the first points keep their values.
    points.resize_uninitialized(static_cast<size_t>(count));
    for (size_t i = old; i < points.size(); ++i)
        points[i] = Vector3f(0, 0, 0);
    BoundsChanged();
}

void LineRenderer::SetPosition(int32_t index, const Vector3f& position)
{
    MakePointsUnique();
    if (index >= 0 && index < GetPositionsCount())
        m_Points->points[static_cast<size_t>(index)] = position;
    else
        ErrorStringObject("LineRenderer.SetPosition index out of bounds!", GetInstanceID());
    BoundsChanged();
}

Vector3f LineRenderer::GetPosition(int32_t index) const
{
    if (index >= 0 && index < GetPositionsCount())
        return m_Points->points[static_cast<size_t>(index)];
    ErrorStringObject("LineRenderer.GetPosition index out of bounds!", GetInstanceID());
    return Vector3f(0, 0, 0);
}

void LineRenderer::SetPositions(const Vector3f* positions, int32_t count)
{
    MakePointsUnique();
    // The list is never resized here, so call SetPositionsCount first. With 3 points and a count
    // of 10, three are written; a negative count writes none.
    const int32_t n = std::min(std::max(count, 0), GetPositionsCount());
    for (int32_t i = 0; i < n; ++i)
        m_Points->points[static_cast<size_t>(i)] = positions[i];
    BoundsChanged();
}

int32_t LineRenderer::GetPositions(Vector3f* out, int32_t capacity) const
{
    const int32_t n = std::min(std::max(capacity, 0), GetPositionsCount());
    for (int32_t i = 0; i < n; ++i)
        out[i] = m_Points->points[static_cast<size_t>(i)];
    return n;
}

void LineRenderer::SetUseWorldSpace(bool value)
{
    m_UseWorldSpace = value;
    // The same points now give different boxes, because ComputeBounds reads them either as world
    // or as local positions.
    BoundsChanged();
}

// Bounds need no update: the closing segment runs between two existing points, so the box around
// the points already holds it.
void LineRenderer::SetLoop(bool value)
{
    m_Loop = value;
}

float LineRenderer::GetStartWidth() const
{
    return GetLineStartWidth(*m_Parameters);
}

float LineRenderer::GetEndWidth() const
{
    return GetLineEndWidth(*m_Parameters);
}

void LineRenderer::SetStartWidth(float width)
{
    SetLineStartWidth(GetWritableParameters(), width);
}

void LineRenderer::SetEndWidth(float width)
{
    SetLineEndWidth(GetWritableParameters(), width);
}

int32_t LineRenderer::GetVertexCount() const
{
    return CalculateLineStripVertexCount(GetPositionsCount(), m_Loop, m_Parameters->numCornerVertices,
                                         m_Parameters->numCapVertices);
}

void LineRenderer::ComputeBounds(const Matrix4x4f& world, AABB& worldBox, AABB& localBox) const
{
    const dynamic_array<Vector3f>& points = m_Points->points;
    // Without this case the box would never take in a point and would have no meaningful centre or
    // extent.
    if (points.empty())
    {
        worldBox = AABB(world.GetPosition(), Vector3f(0, 0, 0));
        localBox = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    MinMaxAABB box;
    for (const Vector3f& p : points)
        box.Encapsulate(p);
    // Half the multiplier is added to the extent on every axis, because the strip can turn any
    // way. Points from x = 0 to x = 4 with multiplier 2 give centre 2 and an x extent of 2 + 1 =
    // 3.
    const float grow = m_Parameters->widthMultiplier * 0.5f;
    const AABB pointBox(AABB(box).m_Center, AABB(box).m_Extent + Vector3f(grow, grow, grow));
    if (m_UseWorldSpace)
    {
        worldBox = pointBox;
        localBox = WorldBoxToLocal(pointBox, world);
    }
    else
    {
        localBox = pointBox;
        worldBox = TransformAABB(pointBox, world);
    }
}

int32_t LineRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    return AddLineRenderNode(*this, queue, request);
}

// Works in two passes over the same list: the first fills one job item per drawable line, the
// second gives the results back to the lines. Both skip lines below two points, so the running
// index matches. Lines with 2, 1 and 5 points make two items, and the third line takes offsets[1].
void PrepareLineGeometry(Renderer* const* lines, int32_t count, const Matrix4x4f& worldToCamera)
{
    int32_t drawn = 0;
    for (int32_t i = 0; i < count; ++i)
        drawn += static_cast<LineRenderer*>(lines[i])->GetPositionsCount() >= 2 ? 1 : 0;
    if (drawn == 0 || !IsGfxDevice())
        return;
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    const LineGeometryBatch batch = AllocateLineGeometryBatch(drawn);
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        LineRenderer& line = static_cast<LineRenderer&>(*lines[i]);
        if (line.GetPositionsCount() < 2)
            continue;
        LineGeometryItem& item = batch.items[at++];
        // The job gets its own references before it is scheduled. They keep the raw points pointer
        // below valid, and they raise the counts so that a later setter copies instead of writing
        // under the job.
        line.m_Parameters->Retain();
        line.m_Points->Retain();
        item.parameters = line.m_Parameters;
        item.pointsOwner = line.m_Points;
        item.points = line.m_Points->points.data();
        item.pointCount = line.GetPositionsCount();
        item.loop = line.m_Loop;
        const Matrix4x4f& world = line.GetTransformCache().worldMatrix;
        SetLineAlignment(item, line.m_Parameters->alignment, worldToCamera, cameraToWorld, world);
        // Multiplying on the right makes world apply first: a local point goes to world space and
        // from there to alignment space. It has to follow SetLineAlignment, whose matrix it
        // extends.
        if (!line.m_UseWorldSpace)
            item.pointToAlignment = item.pointToAlignment * world;
    }
    DynamicVBOChunkHandle chunk;
    dynamic_array<uint32_t> offsets(static_cast<size_t>(batch.count), 0u, MemLabel::TempAlloc);
    ScheduleLineGeometryBatch(CurrentGraphicsDevice(), batch, &chunk, offsets.data());
    at = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        LineRenderer& line = static_cast<LineRenderer&>(*lines[i]);
        if (line.GetPositionsCount() < 2)
            continue;
        // The lines of a batch share one chunk and differ in their byte offset. Chunk and offsets
        // are read as soon as scheduling returns, without waiting for the jobs.
        line.m_Chunk = chunk;
        line.m_VertexByteOffset = offsets[static_cast<size_t>(at++)];
    }
}

// ---- The transform handler of lines and trails ----

namespace
{
// Lines and trails can't take their boxes from the transform alone, so these are computed from the
// points and passed on with the update. Other renderer types take the common path.
void UpdateLineOrTrailCache(Renderer& renderer, const RendererTransformJobData& job, const Matrix4x4f& world,
                            int32_t transformType)
{
    AABB worldBox, localBox;
    if (renderer.GetRendererType() == kRendererLine)
        static_cast<const LineRenderer&>(renderer).ComputeBounds(world, worldBox, localBox);
    else if (renderer.GetRendererType() == kRendererTrail)
        static_cast<const TrailRenderer&>(renderer).ComputeBounds(world, worldBox, localBox);
    else
    {
        RendererTransformSync::UpdateRendererCache(renderer, job, world, transformType);
        return;
    }
    RendererTransformSync::UpdateRendererCacheWithBoxes(renderer, job, world, transformType, worldBox, localBox);
}
}  // namespace

void LineTransformHandler(void* jobData, int32_t, const TransformAccess* records, uint32_t count)
{
    RendererTransformSync::ForEachChangedRenderer(*static_cast<const RendererTransformJobData*>(jobData), records, count,
                                                  &UpdateLineOrTrailCache);
}
