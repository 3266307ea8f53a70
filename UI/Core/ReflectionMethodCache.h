#pragma once
// The physics queries the raycasters use, found once by name and signature so that the framework
// does not depend on either physics module, and the choice between deferred and immediate
// destruction of engine objects.
//
// - ReflectionMethodCache::Instance(): the class-wide cache, made on first access. Each of its
//   four queries is the engine's registered method of that name and exact parameter types on
//   VexraEngine.Physics or VexraEngine.Physics2D, bound only when the module's native entry is
//   registered too; otherwise it stays empty, and the raycasters that read it find nothing and
//   report nothing.
// - ObjectDisposal::Dispose(object): while playing, a game object is first detached from its
//   parent (it leaves its parent's children at once) and then destroyed at the end of the frame;
//   when not playing it is destroyed at once. DisposeNow destroys at the end of the frame in the
//   player (at once only in the editor, which this player is not).
#include <cstdint>

#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/Physics2DClasses.h"

namespace VexraEngine::UI
{
class ReflectionMethodCache final : public System::Object
{
public:
    using RayHit3DQuery = cv::Delegate<bool(Ray, VexraEngine::RaycastHit&, float, int32_t)>;
    using RayHitAll3DQuery = cv::Delegate<cv::Array<VexraEngine::RaycastHit>*(Ray, float, int32_t)>;
    using RayHit2DQuery = cv::Delegate<VexraEngine::RaycastHit2D(Vector2f, Vector2f, float, int32_t)>;
    using RayIntersectAll2DQuery = cv::Delegate<cv::Array<VexraEngine::RaycastHit2D>*(Ray, float, int32_t)>;

    RayHit3DQuery* rayHit3D = nullptr;
    RayHitAll3DQuery* rayHitAll3D = nullptr;
    RayHit2DQuery* rayHit2D = nullptr;
    RayIntersectAll2DQuery* rayIntersectAll2D = nullptr;

    // The class-wide cache (made on first access, kept for the process).
    static ReflectionMethodCache* Instance();
    // Replaces the class-wide cache (tests run the raycasters over a build without physics).
    static void SetInstance(ReflectionMethodCache* cache);
    // A cache over the given query classes (either may be null: its queries stay empty).
    static ReflectionMethodCache* Create(const cv::Class* physics3D, const cv::Class* physics2D);

    CV_CLASS(ReflectionMethodCache, System::Object,
             CV_NONSERIALIZED(rayHit3D, rayHitAll3D, rayHit2D, rayIntersectAll2D));
};

class ObjectDisposal final : public System::Object
{
public:
    static void Dispose(VexraEngine::Object* object);
    static void DisposeNow(VexraEngine::Object* object);
    CV_CLASS(ObjectDisposal, System::Object);
};
}  // namespace VexraEngine::UI
