/*
 * Picks the lights that matter to one camera and turns them into ActiveLight records.
 * CollectCandidateLights splits the lights into a directional list and parallel arrays of local
 * lights. Directional lights become records straight away; range jobs test the local lights'
 * spheres against the camera planes, and a combine step packs the surviving indices for
 * BuildLocalActiveLights. A local light is known throughout by its index in the candidate arrays,
 * so these must not change between scheduling and record building. Filling or copying a record
 * takes a reference on its light data, which ReleaseActiveLights gives back. Registered callbacks
 * add further records through a storage array of their own.
 */
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoop/SharedLightData.h"

namespace
{
// Callback and userData together identify a registration, so one function can be registered
// several times with different data.
struct LightCullingCallbackRow
{
    LightCullingCallback callback;
    void* userData;
};
// The function-local static is built on first use, so registration during start-up does not depend
// on the order in which other statics are initialised. The array has no lock: rows must not be
// added or removed while InvokeLightCullingCallbacks walks it.
dynamic_array<LightCullingCallbackRow>& GetCallbackRows()
{
    static dynamic_array<LightCullingCallbackRow> rows(MemLabel::Default);
    return rows;
}

// Area lights keep their reach in areaRange; reading range for them would size the record wrongly.
float GetLocalRange(const SharedLightData& light)
{
    return light.type == kLightArea ? light.areaRange : light.range;
}

// Corners of the spot's pyramid: the apex, then the four base corners.
void GetSpotPyramid(const SharedLightData& light, Vector3f corners[5])
{
    CalculateSpotLightPyramid(light.lightToWorld, light.range, light.cotanHalfSpotAngle, corners);
}

// How far the point lies outside the planes: the largest distance behind any of them, 0 inside all.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int32_t count)
{
    // Starting at 0 clamps the result, so a point in front of every plane gives 0 rather than a
    // negative depth. With no planes the answer is also 0, which makes each light with a positive
    // radius count as visible.
    float outside = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        outside = std::max(outside, -planes[i].GetDistanceToPoint(point));
    return outside;
}

Rectf RectFromClipBox(const MinMaxAABB& box, bool& covers)
{
    // The strict comparisons reject boxes that are inverted or have no width or height, so a light
    // seen edge-on counts as covering nothing.
    covers = box.m_Min.x < box.m_Max.x && box.m_Min.y < box.m_Max.y;
    if (!covers)
        return Rectf();
    // Maps clip space -1..1 to 0..1: a box from x -0.5 to 0.5 gives x = 0.25 and width 0.5.
    // Nothing is clamped here.
    return Rectf{(box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f, (box.m_Max.x - box.m_Min.x) * 0.5f,
                 (box.m_Max.y - box.m_Min.y) * 0.5f};
}

void FillCommonFields(SharedLightData& light, ActiveLight& record)
{
    // This reference belongs to the record and is returned by ReleaseActiveLights. The record's
    // previous light pointer is overwritten without a Release, so pass a freshly appended record.
    light.Retain();
    record.light = &light;
    const LightBakingOutput& baking = light.bakingOutput;
    record.probeOcclusionLightIndex = baking.probeOcclusionLightIndex;
    record.occlusionMaskChannel = baking.occlusionMaskChannel;
    record.lightmappingMask = baking.lightmappingMask;
    record.bakeType = GetLightBakeType(light);
    record.cullingMask = light.cullingMask.m_Bits;
    record.hasCookie = light.hasCookie;
    record.cookie = light.cookieTexture;
    record.renderMode = light.renderMode;
    record.lightType = light.type;
    record.shadowType = light.shadows.m_Type;
    // The channel weights add up to 1, so a white light of intensity 2 has brightness 2, while a
    // pure green one has 1.18.
    record.brightness = light.intensity * (0.3f * light.color.r + 0.59f * light.color.g + 0.11f * light.color.b);
}
}  // namespace

// --- records ---

ActiveLight& AppendActiveLight(dynamic_array<ActiveLight>& activeLights)
{
    // Capacity doubles when full, going 1, 2, 4, 8 from an empty array, so appending many lights
    // rarely reallocates. The returned reference is valid only until the next append, which may
    // move the records.
    if (activeLights.size() == activeLights.capacity())
        activeLights.reserve(std::max<size_t>(activeLights.capacity() * 2, 1));
    return activeLights.emplace_back();
}

// Gives back the one reference each record holds. Clearing afterwards means a second call finds no
// records and cannot release a light twice.
void ReleaseActiveLights(dynamic_array<ActiveLight>& activeLights)
{
    for (ActiveLight& record : activeLights)
        if (record.light != nullptr)
            record.light->Release();
    activeLights.clear();
}

// The source must not lie inside the destination array, because growing it could move the records
// being read. A count of 0 reads nothing, so a null source is fine then.
void CopyActiveLights(const ActiveLight* lights, size_t count, dynamic_array<ActiveLight>& into)
{
    for (size_t i = 0; i < count; ++i)
    {
        ActiveLight& copy = AppendActiveLight(into);
        copy = lights[i];
        // The plain assignment copies only the pointer. Without this extra reference, releasing
        // both arrays would drop the source's reference twice.
        if (copy.light != nullptr)
            copy.light->Retain();
    }
}

// --- candidates ---

LightCandidates::LightCandidates()
    : directional(MemLabel::TempJobAlloc), local(MemLabel::TempJobAlloc), spheres(MemLabel::TempJobAlloc),
      shadowFlags(MemLabel::TempJobAlloc)
{
}

LightCullingPlaneInfo GetCullingPlaneInfo(const LightCullingParameters& params)
{
    LightCullingPlaneInfo info;
    // With this distance the plane measures depth along the view direction from the camera. For a
    // camera at z = 5 looking along (0, 0, -1) the distance is 5, and a point at z = -5 gets depth
    // 10. Depths are in world units only if cameraForward has unit length.
    info.forwardPlane = Plane(params.cameraForward, -Dot(params.cameraForward, params.cameraPosition));
    info.farDistance = params.farDistance;
    info.shadowDistanceBeyondNear = params.shadowDistance > params.nearDistance;
    info.shadowCullingData = params.shadowCullingData;
    return info;
}

void CollectCandidateLights(Light* const* lights, int32_t count, const LightCullingParameters& params,
                            LightCandidates& candidates)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (!lights[i]->IsLitForMask(params.cullingMask))
            continue;
        // The candidate arrays store plain pointers and take no reference; that happens only when
        // a record is filled. The light data must therefore stay alive until then.
        SharedLightData& light = *lights[i]->GetSharedLightData();
        const int32_t type = light.type;
        if (type == kLightDirectional)
        {
            candidates.directional.push_back(lights[i]);
            continue;
        }
        float radius;
        // The sphere is centred on the light's position, so a spot's radius must reach the rim of
        // its cone at full depth, which is farther away than the range. With range 10 and a half
        // angle of 60 degrees the inverse cosine is 2 and the radius 20.
        if (type == kLightPoint)
            radius = light.range;
        else if (type == kLightSpot)
            radius = light.range * light.invCosHalfSpotAngle;
        else if (type == kLightArea)
            radius = light.areaRange;
        else
        {
            ErrorStringObject("Unsupported light type", light.ownerInstanceID);
            // Leaving before any of the pushes below keeps local, spheres and shadowFlags the same
            // length, which the shared index relies on.
            continue;
        }
        candidates.local.push_back(&light);
        candidates.spheres.push_back(Sphere(light.GetWorldPosition(), radius));
        candidates.shadowFlags.push_back(light.shadows.m_Type != 0 ? 1 : 0);
    }
}

