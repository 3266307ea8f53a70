#pragma once
// The mesh shatter's components: what the scene manager's shatter (GameSceneManager::Shatter) adds
// to an object and asks.
//
// MeshBoundsHelper breaks its object's mesh into physical pieces: it cuts the mesh (a MeshSlicer
// of it, Effects/MeshSlicer.h) with random planes through a point, every piece by every plane,
// closing each cut with caps (`splitOption`; mapped by the object's FlatCapMapper, else the
// defaults), and turns every piece into a copy of its game object with the piece as mesh (every
// vertex stream of the source), a box collider fitted to it and a rigidbody of the piece's share
// of the mass (its bounds' volume plus 0.5, so a flat piece still weighs; the shares sum to 1),
// spinning at 150 and pushed outward (3 x, at least 0.1 up, 3 z of its centre, normalised, times
// the force), under a container transform. The object it sits on is destroyed only once every
// piece exists. Each copy carries the component again with its piece as mesh data, so a piece can
// shatter in turn. FragmentController is the shatter's entry: Begin (container, push, point) cuts
// with `cuts` planes (2, so at most 4 pieces).
//
// A mesh whose indices name no vertex, or a cut that leaves no piece, is logged and the object
// stays whole. Cut outlines that found no ear are fanned and logged once per shatter. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class MeshBoundsHelper final : public VexraEngine::MonoBehaviour
{
public:
    // Plane counts above this are taken as this many (each plane may double the pieces).
    static constexpr int32_t kMaxPlanes = 6;
    static constexpr float kAngularSpeed = 150.0f;

    int32_t planeCount = 2;
    // Cuts are closed with caps.
    bool splitOption = true;
    // The mesh the pieces are cut from: the mesh filter's shared mesh at start unless a shatter
    // handed this copy its piece.
    VexraEngine::Mesh* meshData = nullptr;
    // The centre of the shared mesh's bounds, in local space.
    Vector3f localCentre = Vector3f(0.0f, 0.0f, 0.0f);

    void Start();
    // localCentre from the shared mesh's bounds (kept when there is no mesh); returns it.
    Vector3f UpdateLocalCentre();
    Vector3f GetWorldCentre() { return get_transform()->TransformPoint(localCentre); }
    // `planeCount` planes of random unit normals through the world point, then ShatterWithPlanes.
    void Shatter(VexraEngine::Transform* parent, int32_t force, Vector3f point);
    // Each plane (a world point and normal) cuts every piece made so far; the pieces are spawned
    // under `parent`, then this game object is destroyed. The copies that were spawned, in order;
    // null when nothing was cut (no planes, no or an empty mesh, a bad mesh, no piece left).
    cv::Array<VexraEngine::GameObject*>* ShatterWithPlanes(cv::Array<Vector3f>* points, cv::Array<Vector3f>* normals,
                                                           VexraEngine::Transform* parent, int32_t force);

    CV_CLASS(MeshBoundsHelper, VexraEngine::MonoBehaviour, CV_SERIALIZED(planeCount, splitOption),
             CV_NONSERIALIZED(meshData, localCentre), CV_METHODS(Start));
};

class FragmentController final : public VexraEngine::MonoBehaviour
{
public:
    int32_t cuts = 2;
    // Cuts the object's mesh (its MeshBoundsHelper) into pieces under the container, pushed by
    // `push`, through the point; nothing without the helper.
    void Begin(VexraEngine::Transform* container, int32_t push, Vector3f point);
    CV_CLASS(FragmentController, VexraEngine::MonoBehaviour, CV_SERIALIZED(cuts));
};

void RegisterFragmentClasses(cv::Image* image);
}  // namespace Game
