#pragma once
// A velocity field sampled along a cubic Bezier curve, which particle movers read to carry their
// particles along it. The curve runs through the positions of four objects (start, first and
// second control, end); `Rebuild` (run at Awake) samples it at `vertexCount` parameters i / count
// for i = 1 .. count: point i stands where the sample before it stood (the first at the start
// object), points toward sample i and has the magnitude curve's value at i / count (1 without a
// curve). A missing object leaves the field empty (one log line). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One sample of the field: its place, the unit direction from it to the next sample, and the
// speed factor there. A new point is all zero (the answer when no point is in reach).
struct VelocityFieldPoint
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 0.0f};
    float magnitude = 0.0f;
    CV_STRUCT(VelocityFieldPoint, CV_NONSERIALIZED(position, direction, magnitude));
};

class VelocityFieldCurve final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kDefaultVertexCount = 20;

    VexraEngine::GameObject* start = nullptr;
    VexraEngine::GameObject* firstControl = nullptr;
    VexraEngine::GameObject* secondControl = nullptr;
    VexraEngine::GameObject* end = nullptr;
    int32_t vertexCount = kDefaultVertexCount;
    VexraEngine::AnimationCurve* magnitudeCurve = nullptr;
    // The farthest a point reaches to capture a particle.
    float radius = 5.0f;
    cv::List<VelocityFieldPoint>* points = cv::New<cv::List<VelocityFieldPoint>>();

    void Awake() { Rebuild(); }
    // The field sampled again from the objects' positions now.
    void Rebuild();
    // The curve's point at parameter t (0 the start, 1 the end); the origin without its objects.
    Vector3f PointAt(float t) const;

    CV_CLASS(VelocityFieldCurve, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(start, firstControl, secondControl, end, vertexCount, magnitudeCurve, radius),
             CV_NONSERIALIZED(points), CV_METHODS(Awake, Rebuild));

private:
    bool HasObjects() const;
};
}  // namespace Game