// --- directional lights ---

void FillDirectionalActiveLight(SharedLightData& light, ActiveLight& record)
{
    FillCommonFields(light, record);
    record.shadowSlot = -1;
    record.castsShadowsInView = true;
    record.visibleOnScreen = true;
    const float inf = std::numeric_limits<float>::infinity();
    // A directional light has no position or limit, so its extents are infinite and its rectangles
    // cover the full screen in both eyes.
    record.boundingBox = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
    record.screenRects[0] = record.screenRects[1] = Rectf{0, 0, 1, 1};
    // The centre's x carries the intensity here, not a coordinate. Do not use a directional
    // record's sphere as geometry.
    record.boundingSphere = Sphere(Vector3f(light.intensity, 0, 0), 0);
    record.offScreen = false;
    record.weight = 1.0f;
}

void AddDirectionalActiveLights(const LightCandidates& candidates, dynamic_array<ActiveLight>& activeLights,
                                ActiveLightSummary& summary)
{
    summary.hasShadowedDirectional = false;
    summary.mainLightMaskBits = 0;
    summary.hasMainLight = false;
    const int32_t count = static_cast<int32_t>(candidates.directional.size());
    // A negative answer means there is no main light. The loop below then skips no index, so all
    // directional lights are still added.
    const int32_t main = Light::PickBrightest(candidates.directional.data(), count);
    if (main >= 0)
    {
        SharedLightData& light = *candidates.directional[static_cast<size_t>(main)]->GetSharedLightData();
        FillDirectionalActiveLight(light, AppendActiveLight(activeLights));
        summary.mainLightMaskBits = static_cast<uint8_t>(light.bakingOutput.lightmappingMask & 8);
        summary.hasMainLight = true;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        SharedLightData& light = *candidates.directional[static_cast<size_t>(i)]->GetSharedLightData();
        // Checked before the main light is skipped, so a shadowed main light sets the flag too.
        if (light.shadows.m_Type != 0)
            summary.hasShadowedDirectional = true;
        if (i != main)
            FillDirectionalActiveLight(light, AppendActiveLight(activeLights));
    }
    summary.directionalCount = count;
}

