#pragma once
// The lights one camera render uses: an active light record per light that can affect what the
// camera sees, and the summary the culling keeps beside them. The light culling (LightCulling.h)
// fills them; the shared renderer scene copies them for the render loop, whose forward lights
// (ForwardLights.h) and per-object light lists (PerObjectLights.h) read them.
//
// Order of the records of one culling: the main directional light first (when there is one), the
// other directional lights, the visible spot lights, the visible point lights (each followed by the
// extra lights of the light-culling callbacks of its type), then the off-screen spot lights and the
// off-screen point lights. The counts of ActiveLightSummary cut the array into those groups.
//
// Ownership: every record with a non-null `light` holds one reference on it (taken by the fill,
// released by ReleaseActiveLights); the array itself is the owner's.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include "Runtime/RenderLoop/SharedLightData.h"

struct ActiveLight
{
    int32_t shadowType = 0;            // of the shared light data; 0 = no shadows
    bool castsShadowsInView = false;
    bool visibleOnScreen = false;
    int32_t shadowSlot = -1;           // -1 until the shadow slots are assigned

    SharedLightData* light = nullptr;  // one reference held
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmappingMask = 0;
    int32_t bakeType = 0;              // 0 realtime, 1 mixed, 2 baked
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool reachesNear = false;          // the light's volume reaches in front of the near distance
    bool reachesFar = false;           // ... or beyond the far distance
    AABB boundingBox;
    Rectf screenRects[2];              // per eye, in normalized viewport units
    bool stereo = false;
    bool hasCookie = false;
    LightCookieTexture cookie;
    int32_t renderMode = 0;            // 0 automatic, 1 important, 2 not important
    int32_t lightType = 2;             // 0 spot, 1 directional, 2 point, 3 area
    Sphere boundingSphere = Sphere(Vector3f(0, 0, 0), 0);   // a directional light: the intensity in x of the centre
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;                // the area light range for area lights
    float brightness = 0.0f;           // intensity x (0.3 r + 0.59 g + 0.11 b)
    bool offScreen = false;
    float weight = 1.0f;               // 1 when visible, the fade weight when off-screen
};

// What a culling knows about its active lights as a whole.
struct ActiveLightSummary
{
    bool hasMainLight = false;         // record 0 is the main directional light
    int32_t directionalCount = 0;
    bool hasShadowedDirectional = false;
    int32_t visibleSpotCount = 0;      // extra lights of the callbacks included
    int32_t visiblePointCount = 0;
    int32_t offScreenSpotCount = 0;
    int32_t offScreenPointCount = 0;
    uint8_t mainLightMaskBits = 0;     // bit 3 of the main light's lightmapping mask
    uint8_t localLightMaskBits = 0;    // bit 3 of the visible local lights' masks, collected

    int32_t GetVisibleLocalCount() const { return visibleSpotCount + visiblePointCount; }
    int32_t GetTotalCount() const
    {
        return directionalCount + visibleSpotCount + visiblePointCount + offScreenSpotCount + offScreenPointCount;
    }
};

// Grows the array (doubling, at least 1) and answers the new last record, default filled.
ActiveLight& AppendActiveLight(dynamic_array<ActiveLight>& activeLights);
// Releases every record's light reference and empties the array.
void ReleaseActiveLights(dynamic_array<ActiveLight>& activeLights);
// Appends copies of the records, each taking a reference of its own.
void CopyActiveLights(const ActiveLight* lights, size_t count, dynamic_array<ActiveLight>& into);