// --- local lights ---

void FillLocalActiveLight(const LightCullingPlaneInfo& planeInfo, const LightCullingParameters& params, SharedLightData& light,
                          const Sphere& sphere, const Rectf* rects, bool stereo, bool visible, float weight, ActiveLight& record)
{
    FillCommonFields(light, record);
    record.shadowSlot = -1;
    record.visibleOnScreen = visible;
    record.stereo = stereo;
    // Both rectangles are cleared first, so the second stays zero in mono and both stay zero for
    // off-screen lights, which pass null.
    record.screenRects[0] = record.screenRects[1] = Rectf();
    if (rects != nullptr)
    {
        record.screenRects[0] = rects[0];
        if (stereo)
            record.screenRects[1] = rects[1];
    }
    record.weight = weight;
    record.boundingSphere = sphere;
    record.position = light.GetWorldPosition();
    record.range = GetLocalRange(light);
    record.offScreen = !visible;

    const float radius = sphere.GetRadius();
    const float c = planeInfo.forwardPlane.GetDistanceToPoint(sphere.GetCenter());
    // Depth at which the light begins. It is negative when the sphere reaches behind the camera.
    float t = c - radius;
    const float nearDistance = params.nearDistance;
    const float farDistance = params.farDistance;
    if (record.lightType != kLightSpot)
    {
        record.boundingBox = AABB(sphere.GetCenter(), Vector3f(radius, radius, radius));
        // The radius is widened by 27% and the planes nudged slightly, so the flags err towards
        // true. At depth 10 with radius 8 the sphere starts at 2, but 10 - 10.16 is below zero, so
        // the light counts as reaching the near plane.
        record.reachesNear = nearDistance * 1.001f >= c - 1.27f * radius;
        record.reachesFar = farDistance * 0.999f <= c + 1.27f * radius;
    }
    else
    {
        Vector3f corners[5];
        GetSpotPyramid(light, corners);
        float smallest = std::numeric_limits<float>::infinity();
        float largest = -smallest;
        MinMaxAABB box;
        // The sphere around a spot is much larger than the lit volume, so its depth range and box
        // are taken from the five pyramid corners instead.
        for (const Vector3f& corner : corners)
        {
            const float d = planeInfo.forwardPlane.GetDistanceToPoint(corner);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
            box.Encapsulate(corner);
        }
        record.reachesNear = nearDistance * 1.001f >= smallest;
        record.reachesFar = farDistance * 0.999f <= largest;
        // The light starts no nearer than either bound, so the larger one is tighter. A spot at
        // depth 10 aimed straight ahead with radius 20 gives -10 from the sphere but 10 from its
        // apex.
        t = std::max(t, smallest);
        // The sphere passed the plane test, yet the pyramid begins beyond the far distance. This
        // has to come before the shadow decision below, which reads visibleOnScreen.
        if (farDistance < t)
        {
            record.visibleOnScreen = false;
            record.screenRects[0] = record.screenRects[1] = Rectf();
        }
        record.boundingBox = AABB(box);
    }

    record.castsShadowsInView = false;
    // Shadows need the light to begin inside the shadow distance, and that distance to lie beyond
    // the near plane. With a shadow distance of 50, a light starting at depth 60 gets none. The
    // light's own shadow type is not consulted here.
    if (t < params.shadowDistance && planeInfo.shadowDistanceBeyondNear)
    {
        record.castsShadowsInView = record.visibleOnScreen;
        if (record.castsShadowsInView && params.useShadowCullingSphere)
        {
            const Sphere& cull = params.shadowCullingSphere;
            // Spheres that just touch still count as meeting. This test and the caster test apply
            // only when the shadow culling sphere is in use.
            const bool meets = Magnitude(sphere.GetCenter() - cull.GetCenter()) <= sphere.GetRadius() + cull.GetRadius();
            const bool casters = params.shadowCasterTest == nullptr ||
                                 params.shadowCasterTest(record.boundingBox, planeInfo.shadowCullingData);
            record.castsShadowsInView = meets && casters;
        }
    }
}

// Builds a closed shape around the light as polygons, clips them near the camera and takes the
// bounds of their projection for each eye. Clipping comes before projection because points at or
// behind the eye have no usable perspective divide.
void ComputeLightScreenRect(const LightCullingParameters& params, const SharedLightData& light, Rectf rects[2], int32_t& eyeMask)
{
    eyeMask = 0;
    rects[0] = rects[1] = Rectf();
    // Sized for the cube, the larger case, with 6 faces of 4 corners. A spot uses 16 vertices in 5
    // polygons: four triangles from the apex and the square base.
    Vector3f vertices[24];
    uint8_t counts[6];
    int32_t polygons = 0;
    const Vector3f p = light.GetWorldPosition();
    if (light.type == kLightSpot)
    {
        Vector3f c[5];
        GetSpotPyramid(light, c);
        const Vector3f sides[4][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}, {c[0], c[3], c[4]}, {c[0], c[4], c[1]}};
        int32_t v = 0;
        for (const auto& side : sides)
        {
            vertices[v++] = side[0];
            vertices[v++] = side[1];
            vertices[v++] = side[2];
            counts[polygons++] = 3;
        }
        for (int32_t i = 1; i <= 4; ++i)
            vertices[v++] = c[i];
        counts[polygons++] = 4;
    }
    else
    {
        // The cube encloses the whole sphere of the light, so its rectangle may be larger than the
        // lit area but does not cut any of it off.
        const float r = GetLocalRange(light);
        // The six faces of the cube around the light, four corners each.
        static const float kFaces[6][4][3] = {
            {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
            {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
        int32_t v = 0;
        for (const auto& face : kFaces)
        {
            for (const auto& corner : face)
                vertices[v++] = p + Vector3f(corner[0], corner[1], corner[2]) * r;
            counts[polygons++] = 4;
        }
    }
    // The clipping plane just in front of the near plane, facing away from the camera.
    const Vector3f& forward = params.cameraForward;
    const float n = Dot(forward, params.cameraPosition) + params.nearDistance;
    // The offset grows with the range and the plane's distance from the origin, so rounding does
    // not swallow it in large worlds. With the camera at the origin, near 0.3 and range 10, the
    // plane sits at 0.30103.
    const float at = n + 0.0001f * (GetLocalRange(light) + std::fabs(n));
    const Plane clip(forward, -at);
    const int32_t eyes = params.stereo ? 2 : 1;
    for (int32_t eye = 0; eye < eyes; ++eye)
    {
        MinMaxAABB box;
        ProjectClippedPolygonsBounds(vertices, counts, polygons, clip, params.worldToClip[eye], box);
        bool covers = false;
        rects[eye] = RectFromClipBox(box, covers);
        // Bit 0 belongs to the first eye and bit 1 to the second, so a light seen by both gives 3.
        // A mask of 0 later makes BuildLocalActiveLights treat the light as off-screen.
        if (covers)
            eyeMask |= 1 << eye;
    }
}

// --- the culling job ---

LightCullingJobData::LightCullingJobData()
    : visible(MemLabel::TempJobAlloc), offScreen(MemLabel::TempJobAlloc), offScreenWeights(MemLabel::TempJobAlloc),
      rects(MemLabel::TempJobAlloc), eyeMasks(MemLabel::TempJobAlloc)
{
}

// Sorts one range of local lights into visible, just outside, or dropped. Matches are written from
// the range's own start index onwards, so jobs running side by side never write the same element.
void LightCullingRangeJob(void* jobData, unsigned index)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(jobData);
    const JobRange& range = data.ranges[index];
    const LightCullingParameters& params = *data.params;
    const LightCandidates& candidates = *data.candidates;
    int32_t visibleCount = 0;
    int32_t offScreenCount = 0;
    const int32_t start = static_cast<int32_t>(range.startIndex);
    for (int32_t i = start; i < start + static_cast<int32_t>(range.itemCount); ++i)
    {
        const size_t at = static_cast<size_t>(i);
        data.eyeMasks[at] = 0;
        const Sphere& sphere = candidates.spheres[at];
        const float d = DistanceOutsidePlanes(sphere.GetCenter(), params.planes, params.planeCount);
        const float radius = sphere.GetRadius();
        // The distance behind the worst single plane can be shorter than the true distance near a
        // corner of the view. The test may keep a light that is outside, but does not lose one
        // that reaches in.
        if (radius > d)
        {
            data.visible[static_cast<size_t>(start + visibleCount++)] = i;
            const SharedLightData& light = *candidates.local[at];
            // Two rectangle slots belong to each light, so light 3 writes entries 6 and 7. Area
            // lights get no rectangle and keep an eye mask of 0.
            if (light.type == kLightSpot || light.type == kLightPoint)
                ComputeLightScreenRect(params, light, &data.rects[at * 2], data.eyeMasks[at]);
        }
        else if (d < 2.0f * radius)
        {
            data.offScreen[static_cast<size_t>(start + offScreenCount)] = i;
            // Fades from 1 when the sphere touches the view to 0 one radius farther out: radius 10
            // at distance 15 gives 0.5. A radius of 0 fails both tests above, so this never
            // divides by zero.
            data.offScreenWeights[static_cast<size_t>(start + offScreenCount)] = 1.0f - (d - radius) / radius;
            ++offScreenCount;
        }
    }
    data.visibleCounts[index] = visibleCount;
    data.offScreenCounts[index] = offScreenCount;
}

// Closes the gaps between the slices in place. If the first range covers 16 lights and found 5,
// the second range's entries move from index 16 to index 5 onwards. This needs ranges in ascending
// order, so that writing never overtakes reading.
void LightCullingCombineJob(void* jobData)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(jobData);
    int32_t visible = 0;
    int32_t offScreen = 0;
    for (int32_t r = 0; r < data.rangeCount; ++r)
    {
        const size_t start = static_cast<size_t>(data.ranges[r].startIndex);
        for (int32_t k = 0; k < data.visibleCounts[r]; ++k)
            data.visible[static_cast<size_t>(visible++)] = data.visible[start + static_cast<size_t>(k)];
        for (int32_t k = 0; k < data.offScreenCounts[r]; ++k)
        {
            // The weight is copied first because the next line advances the shared write index;
            // swapping the two would pair weights with the wrong lights.
            data.offScreenWeights[static_cast<size_t>(offScreen)] = data.offScreenWeights[start + static_cast<size_t>(k)];
            data.offScreen[static_cast<size_t>(offScreen++)] = data.offScreen[start + static_cast<size_t>(k)];
        }
    }
    data.visibleCount = visible;
    data.offScreenCount = offScreen;
}

LightCullingJobData* ScheduleLightCulling(JobFence& fence, const JobFence& dependsOn, const LightCullingParameters& params,
                                          const LightCandidates& candidates)
{
    LightCullingJobData* data = VEXRA_NEW(LightCullingJobData, MemLabel::TempJobAlloc)();
    data->params = &params;
    data->candidates = &candidates;
    const size_t count = candidates.local.size();
    // The fence is left as the caller passed it, and the zero counts keep BuildLocalActiveLights
    // from reading the empty arrays.
    if (count == 0)
        return data;
    // These three may start uninitialised because only entries below the counts are ever read. The
    // rectangles are initialised since the job does not write them for every light.
    data->visible.resize_uninitialized(count);
    data->offScreen.resize_uninitialized(count);
    data->offScreenWeights.resize_uninitialized(count);
    data->rects.resize_initialized(count * 2, Rectf());
    data->eyeMasks.resize_initialized(count, 0);
    data->rangeCount = SplitJobRanges(data->ranges, static_cast<int32_t>(count), kLightCullingMinimumPerJob);
    // The combine step runs after all range jobs, so a caller waiting on the fence sees the packed
    // lists.
    ScheduleJobForEachDepends(fence, &LightCullingRangeJob, data, data->rangeCount, dependsOn, &LightCullingCombineJob);
    return data;
}

// Call this only after the fence has completed and the records are built, since both the jobs and
// BuildLocalActiveLights read this data.
void DestroyLightCullingJobData(LightCullingJobData* data)
{
    if (data != nullptr)
        VEXRA_DELETE(data, MemLabel::TempJobAlloc);
}

// --- callbacks ---

void RegisterLightCullingCallback(LightCullingCallback callback, void* userData)
{
    // Duplicates are not filtered: a pair registered twice is called twice and must be
    // unregistered twice.
    GetCallbackRows().push_back(LightCullingCallbackRow{callback, userData});
}

void UnregisterLightCullingCallback(LightCullingCallback callback, void* userData)
{
    dynamic_array<LightCullingCallbackRow>& rows = GetCallbackRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].callback == callback && rows[i].userData == userData)
        {
            // Erasing keeps the order of the remaining callbacks. Returning at once removes a
            // single registration and avoids walking on over shifted rows. An unknown pair changes
            // nothing.
            rows.erase(rows.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
}

// Storage must be empty on entry, because the spot lights are taken to start at its first element.
// Looping over types outside and callbacks inside keeps each type in one contiguous run.
void InvokeLightCullingCallbacks(const LightCullingParameters& params, dynamic_array<ActiveLight>& storage,
                                 ExtraActiveLights& extra)
{
    extra = ExtraActiveLights();
    const dynamic_array<LightCullingCallbackRow>& rows = GetCallbackRows();
    int32_t counts[2] = {0, 0};
    const int32_t types[2] = {kLightSpot, kLightPoint};
    for (int32_t t = 0; t < 2; ++t)
        for (const LightCullingCallbackRow& row : rows)
        {
            // Reset for each call, so a callback that sets neither value adds nothing instead of
            // repeating the previous answer.
            const ActiveLight* lights = nullptr;
            int32_t count = 0;
            row.callback(types[t], params, row.userData, lights, count);
            if (lights != nullptr && count > 0)
            {
                CopyActiveLights(lights, static_cast<size_t>(count), storage);
                counts[t] += count;
            }
        }
    // Taken only after the last copy, since growing storage may move it. With 3 spots and 4
    // points, point starts at index 3. The pointers hold only while storage is neither grown nor
    // released.
    extra.spot = storage.data();
    extra.spotCount = counts[0];
    extra.point = storage.data() + counts[0];
    extra.pointCount = counts[1];
}

// --- after the culling job ---

void BuildLocalActiveLights(const LightCullingJobData& job, const LightCullingParameters& params,
                            const ExtraActiveLights& extra, dynamic_array<ActiveLight>& activeLights,
                            ActiveLightSummary& summary)
{
    const LightCandidates& candidates = *job.candidates;
    const LightCullingPlaneInfo planeInfo = GetCullingPlaneInfo(params);
    // Visible lights whose rectangle is empty in every eye join the off-screen ones (weight 1).
    dynamic_array<int32_t> offScreen(MemLabel::TempJobAlloc);
    dynamic_array<float> offScreenWeights(MemLabel::TempJobAlloc);
    // Works on copies, so the const job data stays untouched while visible lights without a
    // rectangle are added to the list.
    offScreen.assign(job.offScreen.data(), job.offScreen.data() + job.offScreenCount);
    offScreenWeights.assign(job.offScreenWeights.data(), job.offScreenWeights.data() + job.offScreenCount);
    const int32_t types[2] = {kLightSpot, kLightPoint};
    const ActiveLight* extraLights[2] = {extra.spot, extra.point};
    const int32_t extraCounts[2] = {extra.spotCount, extra.pointCount};
    int32_t visibleCounts[2] = {0, 0};
    summary.localLightMaskBits = 0;
    // Index 0 stands for spot and 1 for point in all these small arrays. Going through the whole
    // visible list once per type groups the records by type, and the summary's counts then mark
    // where each group ends.
    for (int32_t t = 0; t < 2; ++t)
    {
        for (int32_t k = 0; k < job.visibleCount; ++k)
        {
            const size_t i = static_cast<size_t>(job.visible[static_cast<size_t>(k)]);
            SharedLightData& light = *candidates.local[i];
            if (light.type != types[t])
                continue;
            // A sphere can cross the camera planes while the light's shape covers no pixels in
            // either eye. Such a light is not counted as visible.
            if (job.eyeMasks[i] == 0)
            {
                offScreen.push_back(static_cast<int32_t>(i));
                offScreenWeights.push_back(1.0f);
                continue;
            }
            FillLocalActiveLight(planeInfo, params, light, candidates.spheres[i], &job.rects[i * 2], params.stereo, true, 1.0f,
                                 AppendActiveLight(activeLights));
            summary.localLightMaskBits |= static_cast<uint8_t>(light.bakingOutput.lightmappingMask & 8);
            ++visibleCounts[t];
        }
        // Callback lights keep the rectangles and flags they came with. They add to the visible
        // counts but not to localLightMaskBits.
        CopyActiveLights(extraLights[t], static_cast<size_t>(extraCounts[t]), activeLights);
        visibleCounts[t] += extraCounts[t];
    }
    summary.visibleSpotCount = visibleCounts[0];
    summary.visiblePointCount = visibleCounts[1];

    // Runs only after both passes above, when the list is complete and every visible record is
    // already in place. Passing visible as false also keeps castsShadowsInView false for these
    // records.
    int32_t offCounts[2] = {0, 0};
    for (int32_t t = 0; t < 2; ++t)
        for (size_t k = 0; k < offScreen.size(); ++k)
        {
            const size_t i = static_cast<size_t>(offScreen[k]);
            SharedLightData& light = *candidates.local[i];
            if (light.type != types[t])
                continue;
            FillLocalActiveLight(planeInfo, params, light, candidates.spheres[i], nullptr, params.stereo, false, offScreenWeights[k],
                                 AppendActiveLight(activeLights));
            ++offCounts[t];
        }
    summary.offScreenSpotCount = offCounts[0];
    summary.offScreenPointCount = offCounts[1];
}

int32_t GetLightBakeType(const SharedLightData& light)
{
    if (light.type == kLightArea)
        return 2;
    // The lowest set bit decides: a mask of 6 gives 2, 5 gives 0 and 4 alone gives 1. With none of
    // the three bits set the light counts as realtime.
    const int32_t mask = GetLightmappingMask(light);
    if ((mask & 1) != 0)
        return 0;
    if ((mask & 2) != 0)
        return 2;
    return (mask & 4) != 0 ? 1 : 0;
}
